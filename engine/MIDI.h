// The MIDI handler of one plug-in instance: the event rings, the keyboard state, voice allocation
// and release, controllers, pitch bend, program changes, the MIDI clock follower and the tempo.
// It is the only code that starts and releases voices in the engine.
//
// Threads:
// - Audio thread: CVSTSynth::processEvents pushes into the host ring (GetQueue); the render loop
//   calls DispatchEvents once per engine block; the arpeggiator calls ProcessEvent directly; the
//   render loop and the arpeggiator set the tempo.
// - User-interface thread: PostEvent (the editor's notes, into a ring of its own, so the two
//   producers never write the same ring), SetModWheel, SetExternalSync, GetActivity, and
//   AllNotesOff, which only raises a request that the audio thread carries out at the start of
//   its next dispatch. ResetPart writes voice records directly: its callers mute the plug-in and
//   wait until no render runs before they call it. The learn-map operations (Learn, Forget,
//   FindController, AssignController) work on the process-wide map without a lock.
// - The thread that builds and destroys the plug-in: the constructor reads "OBMIDI.obm" and the
//   tuning files of the data folder, the destructor writes "OBMIDI.obm".
// Nothing on the audio path allocates, locks or waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Keyboard.h"
#include "engine/MIDIQueue.h"
#include "engine/Tuning.h"
#include "platform/Random.h"

class CEngine;
class CMIDIOwner;

class CMIDI
{
public:
    // synth may be null (no parameter writes, no arpeggiator, no program-change ring).
    CMIDI(CEngine* engine, CMIDIOwner* synth);
    virtual ~CMIDI();

    CMIDI(const CMIDI&) = delete;
    CMIDI& operator=(const CMIDI&) = delete;

    // The host's ring (audio thread producer) and the editor's ring (user-interface producer).
    CMIDIQueue& GetQueue() { return mQueue; }
    CMIDIQueue& GetEditorQueue() { return mEditorQueue; }
    CKeyboard& GetKeyboard() { return *mKeyboard; }
    const CKeyboard& GetKeyboard() const { return *mKeyboard; }

    // Editor: queues a message, due through the posting reference (time 0 = the current block).
    bool PostEvent(int32_t message, int32_t time);
    // 0x90 | part's channel | key << 8 | velocity << 16.
    int32_t MakeNoteMessage(int part, int key, int velocity) const;

    // A program change received over MIDI holds the events behind it until the plug-in has
    // applied it, at most this long in wall-clock time, counted from the first of the changes
    // that wait (those that come while it waits, merged or not, hold no longer).
    static constexpr std::chrono::milliseconds kProgramHoldLimit{1000};
    // The events that wait behind a program change, during its hold and until they have played
    // after it, wait here, out of the rings, so that a long hold under a dense stream (pitch bend
    // every few milliseconds) loses none of them.
    static constexpr int kHeldCapacity = 8192;

    // Once per engine block (audio thread): a requested all-notes-off, then every due event of
    // both rings, the look-ahead over all of them first. Nothing is dispatched behind a program
    // change that waits to be applied (at most kProgramHoldLimit); a program change of the part
    // that comes due by its own time meanwhile, in a block that plays or a muted one
    // (KeepEventsWhileMuted), is posted at once and applied with it (only the last of them is
    // applied), the events between them waiting behind it. The events the hold
    // kept then play from the block it ended in, the first moved by as long as it waited, and
    // the move is given back: everything after plays twice as fast as written until it is on
    // time again (the notes, pedals and other events whose time comes meanwhile too, and program
    // changes), so a note keeps at least half its length and a release written a block or more
    // after its note never falls in the block the note began in. A move is never shortened by a
    // later hold. Other controllers that come after the held events play at their own time at
    // once. Of program changes that follow one another directly, or with only the part's bank
    // selects between them, only the last is applied.
    void DispatchEvents();
    // Whether events wait behind a program change (audio thread).
    bool HoldsForProgram();
    // Once per engine block the plug-in is muted for (audio thread; nothing is dispatched there):
    // while a program change holds the events behind it, those that come due in the block are kept
    // behind it, and a program change of the part among them is posted to be applied with it, as
    // in a block that plays.
    void KeepEventsWhileMuted();
    // Any thread: every program change received until now, dispatched yet or not, is dropped
    // (the host or the user chose a program; a change received before must not replace the
    // choice).
    void DropProgramChangesReceived();
    // One event for part p (audio thread): from the event filter and from the arpeggiator.
    void ProcessEvent(int part, int status, int data1, int data2, int32_t time, int32_t auxiliary,
                      uint8_t option1, uint8_t option2);
    void StartVoice(int v, int key, int velocity, bool legato, int32_t auxiliary, uint8_t option);
    void ReleaseVoice(int v);
    void ReleaseSustainedVoices(int part);

