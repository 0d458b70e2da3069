// Streams of MIDI that keep events waiting from one program change to the next (a chord or a note
// held to the bar line, a legato line, bank select and change pairs, polyphonic aftertouch, another
// channel's notes, continuous pedal values, two changes a few milliseconds apart), and the host
// that plays a stream through one instance in render calls of a fixed size: the host says it
// renders in real time and applies each change through its idle call a fixed number of calls after
// the call that brought it (so every hold lasts exactly so long, and nothing sleeps), also muting
// the plug-in in the middle of a call as the worker does when it takes a change, or leaves the
// changes to the plug-in's worker and is paced in real time, or to nobody, or says it renders
// offline. The host notes which keys part 0's voices hold, block by block.
#pragma once

#include <chrono>
#include <ostream>
#include <vector>

#include "support/NoteLog.h"
#include "support/TestSynth.h"
#include "support/TimedMidi.h"

namespace changestreams {

inline constexpr int kRate = 44100;
inline constexpr int kChanges = 32;
inline constexpr long kBar = 4410; // a change every 100 ms
inline constexpr long kFirstChange = 4410;
inline constexpr long kProbeAfter = 441; // the probe note, 10 ms after the last change
inline constexpr int kProbeKey = 96;
inline constexpr int kProgramA = 44;
inline constexpr int kProgramB = 100;

enum class EPattern
{
    ChordToTheNextChange,        // released on the next change's tick, before the change
    ChordReleasedAfterTheChange, // released on the next change's tick, after the change
    ChordEndingBeforeTheChange,  // released 50 ms before the next change
    NoteToTheNextChange,         // one note, held 100 ms to the next change
    LegatoLine,                  // a note every 50 ms held to the next one
    BankSelectPairs,             // bank select and change every 25 ms, nothing else
    PolyAftertouch,              // a short note on each change, aftertouch every 256 frames
    OtherChannelNotes,           // a short note on each change, channel 2 notes every 1024 frames
    HalfPedal,                   // a short note on each change, pedal values every 256 frames
    TwoChangesAFewMsApart        // a change, a note 2 ms later, a change 4 ms after the first
};

// The patterns a stream is made of, by name.
struct NamedPattern
{
    const char* name;
    EPattern pattern;
};
inline constexpr NamedPattern kPatterns[] = {
    {"ChordToTheNextChange", EPattern::ChordToTheNextChange},
    {"ChordReleasedAfterTheChange", EPattern::ChordReleasedAfterTheChange},
    {"ChordEndingBeforeTheChange", EPattern::ChordEndingBeforeTheChange},
    {"NoteToTheNextChange", EPattern::NoteToTheNextChange},
    {"LegatoLine", EPattern::LegatoLine},
    {"BankSelectPairs", EPattern::BankSelectPairs},
    {"PolyAftertouch", EPattern::PolyAftertouch},
    {"OtherChannelNotes", EPattern::OtherChannelNotes},
    {"HalfPedal", EPattern::HalfPedal},
    {"TwoChangesAFewMsApart", EPattern::TwoChangesAFewMsApart},
};

// A pattern played in calls of a given size, as the tests' tables name it.
struct PatternCase
{
    const char* name;
    EPattern pattern;
    int call; // frames per render call
};
void PrintTo(const PatternCase& c, std::ostream* os);

struct Stream
{
    std::vector<TimedMidi> events;
    long lastChange = 0;
    long probe = 0;
};

// The program of change n, the two programs in turn.
int Program(int n);
// The pattern through kChanges changes, then the probe note kProbeAfter after the last change.
Stream MakeStream(EPattern pattern);
// Only the last change and the probe, at their frames; or only the probe, the last change's
// program chosen by the host beforehand.
Stream LastChangeAlone(const Stream& full, bool withChange);
// The program the stream's last change asks for.
int LastProgram(const Stream& s);

enum class EServe
{
    // The host says it renders in real time and applies the changes through its idle call once
    // one has waited `holdCalls` render calls, counted from the one that brought it; the
    // plug-in's worker is stopped.
    AfterCalls,
    // As AfterCalls, and the host also plays the worker's mute: `muteAfter` rendered engine blocks
    // after the one that brought a change it mutes the plug-in, as the worker does when it takes
    // the change, so the rest of that call renders muted.
    MutedInCall,
    // The plug-in's worker applies them; the host is paced in real time and says so.
    Worker,
    // Nobody applies them (the worker stopped, no idle call: as while the host keeps its program
    // bracket open); the host is paced in real time and says so.
    Nobody,
    // The host says it renders offline; the worker applies the changes while the render waits.
    Offline
};

// One instance fed a stream of timed MIDI in render calls of a fixed size, served as given.
class StreamHost
{
public:
    StreamHost(int call, EServe serve, int holdCalls = 1, int muteAfter = 0);
    ~StreamHost();
    StreamHost(const StreamHost&) = delete;
    StreamHost& operator=(const StreamHost&) = delete;
    TestSynth& Rig() { return mRig; }
    // Hands the next call's events to the plug-in and renders the call; then applies the waiting
    // changes when their time has come (AfterCalls, MutedInCall), or sleeps until the call's end
    // is due (Worker, Nobody).
    void PlayCall(const std::vector<TimedMidi>& events);
    // The frame the next call begins at.
    long Frame() const { return mFrame; }
    // How many calls, up to the last one played, a change has been waiting.
    int PendingCalls() const { return mPendingCalls; }
    // How often the host applied changes that waited (AfterCalls, MutedInCall).
    int Applied() const { return mApplied; }
    // The notes part 0 played so far.
    NoteLog& Notes() { return mNotes; }

private:
    static void Tap(void* context, float* mix, int frames);
    void OnBlock();

    TestSynth mRig;
    int mCall;
    EServe mServe;
    int mHoldCalls;
    int mMuteAfter;
    long mFrame = 0;
    size_t mNext = 0;
    int mPendingCalls = 0;
    int mApplied = 0;
    int mBlocksPending = 0; // rendered blocks since a change came (MutedInCall)
    NoteLog mNotes;
    std::chrono::steady_clock::time_point mStart;
};

// Renders the stream in calls of `call` frames, the host choosing `firstProgram` first, to a
// little past the probe; the frame at the end of the call in which the probe's key went down (-1
// when it never did). With `longestHold`, the longest a change was pending, counted in whole
// calls from the one that brought it.
long ProbeDown(const Stream& s, int call, EServe serve, int holdCalls, int firstProgram,
               long* longestHold = nullptr);

} // namespace changestreams
