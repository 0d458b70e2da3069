// A MIDI file that changes the program and plays a chord at once (or 10 ms later), the common
// start of a MIDI track, played through our host with and without idle calls, paced in real
// time and faster than real time, and with the editor open on the rendering thread: the chord
// sounds whole and with the new program, in real time within 50 ms of its time. Short notes,
// close notes and a strum right behind a change keep their lengths and their spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "MidiRenderTest.h"
#include "support/AudioMeasure.h"
#include "support/XvfbServer.h"

namespace {

constexpr int kChordProgram = 44; // "Glass Bell Hall" of our factory bank
constexpr int kChordRate = 44100;
constexpr double kChordLateness = 0.050; // seconds, in real time
// The chord as it sounds after the host's own choice of the program, moved to where it begins:
// renders of one program differ by about 1e-5 (the shared reverb and the free-running LFOs
// start from other points), the program played before by more than 0.1.
constexpr float kChordSameSound = 1e-4f;
constexpr float kChordOnsetLevel = 1e-4f;

struct ChordCase
{
    const char* name;
    int chordMs;    // the chord's time after the change
    bool realtime;  // blocks paced as an audio interface paces them
    bool idleCalls; // the host calls effIdle between blocks
    // The editor open in our host's window, its idle called between blocks on the rendering
    // thread (the pattern of a host that renders on its window thread).
    bool editor = false;
};

// The case by its name in GoogleTest's messages.
void PrintTo(const ChordCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChordCase kChordCases[] = {
    {"AtOnceRealTimeNoIdle", 0, true, false},     {"AtOnceRealTimeIdle", 0, true, true},
    {"After10msRealTimeNoIdle", 10, true, false}, {"After10msRealTimeIdle", 10, true, true},
    {"AtOnceFastNoIdle", 0, false, false},        {"After10msFastNoIdle", 10, false, false},
    {"AtOnceFastIdle", 0, false, true},           {"AtOnceFastNoIdleEditor", 0, false, false, true},
};

// The options of our host for a case's pacing, idle calls and editor.
std::vector<std::string> HostOptionsFor(bool realtime, bool idleCalls, bool editor)
{
    std::vector<std::string> options;
    if (realtime)
        options.push_back("--realtime");
    if (!idleCalls)
        options.push_back("--no-idle");
    if (editor)
        options.push_back("--editor");
    return options;
}

void PutVarLength(std::vector<uint8_t>& track, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        track.push_back(static_cast<uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// One note of a MIDI file: key, start and length in milliseconds.
struct TimedNote
{
    int key;
    int startMs;
    int lengthMs;
};

// One note-on or note-off of a MIDI file at its tick (half a millisecond).
struct TickedEvent
{
    int tick;
    uint8_t status, key, velocity;
};

// The notes as events: each begun and ended at its time, velocity 110.
std::vector<TickedEvent> NoteEvents(const std::vector<TimedNote>& notes)
{
    std::vector<TickedEvent> events;
    for (const TimedNote& n : notes) {
        events.push_back({n.startMs * 2, 0x90, static_cast<uint8_t>(n.key), 110});
        events.push_back({(n.startMs + n.lengthMs) * 2, 0x80, static_cast<uint8_t>(n.key), 0});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TickedEvent& a, const TickedEvent& b) { return a.tick < b.tick; });
    return events;
}

// A format-0 MIDI file at 1000 ticks a quarter note (120 bpm: half a millisecond a tick): with
// `programChange`, a change to kChordProgram at once; then the notes (velocity 110), each begun
// and ended at its time, and the events given.
std::vector<uint8_t> NotesFile(bool programChange, const std::vector<TimedNote>& notes,
                               const std::vector<TickedEvent>& more = {})
{
    std::vector<TickedEvent> events = NoteEvents(notes);
    events.insert(events.end(), more.begin(), more.end());
    std::stable_sort(events.begin(), events.end(),
                     [](const TickedEvent& a, const TickedEvent& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    if (programChange)
        track.insert(track.end(), {0x00, 0xC0, kChordProgram});
    int tick = 0;
    for (const TickedEvent& e : events) {
        PutVarLength(track, static_cast<uint32_t>(e.tick - tick));
        tick = e.tick;
        track.insert(track.end(), {e.status, e.key, e.velocity});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {
        'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0x03, 0xE8, 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// The engine block (128 frames) in which our host plays a tick at 44.1 kHz in 512-frame calls.
int BlockOfTick(int tick)
{
    return static_cast<int>(std::llround(tick * 22.05) / 128);
}

// The first tick that plays in engine block b.
int FirstTickOfBlock(int block)
{
    int tick = static_cast<int>(block * 128 / 22.05);
    while (BlockOfTick(tick) < block)
        ++tick;
    return tick;
}

// The notes' events as they play when the first is moved by `delayBlocks` and the move is then
// given back: each event in the later of its own block and the block the catch-up line gives it
// (written time passing twice as fast as it plays from the first note on), never before the
// event before it, and a release a block after its note began at least.
std::vector<TickedEvent> GivenBack(const std::vector<TimedNote>& notes, int delayBlocks)
{
    std::vector<TickedEvent> events = NoteEvents(notes);
    if (events.empty())
        return events;
    const int from = BlockOfTick(events.front().tick);
    int previous = from + delayBlocks;
    int began[128];
    int beganOwn[128];
    std::fill(std::begin(began), std::end(began), -1);
    for (TickedEvent& e : events) {
        const int own = BlockOfTick(e.tick);
        int block =
            std::max({own, from + delayBlocks + (std::max(0, own - from) + 1) / 2, previous});
        if (e.status == 0x90) {
            began[e.key] = block;
            beganOwn[e.key] = own;
        } else if (began[e.key] >= 0 && beganOwn[e.key] != own) {
            block = std::max(block, began[e.key] + 1);
        }
        previous = block;
        if (block != own)
            e.tick = FirstTickOfBlock(block);
    }
    return events;
}

// A C major chord at chordMs, held half a second.
std::vector<TimedNote> Chord(int chordMs)
{
    return {{60, chordMs, 500}, {64, chordMs, 500}, {67, chordMs, 500}};
}

// The first frame whose left sample reaches the onset level; the channel's size when none does.
size_t ChordOnset(const std::vector<float>& left)
{
    const auto found = std::find_if(left.begin(), left.end(),
                                    [](float x) { return std::fabs(x) >= kChordOnsetLevel; });
    return static_cast<size_t>(found - left.begin());
}

// The largest difference between two renders once the second is moved by `shift` frames.
float ChordDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from,
                      size_t shift)
{
    float largest = 0.0f;
    for (size_t i = from; i + shift < b.size() && i < a.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i + shift]));
    return largest;
}

// The render behind a change against the host's own choice of the program: the notes sound in
// both, begin no earlier behind the change, sound the same once moved to where they begin and,
// in real time, begin within kChordLateness of their time.
void ExpectTheChoiceMoved(const std::vector<float>& chosen, const std::vector<float>& changed,
                          bool realtime)
{
    const size_t due = ChordOnset(chosen);
    ASSERT_LT(due, chosen.size()) << "the notes do not sound under the host's choice";
    const size_t played = ChordOnset(changed);
    ASSERT_LT(played, changed.size()) << "the notes were lost";
    ASSERT_GE(played, due);
    const float difference = ChordDifference(chosen, changed, due, played - due);
    EXPECT_LT(difference, kChordSameSound)
        << "the notes differ from the host's choice of the program by " << difference
        << " once moved by the " << (played - due) << " frames they begin late";
    if (realtime) {
        EXPECT_LE(static_cast<double>(played - due) / kChordRate, kChordLateness)
            << "the notes begin " << (played - due) << " frames late";
    }
}

class ChordAfterProgramChange : public MidiRenderTest,
                                public ::testing::WithParamInterface<ChordCase>
{
protected:
    // The left channel of the chord file rendered by our host with the extra options.
    std::vector<float> Render(bool programChange, const std::vector<TimedNote>& notes,
                              const std::vector<std::string>& extra)
    {
        return RenderMidi(NotesFile(programChange, notes), extra);
    }
};

} // namespace

TEST_P(ChordAfterProgramChange, SoundsWholeWithTheNewProgram)
{
    const ChordCase& c = GetParam();
    const std::vector<std::string> options = HostOptionsFor(c.realtime, c.idleCalls, c.editor);
    if (c.editor)
        TESSARAN_REQUIRE_XVFB();
    const std::vector<float> changed = Render(true, Chord(c.chordMs), options);
    const std::vector<float> chosen =
        Render(false, Chord(c.chordMs), {"--program", std::to_string(kChordProgram)});
    const std::vector<float> before = Render(false, Chord(c.chordMs), {});

    // The test tells the two programs apart.
    ASSERT_GT(ChordDifference(chosen, before, 0, 0), 0.1f);
    ExpectTheChoiceMoved(chosen, changed, c.realtime);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ChordAfterProgramChange, ::testing::ValuesIn(kChordCases),
                         [](const ::testing::TestParamInfo<ChordCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Notes right behind a program change that a drum, mallet or sequenced part sends.
struct NotesCase
{
    const char* name;
    std::vector<TimedNote> notes;
    bool realtime;
    bool idleCalls;
};

void PrintTo(const NotesCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TimedNote> kShortNote = {{60, 0, 5}};
const std::vector<TimedNote> kCloseNotes = {{60, 0, 20}, {64, 25, 20}};
const std::vector<TimedNote> kStrum = {{60, 0, 400}, {64, 15, 400}, {67, 30, 400}};

const NotesCase kNotesCases[] = {
    {"ShortNoteRealTimeIdle", kShortNote, true, true},
    {"ShortNoteRealTimeNoIdle", kShortNote, true, false},
    {"ShortNoteFastIdle", kShortNote, false, true},
    {"ShortNoteFastNoIdle", kShortNote, false, false},
    {"CloseNotesRealTimeIdle", kCloseNotes, true, true},
    {"CloseNotesRealTimeNoIdle", kCloseNotes, true, false},
    {"CloseNotesFastIdle", kCloseNotes, false, true},
    {"CloseNotesFastNoIdle", kCloseNotes, false, false},
    {"StrumRealTimeIdle", kStrum, true, true},
    {"StrumRealTimeNoIdle", kStrum, true, false},
    {"StrumFastIdle", kStrum, false, true},
    {"StrumFastNoIdle", kStrum, false, false},
};

class NotesAfterProgramChange : public MidiRenderTest,
                                public ::testing::WithParamInterface<NotesCase>
{ };

} // namespace

TEST_P(NotesAfterProgramChange, KeepTheirOrderAndHalfTheirLengthsWithTheNewProgram)
{
    // The notes behind the change sound as they do after the host's own choice of the program.
    // Faster than real time the render waits for the change, so nothing moves. In real time the
    // first note the hold kept back plays moved by the hold, and the move is then given back:
    // what follows plays twice as fast as written until it is on time, so no note is lost, none
    // sounds less than half its length and the order stays.
    const NotesCase& c = GetParam();
    const std::vector<float> changed =
        RenderMidi(NotesFile(true, c.notes), HostOptionsFor(c.realtime, c.idleCalls, false));
    const std::vector<float> chosen =
        RenderMidi(NotesFile(false, c.notes), {"--program", std::to_string(kChordProgram)});

    if (!c.realtime) {
        ExpectTheChoiceMoved(chosen, changed, false);
        EXPECT_EQ(ChordOnset(changed), ChordOnset(chosen)) << "the notes moved";
        return;
    }
    const size_t due = ChordOnset(chosen);
    const size_t played = ChordOnset(changed);
    ASSERT_LT(played, changed.size()) << "the notes were lost";
    ASSERT_GE(played, due);
    EXPECT_LE(static_cast<double>(played - due) / kChordRate, kChordLateness);
    const int delayBlocks = static_cast<int>((played - due + 64) / 128);
    const std::vector<float> expected =
        RenderMidi(NotesFile(false, {}, GivenBack(c.notes, delayBlocks)),
                   {"--program", std::to_string(kChordProgram)});
    const float difference = ChordDifference(expected, changed, 0, 0);
    EXPECT_LT(difference, kChordSameSound)
        << "the notes differ by " << difference << " from the notes moved by " << delayBlocks
        << " engine blocks and given the move back at twice their pace";
}

INSTANTIATE_TEST_SUITE_P(Hosts, NotesAfterProgramChange, ::testing::ValuesIn(kNotesCases),
                         [](const ::testing::TestParamInfo<NotesCase>& info) {
                             return std::string(info.param.name);
                         });