    // Any thread: all notes off at the start of the next dispatch (keyboard cleared, every voice
    // released through its release stage, the pedal up).
    void AllNotesOff();
    bool AllNotesOffPending() const { return mAllNotesOffRequest.load(std::memory_order_acquire); }
    // Frees the voices of a part (-1: every voice) at once. Only while no render runs.
    void ResetPart(int part);

    // Tempo as the length of one clock tick (96 per quarter note) in samples.
    void SetTempo(float samplesPerTick);       // ignored unless 10 < x < 1000
    void SetEngineTempo(float samplesPerTick); // no range check (the arpeggiator's host lock)

    // Once a host block brings time information, MIDI start messages no longer reset the clock.
    void ClearNoHostTransport() { mNoHostTransport.store(false, std::memory_order_relaxed); }
    bool HasNoHostTransport() const { return mNoHostTransport.load(std::memory_order_relaxed); }
    void SetExternalSync(bool on) { mExternalSync.store(on, std::memory_order_relaxed); }
    bool GetExternalSync() const { return mExternalSync.load(std::memory_order_relaxed); }

    // The MIDI light of the editor: on for 30 polls after a note message on part 0's channel.
    uint8_t GetActivity();
    // The editor's modulation wheel: takes effect at the next voice start.
    void SetModWheel(int part, int value);

    // Held key for a monophonic part: lowest ("Low key") or highest held key.
    bool FindMonoKey(int part, int& key, int& velocity) const;

    int32_t GetLastVoice() const { return mLastVoice; }
    int32_t GetModWheel() const { return mModWheel.load(std::memory_order_relaxed); }
    int32_t GetChannelPressure() const { return mChannelPressure; }
    int32_t GetClockCount() const { return mClockCount; }
    CTuning& GetTuning() { return mTuning; }

    // MIDI learn (user-interface thread). Learn arms the handler: the next controller 0..121
    // (not 32) on part 0's channel is mapped to (group, index) and drives it at once.
    void Learn(int group, int index);
    bool IsLearnArmed() const { return mLearnArmed.load(std::memory_order_acquire); }
    // Every controller mapped to (group, index) is unmapped.
    void Forget(int group, int index);
    // The lowest controller mapped to (group, index); -1 when none.
    int32_t FindController(int group, int index) const;
    // Controller 0..127: the parameter's other mappings are removed and the controller drives it;
    // -1: every mapping of the parameter is removed; true for both. Other values: false.
    bool AssignController(int group, int index, int controller);

    // "OBMIDI.obm" of the data folder into the process-wide map (a missing file changes nothing,
    // a short one fills as far as it goes), then the tuning files "part1.scl" and "part1.tun".
    void LoadControllerMap();
    // The process-wide map written over "OBMIDI.obm" (through a temporary file, so a write that
    // fails leaves the old file whole). False when it was not written; *failure (when given) then
    // says why. The destructor saves the map and says a failure through the message sink.
    bool SaveControllerMap(std::string* failure = nullptr);
    // Reads "Tuning\<name>" of the data folder into the tuning table; a file that does not open
    // (or a name that would leave the folder) changes nothing. Only part 0 has a table.
    void LoadTuning(int part, const char* name);

private:
    struct HeldEvent;
    // Takes what the hold reads of the part's settings (inside an engine block, where nothing else
    // writes them).
    void ReadPartSettings();
    void PrepareEvent(int32_t message);
    bool IsPartProgramChange(int32_t message) const;
    // A program change of the part received before the host last chose a program.
    bool IsDroppedProgramChange(int ring, const MIDIQueueEvent& event) const;
    // A program change of the part that is not dropped.
    bool IsTakenProgramChange(int ring, const MIDIQueueEvent& event) const;
    // A bank select (controller 0 or 32) on the part's channel.
    bool IsPartBankSelect(int32_t message) const;
    // Whether a program change of the part, due by `block`, follows the event just taken with
    // nothing but the part's bank selects between: in the ring's next events, or in the held
    // events of that ring (due by their own time or their moved one).
    bool ChangeFollowsInRing(const CMIDIQueue& ring, int32_t block) const;
    bool ChangeFollowsHeld(int ring, int32_t block) const;
    // Moves the events of both rings due by `block` into the held events (while a hold lasts);
    // with `merge`, a program change among them, or among the held events, that is due by its own
    // time is applied with the change that holds them.
    void KeepHeldEvents(int32_t block, bool merge);
    // Posts the held program change of the part to be applied with the one that holds (the hold
    // goes on, its limit counting from where it began).
    void MergeProgramChange(HeldEvent& held);
    // After a hold: the events it kept play from `block` on, on a new catch-up line.
    void MoveHeldEvents(int32_t block);
    // Ends the move once its catch-up line has met written time by `block`.
    void ClearMove(int32_t block);
    // The block an event due at `due` plays in on the catch-up line (its own block when nothing
    // is moved).
    int32_t MovedTime(int32_t due) const;
    // The latest written time that plays by `block`.
    int32_t PlaysUpTo(int32_t block) const;
    // The block the event plays in, no earlier than `previous`: on the catch-up line, and for a
    // note's release at least a block after its note began (it records when a note begins).
    int32_t PlayTime(const MIDIQueueEvent& event, int32_t previous);
    void ForgetNoteStarts(int channel);
    // Not holding: the events of both rings due by `block` join the held events they must follow
    // (a controller that may play at its own time plays at once, replacing older values of its
    // own that still wait); a program change among them begins a hold.
    void FollowHeldEvents(int32_t block);
    // Dispatches the held events that play by `block`; true when all of them went.
    bool DispatchHeldEvents(int32_t block);
    // Drops the oldest held event (it was dispatched or passed over).
    void PopHeldEvent();
    // The held event i places from the oldest.
    HeldEvent& Held(int32_t i);
    const HeldEvent& Held(int32_t i) const;
    // Appends to the held events; past half full a controller that may play at its own time
    // replaces the latest value of its own that waits, so the store keeps room for notes.
    // False when the store is full.
    bool StoreHeldEvent(int ring, const MIDIQueueEvent& event, int32_t playAt);
    // Whether the store takes the message (a full store still takes a controller's new value in
    // the place of its old one).
    bool CanStoreHeldEvent(int32_t message) const;
    // Whether a value of the free controller waits in the store, not yet replaced by a newer one
    // played at its own time.
    bool HoldsValueOf(int channel, int controller) const;
    // Index into the per-controller tables of a controller that may leave the order of notes:
    // every controller but the pedals, bank selects and channel-mode messages, pitch bend and
    // channel pressure; -1 for every other event.
    static int FreeControllerOf(int32_t message);
    void TakeDueEvent(int ring, const MIDIQueueEvent& event, bool followedByProgramChange);
    void FilterEvent(int32_t message, int32_t auxiliary, int32_t time, uint8_t option1,
                     uint8_t option2);
    void TakeEvent(const MIDIQueueEvent& event);
    // The releases a ring kept while it overflowed: played now, or behind the events that wait.
    void ReplayOverflow(const MIDIOverflowRecord& record, int ring);
    void NoteOff(int part, int key, bool firstOnly);
    void NoteOn(int part, int key, int velocity);
    void Controller(int part, int controller, int value);
    void ApplyLearnedController(int part, int controller, int value);
    void DoAllNotesOff();
    void EnterRelease(int v);
    void OnClock(int32_t time);
    void OnStart();
    bool IsMono(int part) const;
    int VoiceLimit() const;
    // The part of voice slot v; -1 for a slot or a part the engine does not hold.
    int PartOfVoice(int v) const;

    CEngine* mEngine;
    CMIDIOwner* mSynth;
    std::unique_ptr<CKeyboard> mKeyboard;
    CMIDIQueue mQueue;
    CMIDIQueue mEditorQueue;
    int32_t mLastVoice = -1;
    std::atomic<int32_t> mModWheel{0};
    int32_t mChannelPressure = 127;
    std::atomic<uint8_t> mActivity[16];
    std::atomic<int32_t> mActivityHold{0};
    std::atomic<bool> mExternalSync{true};
    std::atomic<bool> mNoHostTransport{true};
    std::atomic<bool> mAllNotesOffRequest{false};
    int32_t mClockCount = 0;
    int32_t mLastClockTime = 0;
    float mClockIntervalSum = 0.0f;
    CTuning mTuning;
    std::atomic<bool> mLearnArmed{false};
    std::atomic<int32_t> mLearnGroup{0};
    std::atomic<int32_t> mLearnIndex{0};
    CRandom mRandom; // LFO phases of "Voice" sync
    // Audio thread: what the hold reads of the part's settings, taken at the start of every
    // dispatch. The hold goes on between engine blocks and in muted ones, while a program's
    // application or a chunk may be writing the settings themselves: it reads these instead (the
    // part's MIDI channel, and the hold's limit in engine blocks at the instance's rate).
    int32_t mPartChannel = 0;
    int32_t mHoldLimitBlocks = 0;
    // Audio thread: a posted program change holds the events behind it, since the time given
    // (its limit counts from there, the hold's first change); the change's own block.
    bool mHoldingForProgram = false;
    std::chrono::steady_clock::time_point mHoldSince{};
    int32_t mHoldBase = 0;
    // A hold began: the changes among the held events are yet to be looked at.
    bool mMergeHeldChanges = false;
    // Audio thread: after a hold, events due at mMoveFrom play at mMoveTo, and those written
    // after it twice as fast as written until they are on time (the catch-up line).
    bool mMoving = false;
    int32_t mMoveFrom = 0;
    int32_t mMoveTo = 0;
    // Audio thread: the events that wait (held behind a program change, or moved after it), in
    // order, each with its ring and the block it plays in (set when the hold ends). A program
    // change applied with the one that held it stays in its place, merged, and plays nothing.
    struct HeldEvent
    {
        MIDIQueueEvent Event;
        int32_t Ring = 0;
        int32_t PlayAt = 0;
        uint32_t Serial = 0;
        bool Merged = false;
    };
    HeldEvent mHeld[kHeldCapacity];
    uint32_t mHeldHead = 0; // serial of the oldest held event
    int32_t mHeldCount = 0;
    int32_t mHeldChanges = 0; // program changes (any channel) among the held events, not merged
    // Per channel and free controller: the serial of the latest held value, and the serial below
    // which held values are stale (a newer value played at its own time).
    static constexpr int kFreeControllers = 130; // 0..127, pitch bend, channel pressure
    uint32_t mLatestHeld[16][kFreeControllers] = {};
    uint32_t mStaleBefore[16][kFreeControllers] = {};
    // Per channel and key: the block the key's last note plays in and its own block, until its
    // release is placed.
    struct NoteStart
    {
        int32_t PlayAt = 0;
        int32_t Due = 0;
        bool Valid = false;
    };
    NoteStart mNoteStart[16][128] = {};
    // Per ring: program changes with a Sequence below this are dropped.
    std::atomic<uint32_t> mDropBefore[2];
};
