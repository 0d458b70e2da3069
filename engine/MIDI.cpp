// The MIDI handler: dispatch, voice allocation, controllers, clock and tempo.
#include "engine/MIDI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "common/sys/GlobalData.h"
#include "common/sys/OSFile.h"
#include "common/sys/OSystem.h"
#include "engine/Arpeggiator.h"
#include "engine/Engine.h"
#include "engine/MIDILearnMap.h"
#include "engine/MIDIOwner.h"
#include "engine/ParamNames.h"
#include "platform/MessageSink.h"
#include "platform/ReplacingFile.h"

namespace {
constexpr const char* kControllerMapName = "OBMIDI.obm";

enum EKeyPriority
{
    kPriorityLast = 0,
    kPriorityLow = 1,
    kPriorityHigh = 2,
};

constexpr float kDetune[8] = {-0.9f, 0.81f, -0.63f, 0.53f, -0.37f, 0.31f, -0.13f, 0.17f};
constexpr float kSemitone = 0.0052083302f; // one semitone in log-frequency units (1/192)

// The sample rate of the engine the handler drives (each instance has its own).
float SampleRate(const CEngine* engine)
{
    return engine != nullptr ? static_cast<float>(engine->TLParameter.SampleRate())
                             : static_cast<float>(GlobalData().GetSampleRate());
}
} // namespace

CMIDI::CMIDI(CEngine* engine, CMIDIOwner* synth) : mEngine(engine), mSynth(synth)
{
    mKeyboard = std::make_unique<CKeyboard>(engine);
    // Event times follow this instance's rate, not the last rate set in the process.
    mQueue.SetClock(&engine->TLParameter);
    mEditorQueue.SetClock(&engine->TLParameter);
    for (auto& a : mActivity)
        a.store(0, std::memory_order_relaxed);
    for (auto& d : mDropBefore)
        d.store(0, std::memory_order_relaxed);
    LoadControllerMap();
    SetTempo(static_cast<float>(static_cast<double>(SampleRate(mEngine)) * 60.0 / (120.0 * 96.0)));
    ReadPartSettings();
}

CMIDI::~CMIDI()
{
    mKeyboard.reset();
    std::string failure;
    if (!SaveControllerMap(&failure))
        platform::ShowMessage("The MIDI controller assignments were not saved. " + failure +
                                  ". The assignments stored before are unchanged.",
                              "MIDI learn", platform::MessageIcon::Warning);
}

// ---- Learn map and tuning files ----

void CMIDI::Learn(int group, int index)
{
    mLearnGroup.store(group, std::memory_order_relaxed);
    mLearnIndex.store(index, std::memory_order_relaxed);
    mLearnArmed.store(true, std::memory_order_release);
}

void CMIDI::Forget(int group, int index)
{
    CMIDILearnMap::Instance().Forget(group, index);
}

int32_t CMIDI::FindController(int group, int index) const
{
    return CMIDILearnMap::Instance().Find(group, index);
}

bool CMIDI::AssignController(int group, int index, int controller)
{
    return CMIDILearnMap::Instance().AssignController(group, index, controller);
}

void CMIDI::LoadControllerMap()
{
    OSFile file;
    if (file.OpenInDataFolder(kControllerMapName, "rb")) {
        uint8_t bytes[CMIDILearnMap::kFileSize];
        const size_t got = file.Read(bytes, sizeof(bytes), 1);
        file.Close();
        CMIDILearnMap::Instance().FromBytes(bytes, got);
    }
    char name[32];
    std::snprintf(name, sizeof(name), "part%d.scl", 1);
    LoadTuning(0, name);
    std::snprintf(name, sizeof(name), "part%d.tun", 1);
    LoadTuning(0, name);
}

bool CMIDI::SaveControllerMap(std::string* failure)
{
    COSystem system;
    const std::string path = system.MakePath(kControllerMapName);
    if (path.empty()) {
        if (failure != nullptr)
            *failure =
                std::string("Could not write ") + kControllerMapName + ": there is no data folder";
        return false;
    }
    const auto bytes = CMIDILearnMap::Instance().ToBytes();
    return platform::ReplaceFile(path, bytes, failure);
}

void CMIDI::LoadTuning(int part, const char* name)
{
    if (part != 0 || name == nullptr)
        return;
    char stored[COSystem::kPathSize];
    if (std::snprintf(stored, sizeof(stored), "Tuning\\%s", name) >=
        static_cast<int>(sizeof(stored)))
        return;
    COSystem system;
    const char* path = system.MakePath(stored);
    if (path == nullptr || path[0] == '\0')
        return;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return;
    mTuning.Read(file);
    std::fclose(file);
}

// ---- Queueing ----

bool CMIDI::PostEvent(int32_t message, int32_t time)
{
    const int32_t block =
        std::atomic_ref<int32_t>(mEngine->Data.BlockCounter).load(std::memory_order_relaxed);
    return mEditorQueue.PushTimed(block, message, time);
}

int32_t CMIDI::MakeNoteMessage(int part, int key, int velocity) const
{
    int32_t channel = 0;
    if (part >= 0 && part < kEngineParts)
        channel = mEngine->Data.MixValues[part][kMixChannel].i & 0x0F;
    return 0x90 | channel | ((key & 0xFF) << 8) | ((velocity & 0x7F) << 16);
}

// ---- Dispatch ----

namespace {
// The later of two block stamps (the counter wraps).
int32_t LaterBlock(int32_t a, int32_t b)
{
    return CMIDIQueue::IsDue(a, b) ? b : a;
}

int32_t BlocksBetween(int32_t from, int32_t to)
{
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

int32_t AddBlocks(int32_t block, int32_t blocks)
{
    return static_cast<int32_t>(static_cast<uint32_t>(block) + static_cast<uint32_t>(blocks));
}
} // namespace

void CMIDI::ReadPartSettings()
{
    mPartChannel = mEngine->Data.MixValues[0][kMixChannel].i;
    const double limit = std::chrono::duration<double>(kProgramHoldLimit).count() *
                         static_cast<double>(SampleRate(mEngine)) / kEngineBlockSize;
    mHoldLimitBlocks = static_cast<int32_t>(limit);
}

bool CMIDI::HoldsForProgram()
{
    if (!mHoldingForProgram)
        return false;
    // Applied (the plug-in was muted meanwhile, so this is the first block of the new program),
    // or nobody serves it: a change nobody applies holds the notes no longer than
    // kProgramHoldLimit.
    const bool applied = mSynth == nullptr || !mSynth->ProgramChangePending();
    if (!applied && std::chrono::steady_clock::now() - mHoldSince < kProgramHoldLimit)
        return true;
    mHoldingForProgram = false;
    // Events due while the change was applied (the blocks muted meanwhile dispatch nothing) were
    // held as much as those kept before; a program change among them came due before the change
    // was seen applied, and is applied with the same hold.
    const int32_t block = mEngine->Data.BlockCounter;
    KeepHeldEvents(AddBlocks(block, -1), applied);
    if (mHoldingForProgram)
        return true;
    MoveHeldEvents(block);
    return false;
}

void CMIDI::KeepEventsWhileMuted()
{
    // The part's settings are not read here: a muted block may run while a program's application
    // writes them. The hold reads what the last dispatch took of them.
    if (HoldsForProgram())
        KeepHeldEvents(mEngine->Data.BlockCounter, true);
}

int32_t CMIDI::MovedTime(int32_t due) const
{
    if (!mMoving)
        return due;
    // The catch-up line: from its start, written time passes twice as fast as it plays, until the
    // events are on time again.
    const int32_t written = std::max<int32_t>(0, BlocksBetween(mMoveFrom, due));
    return LaterBlock(AddBlocks(mMoveTo, (written + 1) / 2), due);
}

int32_t CMIDI::PlayTime(const MIDIQueueEvent& event, int32_t previous)
{
    int32_t playAt = LaterBlock(MovedTime(event.DueBlock), previous);
    const int status = event.Message & 0xF0;
    if (status != 0x80 && status != 0x90)
        return playAt;
    NoteStart& start = mNoteStart[event.Message & 0x0F][(event.Message >> 8) & 0x7F];
    if (!CMIDIQueue::IsNoteRelease(event.Message)) {
        start = {playAt, event.DueBlock, true};
        return playAt;
    }
    // A note written an engine block or more long plays at least one: a move given back never
    // lets its release fall in the block its note began in.
    if (start.Valid && start.Due != event.DueBlock)
        playAt = LaterBlock(playAt, AddBlocks(start.PlayAt, 1));
    start.Valid = false;
    return playAt;
}

void CMIDI::MoveHeldEvents(int32_t block)
{
    // The events the change held back play from this block on, moved by as long as the first of
    // them waited, and then give the move back: they play twice as fast as written until they
    // are on time (a note keeps at least half its length, a passage its order). A move an earlier
    // hold left is never shortened. A hold that kept nothing back moves nothing.
    ClearMove(block);
    if (mHeldCount == 0)
        return;
    const int32_t first = LaterBlock(mHoldBase, Held(0).Event.DueBlock);
    int32_t to = LaterBlock(block, MovedTime(first));
    if (BlocksBetween(first, to) > mHoldLimitBlocks)
        to = AddBlocks(first, mHoldLimitBlocks);
    mMoving = BlocksBetween(first, to) > 0;
    mMoveFrom = first;
    mMoveTo = to;
    int32_t previous = block;
    for (int32_t i = 0; i < mHeldCount; ++i) {
        HeldEvent& held = Held(i);
        held.PlayAt = PlayTime(held.Event, previous);
        previous = held.PlayAt;
    }
}

void CMIDI::ClearMove(int32_t block)
{
    // Once the catch-up line meets written time, events play at their own time again.
    if (mMoving && CMIDIQueue::IsDue(AddBlocks(mMoveTo, BlocksBetween(mMoveFrom, mMoveTo)), block))
        mMoving = false;
}

int32_t CMIDI::PlaysUpTo(int32_t block) const
{
    // The latest written time that plays by `block`: everything written by then, when nothing
    // is moved.
    if (!mMoving)
        return block;
    const int32_t gained = BlocksBetween(mMoveTo, block);
    if (gained < 0)
        return AddBlocks(block, -1);
    const int32_t upTo = AddBlocks(mMoveFrom, 2 * gained);
    return CMIDIQueue::IsDue(upTo, block) ? upTo : block;
}

void CMIDI::DropProgramChangesReceived()
{
    mDropBefore[0].store(mQueue.Pushed(), std::memory_order_release);
    mDropBefore[1].store(mEditorQueue.Pushed(), std::memory_order_release);
}

bool CMIDI::IsPartProgramChange(int32_t message) const
{
    return (message & 0xF0) == 0xC0 && (message & 0x0F) == mPartChannel;
}

bool CMIDI::IsDroppedProgramChange(int ring, const MIDIQueueEvent& event) const
{
    if (!IsPartProgramChange(event.Message))
        return false;
    const uint32_t before = mDropBefore[ring].load(std::memory_order_acquire);
    return static_cast<int32_t>(event.Sequence - before) < 0;
}

bool CMIDI::IsPartBankSelect(int32_t message) const
{
    const int number = (message >> 8) & 0x7F;
    return (message & 0xF0) == 0xB0 && (number == 0 || number == 32) &&
           (message & 0x0F) == mPartChannel;
}

bool CMIDI::ChangeFollowsInRing(const CMIDIQueue& ring, int32_t block) const
{
    int32_t message = 0;
    for (int offset = 0; ring.PeekNext(block, message, offset); ++offset) {
        if (IsPartProgramChange(message))
            return true;
        if (!IsPartBankSelect(message))
            return false;
    }
    return false;
}

bool CMIDI::ChangeFollowsHeld(int ring, int32_t block) const
{
    for (int32_t i = 0; i < mHeldCount; ++i) {
        const HeldEvent& held = Held(i);
        if (held.Ring != ring || !(CMIDIQueue::IsDue(held.PlayAt, block) ||
                                   CMIDIQueue::IsDue(held.Event.DueBlock, block)))
            return false;
        if (held.Merged)
            continue;
        if (IsPartProgramChange(held.Event.Message))
            return true;
        if (!IsPartBankSelect(held.Event.Message))
            return false;
    }
    return false;
}

bool CMIDI::IsTakenProgramChange(int ring, const MIDIQueueEvent& event) const
{
    return IsPartProgramChange(event.Message) && !IsDroppedProgramChange(ring, event);
}

void CMIDI::TakeDueEvent(int ring, const MIDIQueueEvent& event, bool followedByProgramChange)
{
    // Program changes one right behind the other (a host sending its program list, a change
    // sent twice, bank select and change pairs) leave only the last to apply: the others would
    // be replaced at once and only hold the notes longer. A change received before the host or
    // the user chose a program is dropped.
    if (IsPartProgramChange(event.Message) &&
        (followedByProgramChange || IsDroppedProgramChange(ring, event)))
        return;
    const bool holding = mHoldingForProgram;
    if (IsPartProgramChange(event.Message))
        ForgetNoteStarts(event.Message & 0x0F);
    TakeEvent(event);
    // The events behind a change wait from its own time: the hold moves them by as long as the
    // first of them waited, also where an earlier move kept the change past its time.
    if (!holding && mHoldingForProgram) {
        mHoldBase = event.DueBlock;
        mMergeHeldChanges = true;
    }
}

void CMIDI::ForgetNoteStarts(int channel)
{
    // The change resets the part: the notes begun before it end there, and their releases, which
    // come later, have no length to keep.
    for (NoteStart& start : mNoteStart[channel])
        start.Valid = false;
}

int CMIDI::FreeControllerOf(int32_t message)
{
    const int status = message & 0xF0;
    if (status == 0xE0)
        return 128;
    if (status == 0xD0)
        return 129;
    if (status != 0xB0)
        return -1;
    const int number = (message >> 8) & 0x7F;
    // Bank selects, the pedals and the channel-mode messages keep their place among the notes,
    // and so do the parameter-number messages, whose meaning lies in their order.
    if (number == 0 || number == 32 || (number >= 64 && number <= 69) || number >= 120 ||
        number == 6 || number == 38 || (number >= 96 && number <= 101))
        return -1;
    return number;
}

CMIDI::HeldEvent& CMIDI::Held(int32_t i)
{
    return mHeld[(mHeldHead + static_cast<uint32_t>(i)) % kHeldCapacity];
}

const CMIDI::HeldEvent& CMIDI::Held(int32_t i) const
{
    return mHeld[(mHeldHead + static_cast<uint32_t>(i)) % kHeldCapacity];
}

bool CMIDI::StoreHeldEvent(int ring, const MIDIQueueEvent& event, int32_t playAt)
{
    const int channel = event.Message & 0x0F;
    const int controller = FreeControllerOf(event.Message);
    if (controller >= 0 && mHeldCount > kHeldCapacity / 2 && HoldsValueOf(channel, controller)) {
        // Half full (a dense stream behind a long hold): a controller keeps only its latest value,
        // in the place of the one that waits, whatever came in between.
        HeldEvent& latest = mHeld[mLatestHeld[channel][controller] % kHeldCapacity];
        latest.Event.Message = event.Message;
        latest.Event.Auxiliary = event.Auxiliary;
        latest.Event.Option[0] = event.Option[0];
        latest.Event.Option[1] = event.Option[1];
        return true;
    }
    if (mHeldCount >= kHeldCapacity)
        return false;
    const uint32_t serial = mHeldHead + static_cast<uint32_t>(mHeldCount);
    HeldEvent& held = mHeld[serial % kHeldCapacity];
    held.Event = event;
    held.Ring = ring;
    held.PlayAt = playAt;
    held.Serial = serial;
    held.Merged = false;
    ++mHeldCount;
    if ((event.Message & 0xF0) == 0xC0)
        ++mHeldChanges;
    if (controller >= 0)
        mLatestHeld[channel][controller] = serial;
    return true;
}

void CMIDI::KeepHeldEvents(int32_t block, bool merge)
{
    // A program change that comes due while another waits to be applied is applied with it (the
    // worker applies only the last of the changes that wait): the events between them play
    // behind it, with its program, and the hold goes on until it is applied.
    // The held events are looked through once, when the hold begins: the changes kept later are
    // merged as they are kept.
    if (merge && mMergeHeldChanges && mHeldChanges > 0) {
        for (int32_t i = 0; i < mHeldCount; ++i) {
            HeldEvent& held = Held(i);
            if (!held.Merged && CMIDIQueue::IsDue(held.Event.DueBlock, block) &&
                IsTakenProgramChange(held.Ring, held.Event))
                MergeProgramChange(held);
        }
    }
    mMergeHeldChanges = false;
    CMIDIQueue* rings[2] = {&mQueue, &mEditorQueue};
    for (int r = 0; r < 2; ++r) {
        MIDIQueueEvent event;
        int32_t message = 0;
        // A full store (thousands of notes) leaves the rest in the ring, in order.
        while (rings[r]->PeekNext(block, message) && CanStoreHeldEvent(message) &&
               rings[r]->Pop(block, event)) {
            if (!StoreHeldEvent(r, event, event.DueBlock) || !merge ||
                !IsTakenProgramChange(r, event))
                continue;
            MergeProgramChange(Held(mHeldCount - 1));
        }
    }
}

void CMIDI::MergeProgramChange(HeldEvent& held)
{
    held.Merged = true;
    --mHeldChanges;
    ForgetNoteStarts(held.Event.Message & 0x0F);
    // Posted as the event filter passes a program change of the part's channel, without going
    // through it: the filter reads the part's settings, which the application of the change before
    // may be writing now.
    if (mSynth != nullptr && mSynth->PostProgramChange(0, (held.Event.Message >> 8) & 0x7F))
        mHoldingForProgram = true;
}

bool CMIDI::CanStoreHeldEvent(int32_t message) const
{
    if (mHeldCount < kHeldCapacity)
        return true;
    const int controller = FreeControllerOf(message);
    return controller >= 0 && HoldsValueOf(message & 0x0F, controller);
}

bool CMIDI::HoldsValueOf(int channel, int controller) const
{
    const uint32_t latest = mLatestHeld[channel][controller];
    return latest - mHeldHead < static_cast<uint32_t>(mHeldCount) &&
           static_cast<int32_t>(latest - mStaleBefore[channel][controller]) >= 0;
}

void CMIDI::FollowHeldEvents(int32_t block)
{
    CMIDIQueue* rings[2] = {&mQueue, &mEditorQueue};
    for (int r = 0; r < 2; ++r) {
        CMIDIQueue* ring = rings[r];
        MIDIQueueEvent event;
        int32_t message = 0;
        while (ring->PeekNext(block, message)) {
            const int controller = FreeControllerOf(message);
            if (controller < 0 && !CanStoreHeldEvent(message))
                break; // waits in the ring until the store has room
            ring->Pop(block, event);
            const int channel = event.Message & 0x0F;
            if (controller >= 0) {
                // After the held events a controller plays at its own time; its older values
                // that still wait would only take it back.
                mStaleBefore[channel][controller] = mHeldHead + static_cast<uint32_t>(mHeldCount);
                TakeDueEvent(r, event, false);
                continue;
            }
            // While a move is given back, an event plays on the catch-up line, and never before
            // an event that waits.
            const int32_t playAt =
                PlayTime(event, mHeldCount > 0 ? Held(mHeldCount - 1).PlayAt : block);
            if (mHeldCount > 0 || !CMIDIQueue::IsDue(playAt, block)) {
                StoreHeldEvent(r, event, playAt);
                continue;
            }
            const bool nextIsChange =
                IsPartProgramChange(event.Message) && ChangeFollowsInRing(*ring, block);
            TakeDueEvent(r, event, nextIsChange);
            if (HoldsForProgram()) {
                KeepHeldEvents(block, true);
                return;
            }
        }
        // Releases kept while the ring overflowed come after every event queued before them:
        // behind the events that wait, when some do. They are taken over only when the store
        // has room for every release the record can hold; until then the ring stays in overflow
        // and keeps the releases that come meanwhile, so none is lost and no note hangs.
        MIDIOverflowRecord kept;
        if ((mHeldCount == 0 || kHeldCapacity - mHeldCount >= MIDIOverflowRecord::kMostEvents) &&
            ring->TakeOverflow(kept)) {
            ReplayOverflow(kept, r);
            // A kept program change holds what comes after it, as any other.
            if (HoldsForProgram()) {
                KeepHeldEvents(block, true);
                return;
            }
        }
    }
}

bool CMIDI::DispatchHeldEvents(int32_t block)
{
    while (mHeldCount > 0) {
        const HeldEvent& held = Held(0);
        if (!CMIDIQueue::IsDue(held.PlayAt, block))
            return false;
        const MIDIQueueEvent event = held.Event;
        const int ring = held.Ring;
        const uint32_t serial = held.Serial;
        const bool merged = held.Merged;
        PopHeldEvent();
        if (merged)
            continue; // applied with the change before it
        const int controller = FreeControllerOf(event.Message);
        const int channel = event.Message & 0x0F;
        if (controller >= 0 && static_cast<int32_t>(serial - mStaleBefore[channel][controller]) < 0)
            continue; // a newer value already played
        const bool nextIsChange =
            IsPartProgramChange(event.Message) && ChangeFollowsHeld(ring, block);
        TakeDueEvent(ring, event, nextIsChange);
        if (HoldsForProgram())
            return false;
    }
    return true;
}

void CMIDI::PopHeldEvent()
{
    const HeldEvent& held = Held(0);
    if ((held.Event.Message & 0xF0) == 0xC0 && !held.Merged)
        --mHeldChanges;
    ++mHeldHead;
    --mHeldCount;
}

void CMIDI::DispatchEvents()
{
    if (mAllNotesOffRequest.exchange(false, std::memory_order_acq_rel))
        DoAllNotesOff();

    const int32_t block = mEngine->Data.BlockCounter;
    ReadPartSettings();

    // A program change received over MIDI is applied on another thread a little later: the
    // events behind it wait for it, so that they play in order, with the new program, and no
    // note begun meanwhile is cut off by the change's reset of the part. They wait out of the
    // rings, which stay free for the events that keep coming.
    if (HoldsForProgram()) {
        KeepHeldEvents(block, true);
        return;
    }
    ClearMove(block);

    // The look-ahead judges every note-on of the block against the voices as they are at its
    // start, before any event of the block is processed; it stops at a program change of the
    // part, which resets the voices before the events behind it are processed.
    bool changeAhead = false;
    int32_t playing = 0;
    for (; playing < mHeldCount && !changeAhead; ++playing) {
        const HeldEvent& held = Held(playing);
        if (!CMIDIQueue::IsDue(held.PlayAt, block))
            break;
        if (held.Merged)
            continue;
        PrepareEvent(held.Event.Message);
        changeAhead = IsPartProgramChange(held.Event.Message);
    }
    if (!changeAhead && playing == mHeldCount) {
        const int32_t upTo = PlaysUpTo(block);
        CMIDIQueue* rings[2] = {&mQueue, &mEditorQueue};
        for (CMIDIQueue* ring : rings) {
            int32_t message = 0;
            while (ring->PeekDue(upTo, message)) {
                PrepareEvent(message);
                if (IsPartProgramChange(message))
                    break;
            }
        }
    }
    // The held events first: everything in the rings came after them.
    if (!DispatchHeldEvents(block) && HoldsForProgram()) {
        KeepHeldEvents(block, true);
        return;
    }
    FollowHeldEvents(block);
}

void CMIDI::TakeEvent(const MIDIQueueEvent& event)
{
    const int status = event.Message & 0xFF;
    const int data1 = (event.Message >> 8) & 0xFF;
    const int data2 = (event.Message >> 16) & 0xFF;
    if (status >= 0x80 && status <= 0x8F)
        mKeyboard->NoteOff(status & 0x0F, data1);
    else if (status >= 0x90 && status <= 0x9F) {
        if (data2 > 0)
            mKeyboard->NoteOn(status & 0x0F, data1, data2);
        else
            mKeyboard->NoteOff(status & 0x0F, data1);
    }
    FilterEvent(event.Message, event.Auxiliary, event.Time, event.Option[0], event.Option[1]);
}

void CMIDI::ReplayOverflow(const MIDIOverflowRecord& record, int ring)
{
    MIDIQueueEvent event;
    event.Time = 0;
    event.DueBlock = mEngine->Data.BlockCounter;
    const auto release = [&](int32_t message) {
        event.Message = message;
        if (mHeldCount == 0)
            TakeEvent(event);
        else
            StoreHeldEvent(ring, event, Held(mHeldCount - 1).PlayAt);
    };
    for (int c = 0; c < 16; ++c)
        for (int key = 0; key < 128; ++key)
            if ((record.NoteOff[c][key >> 5] >> (key & 31)) & 1u)
                release(0x80 | c | (key << 8) | (64 << 16));
    for (int c = 0; c < 16; ++c) {
        if ((record.SustainUp >> c) & 1u)
            release(0xB0 | c | (64 << 8));
        if ((record.AllNotesOff >> c) & 1u)
            release(0xB0 | c | (123 << 8));
    }
    // The newest program change of a channel after its releases (it resets the part anyway), as
    // any program change is taken: it may hold what comes after it, and a program chosen after it
    // was received drops it.
    for (int c = 0; c < 16; ++c) {
        if (record.Program[c] == 0)
            continue;
        event.Message = 0xC0 | c | ((record.Program[c] & 0x7F) << 8);
        event.Sequence = record.ProgramSequence[c];
        if (mHeldCount == 0)
            TakeDueEvent(ring, event, false);
        else
            StoreHeldEvent(ring, event, Held(mHeldCount - 1).PlayAt);
    }
}

void CMIDI::PrepareEvent(int32_t message)
{
    const int status = message & 0xFF;
    const int data1 = (message >> 8) & 0xFF;
    const int data2 = (message >> 16) & 0xFF;
    if (status < 0x80 || status > 0x9F)
        return;
    mActivity[status & 0x0F].store(1, std::memory_order_relaxed);
    mActivityHold.store(30, std::memory_order_relaxed);

    // A note-on of a polyphonic part whose voices are all held releases the voice the allocation
    // takes next, so that the note-on starts it afresh instead of taking it over.
    const CEngineData& d = mEngine->Data;
    if (status < 0x90 || data2 == 0 || (status & 0x0F) != d.MixValues[0][kMixChannel].i ||
        IsMono(0))
        return;
    const int key = data1 & 0x7F;
    const int n = VoiceLimit();
    int first = -1;
    for (int v = 0; v < n; ++v) {
        if (d.VoicePart[v] != 0)
            continue;
        const VoiceRecord& voice = d.Voices[v];
        if (voice.KeyHeld != 1)
            return;
        if (voice.Key == key)
            return;
    }
    for (int i = 0; i < n && first < 0; ++i) {
        const int v = ((mLastVoice + 1 + i) % n + n) % n;
        if (d.VoicePart[v] == 0)
            first = v;
    }
    if (first >= 0)
        ReleaseVoice(first);
}

void CMIDI::FilterEvent(int32_t message, int32_t auxiliary, int32_t time, uint8_t option1,
                        uint8_t option2)
{
    const int status = message & 0xFF;
    int data1 = (message >> 8) & 0xFF;
    const int data2 = (message >> 16) & 0xFF;
    if (status >= 0xF0) {
        ProcessEvent(0, status, data1, data2, time, 0, 0, 0);
        return;
    }
    const bool note = status >= 0x80 && status <= 0x9F;
    if (mSynth != nullptr && mSynth->isArpeggiatorActive(0) && note)
        return; // the arpeggiator plays from the keyboard state instead
    if (note) {
        data1 &= 0x7F;
        if (!mKeyboard->InKeyRange(0, data1))
            return;
    }
    if ((status & 0x0F) != mEngine->Data.MixValues[0][kMixChannel].i)
        return;
    ProcessEvent(0, status, data1, data2, time, auxiliary, option1, option2);
}

// ---- Event processing ----

bool CMIDI::IsMono(int part) const
{
    return mEngine->Data.MixValues[part][kMixVoices].i == 1;
}

int CMIDI::VoiceLimit() const
{
    const int32_t n = mEngine->Data.VoiceCount;
    return n < 0 ? 0 : (n > kEngineVoices ? kEngineVoices : n);
}

void CMIDI::ProcessEvent(int part, int status, int data1, int data2, int32_t time,
                         int32_t /*auxiliary*/, uint8_t /*option1*/, uint8_t /*option2*/)
{
    if (part < 0 || part >= kEngineParts)
        return;
    data1 &= 0x7F;
    data2 &= 0x7F;
    CEngineData& d = mEngine->Data;
    const int n = VoiceLimit();

    switch (status & 0xF0) {
    case 0x80: NoteOff(part, data1, false); break;
    case 0x90:
        if (data2 == 0)
            NoteOff(part, data1, true);
        else
            NoteOn(part, data1, data2);
        break;
    case 0xA0:
        // Poly pressure reaches the voices of the key, held or released, and is not remembered.
        for (int v = 0; v < n; ++v) {
            if (d.VoicePart[v] != part || d.Voices[v].Key != data1)
                continue;
            VoiceRecord& voice = d.Voices[v];
            voice.Aftertouch = static_cast<float>(data2 / 127.0);
            voice.OneMinusAftertouch = 1.0f - voice.Aftertouch;
            voice.BipolarAftertouch = 2.0f * voice.Aftertouch - 1.0f;
        }
        break;
    case 0xB0: Controller(part, data1, data2); break;
    case 0xC0:
        // The events behind the change wait until it is applied (see DispatchEvents). The hold's
        // limit counts from the first of the changes that wait: one that comes while an earlier
        // change still waits to be applied (nobody applies them) holds no longer than that one.
        if (mSynth != nullptr) {
            const bool earlierWaits = mSynth->ProgramChangePending();
            if (mSynth->PostProgramChange(part, data1)) {
                if (!earlierWaits)
                    mHoldSince = std::chrono::steady_clock::now();
                mHoldingForProgram = true;
            }
        }
        break;
    case 0xD0:
        for (int v = 0; v < n; ++v) {
            if (d.VoicePart[v] != part)
                continue;
            VoiceRecord& voice = d.Voices[v];
            voice.Aftertouch = static_cast<float>(data1 / 127.0);
            voice.OneMinusAftertouch = 1.0f - voice.Aftertouch;
            voice.BipolarAftertouch = 2.0f * voice.Aftertouch - 1.0f;
        }
        mChannelPressure = data1;
        break;
    case 0xE0: {
        const float bend = static_cast<float>(data1) * (1.0f / 16384.0f) +
                           static_cast<float>(data2) * (1.0f / 128.0f) + 1e-7f;
        d.TargetRow[part][kParamPitchbend].f = bend;
        if (mSynth != nullptr)
            mSynth->setPartValue(part, 0, kParamPitchbend, bend);
        break;
    }
    case 0xF0:
        if (status == 0xF8)
            OnClock(time);
        else if (status == 0xFA && HasNoHostTransport())
            OnStart();
        break;
    default: break;
    }
}

void CMIDI::NoteOff(int part, int key, bool firstOnly)
{
    CEngineData& d = mEngine->Data;
    const int n = VoiceLimit();
    const bool mono = IsMono(part);
    for (int v = 0; v < n; ++v) {
        VoiceRecord& voice = d.Voices[v];
        if (d.VoicePart[v] != part || voice.Key != key || voice.KeyHeld != 1)
            continue;
        int monoKey = 0;
        int monoVelocity = 0;
        if (mono && FindMonoKey(part, monoKey, monoVelocity)) {
            // A monophonic part returns to a key that is still held.
            StartVoice(v, monoKey, monoVelocity, true, -1, 0);
            mLastVoice = v;
            continue;
        }
        ReleaseVoice(v);
        if (firstOnly && !mono)
            return;
    }
}

void CMIDI::NoteOn(int part, int key, int velocity)
{
    CEngineData& d = mEngine->Data;
    const int n = VoiceLimit();
    if (n <= 0)
        return;
    int firstOfPart = -1;
    for (int i = 0; i < n; ++i) {
        const int v = ((mLastVoice + 1 + i) % n + n) % n;
        if (d.VoicePart[v] != part)
            continue;
        if (firstOfPart < 0)
            firstOfPart = v;
        if (d.Voices[v].KeyHeld == 0) {
            StartVoice(v, key, velocity, false, -1, 0);
            mLastVoice = v;
            return;
        }
    }
    if (firstOfPart < 0)
        return; // the part has no voice

    const int v = firstOfPart;
    if (IsMono(part)) {
        const int32_t priority = d.ValueRow[part][kParamPriority].i;
        const int32_t held = d.Voices[v].Key;
        const bool take = priority == kPriorityLast || (priority == kPriorityLow && key < held) ||
                          (priority == kPriorityHigh && key > held);
        if (!take)
            return;
    }
    StartVoice(v, key, velocity, true, -1, 0);
    mLastVoice = v;
}

void CMIDI::Controller(int part, int controller, int value)
{
    CEngineData& d = mEngine->Data;
    if (controller == 32)
        return; // bank select LSB
    if (controller >= 122) {
        if (controller == 123)
            DoAllNotesOff();
        return; // 122 and 124..127: channel-mode messages without effect
    }
    const int n = VoiceLimit();
    const float level = static_cast<float>(value) / 127.0f + 1e-7f;
    switch (controller) {
    case 1:
        mModWheel.store(value, std::memory_order_relaxed);
        d.TargetRow[part][kParamModWheel].f = level;
        if (mSynth != nullptr)
            mSynth->setPartValue(part, 0, kParamModWheel, level);
        break;
    case 2:
        for (int v = 0; v < n; ++v)
            if (d.VoicePart[v] == part)
                d.Voices[v].BreathTarget = level;
        break;
    case 11:
        for (int v = 0; v < n; ++v)
            if (d.VoicePart[v] == part)
                d.Voices[v].ExpressionTarget = level;
        break;
    case 64:
        if (value >= 64) {
            mKeyboard->SetSustain(part, 1);
            d.PartStates[part].SustainPedal = 1;
        } else {
            mKeyboard->SetSustain(part, 0);
            ReleaseSustainedVoices(part);
            d.PartStates[part].SustainPedal = 0;
        }
        break;
    default: break;
    }
    ApplyLearnedController(part, controller, value);
}

void CMIDI::ApplyLearnedController(int part, int controller, int value)
{
    CMIDILearnMap& map = CMIDILearnMap::Instance();
    if (mLearnArmed.exchange(false, std::memory_order_acq_rel))
        map.Assign(controller, mLearnGroup.load(std::memory_order_relaxed),
                   mLearnIndex.load(std::memory_order_relaxed));
    int group = -1;
    int index = 0;
    if (!map.Lookup(controller, group, index))
        return;
    if (mSynth != nullptr)
        mSynth->setPartValue(part, group, index, static_cast<float>(value) / 127.0f);
}

// ---- Voices ----

int CMIDI::PartOfVoice(int v) const
{
    if (v < 0 || v >= kEngineVoices)
        return -1;
    const int p = mEngine->Data.VoicePart[v];
    return ValidPart(p) ? p : -1;
}

void CMIDI::StartVoice(int v, int key, int velocity, bool legato, int32_t /*auxiliary*/,
                       uint8_t /*option*/)
{
    const int p = PartOfVoice(v);
    if (p < 0)
        return;
    CEngineData& d = mEngine->Data;
    key &= 0x7F;
    VoiceRecord& voice = d.Voices[v];
    const EngineWord* row = d.ValueRow[p];

    if (row[kParamPhase].f != 0.0f && !legato) {
        for (auto& copy : d.OscillatorBank[v].Phase)
            for (float& phase : copy)
                phase = 0.0f;
        voice.Env[0].Value = 0.0f;
        voice.FrameIndex = 0;
        voice.PlayPosition = 0.0f;
    }

    voice.Key = key;
    voice.KeyHeld = 1;
    voice.NewNote = 1;
    voice.Legato = legato ? 1 : 0;
    voice.NotePitch =
        mTuning.IsLoaded() ? mTuning.GetPitch(key) : static_cast<float>(key - 69) * kSemitone;

    voice.Velocity = static_cast<float>(velocity / 127.0);
    voice.OneMinusVelocity = 1.0f - voice.Velocity;
    voice.BipolarVelocity = 2.0f * voice.Velocity - 1.0f;

    mEngine->DisplayVoice = v;
    d.TargetRow[p][kParamModWheel].f =
        static_cast<float>(mModWheel.load(std::memory_order_relaxed)) / 127.0f + 1e-7f;

    voice.Aftertouch = static_cast<float>(mChannelPressure / 127.0);
    voice.OneMinusAftertouch = 1.0f - voice.Aftertouch;
    voice.BipolarAftertouch = 2.0f * voice.Aftertouch - 1.0f;

    float track = static_cast<float>(key - 69) / 48.0f;
    track = track < -1.0f ? -1.0f : (track > 1.0f ? 1.0f : track);
    voice.KeyTrack = track;
    voice.MinusKeyTrack = -track;

    // LFO restarts by sync mode: "MIDI" and "Key" restart, "Voice" takes a random phase.
    int32_t sync[2];
    for (int l = 0; l < 2; ++l) {
        sync[l] = row[kParamLFO1Sync + kLfoParamStride * l].i;
        if (sync[l] == 1 || sync[l] == 3)
            voice.LfoPhase[l] = 1 << 24;
        else if (sync[l] == 2)
            voice.LfoPhase[l] = mRandom.Next() * 256;
    }
    // "Part" and "MIDI R" voices share one running phase: that of the highest other sounding
    // voice of the part.
    int shared = -1;
    for (int s = kEngineVoices - 1; s >= 0 && shared < 0; --s)
        if (s != v && d.VoicePart[s] == p && d.VoiceState[s] < kVoiceFree)
            shared = s;
    if (shared >= 0)
        for (int l = 0; l < 2; ++l)
            if (sync[l] == 0 || sync[l] == 4)
                voice.LfoPhase[l] = d.Voices[shared].LfoPhase[l];

    if (!legato) {
        voice.LfoFade[0] = voice.LfoFade[1] = 0.0f;
        voice.PlayPosition = 0.0f;
        mEngine->PartialLfos[v].Randomize(row[kParamPartialFreq].f, row[kParamPartialFreqVar].f,
                                          row[kParamPartialPhaseVar].f,
                                          mEngine->TLParameter.MsPerBlock());
        if (row[kParamUnisono].i > 1)
            for (int c = 0; c < kEngineUnison; ++c)
                voice.DetuneFactor[c] = kDetune[c];
    }
    if (row[kParamPlayMode].i == 0)
        voice.PlayPosition = 0.0f; // one shot: from the start, for legato starts as well

    for (int k = 0; k < 4; ++k) {
        const int32_t trigger = row[kParamEG1Trigger + kEnvelopeParamStride * k].i;
        if (trigger == 1)
            voice.Env[k].Value = 0.0f; // "Key reset"
        if (trigger >= 3 || (trigger == 2 && legato))
            continue; // "Key single" keeps running through legato starts
        voice.EnvStage[k].Stage = kEnvDelay;
        voice.EnvStage[k].Target = 1.2f;
        voice.EnvStage[k].DelayCounter = row[kParamEG1Delay + kEnvelopeParamStride * k].i;
        voice.HoldCounter[k] = 30;
    }

    d.VoiceState[v] = 0;
    mEngine->PartActive[p] = 1;
    d.SmoothingCoefficient() = 1.0f;
}

void CMIDI::EnterRelease(int v)
{
    CEngineData& d = mEngine->Data;
    VoiceRecord& voice = d.Voices[v];
    const int p = d.VoicePart[v];
    for (int k = 0; k < 4; ++k) {
        if (d.ValueRow[p][kParamEG1Trigger + kEnvelopeParamStride * k].i < 3) {
            voice.EnvStage[k].Stage = kEnvRelease;
            voice.EnvStage[k].Target = 1e-7f;
        }
    }
}

void CMIDI::ReleaseVoice(int v)
{
    const int p = PartOfVoice(v);
    if (p < 0)
        return;
    CEngineData& d = mEngine->Data;
    VoiceRecord& voice = d.Voices[v];
    voice.KeyHeld = 0;
    if (mKeyboard->GetSustain(p) != 0)
        return; // sounds on until the pedal is released
    if (voice.EnvStage[2].Stage == kEnvForcedRelease)
        return;
    EnterRelease(v);
}

void CMIDI::ReleaseSustainedVoices(int part)
{
    CEngineData& d = mEngine->Data;
    for (int v = 0; v < kEngineVoices; ++v)
        if (d.VoicePart[v] == part && d.Voices[v].KeyHeld == 0 &&
            d.Voices[v].EnvStage[2].Stage != kEnvForcedRelease)
            EnterRelease(v);
}

void CMIDI::AllNotesOff()
{
    mAllNotesOffRequest.store(true, std::memory_order_release);
}

void CMIDI::DoAllNotesOff()
{
    mKeyboard->Reset();
    for (int channel = 0; channel < 16; ++channel)
        ForgetNoteStarts(channel);
    CEngineData& d = mEngine->Data;
    // The pedal is up after the reset; the engine's pedal word follows, so that the released
    // voices are freed once they have faded.
    for (int p = 0; p < kEngineParts; ++p)
        d.PartStates[p].SustainPedal = 0;
    for (int v = 0; v < kEngineVoices; ++v)
        if (d.VoicePart[v] >= 0)
            ReleaseVoice(v);
}

void CMIDI::ResetPart(int part)
{
    // The LFO phases of the next notes are drawn anew from the first seed: a program plays the
    // same after any number of program changes.
    mRandom.Seed(CRandom::kDefaultSeed);
    // The allocation starts again at the first voice, as in a new instance: a voice's partial
    // LFOs and its noise schedule follow its index.
    mLastVoice = -1;
    CEngineData& d = mEngine->Data;
    for (int v = 0; v < kEngineVoices; ++v) {
        if (part != -1 && d.VoicePart[v] != part)
            continue;
        ReleaseVoice(v);
        VoiceRecord& voice = d.Voices[v];
        for (int k = 0; k < 4; ++k) {
            voice.EnvStage[k].Stage = kEnvForcedRelease;
            voice.EnvStage[k].Target = 1e-7f;
            voice.Env[k].Value = 1e-7f;
        }
        d.VoiceState[v] = kVoiceFree;
    }
}

bool CMIDI::FindMonoKey(int part, int& key, int& velocity) const
{
    if (part < 0 || part >= kEngineParts || !IsMono(part) ||
        mEngine->Data.ValueRow[part][kParamArpeggio].i != 0)
        return false;
    if (mEngine->Data.ValueRow[part][kParamPriority].i == kPriorityLow) {
        for (int k = 0; k < 128; ++k)
            if (mKeyboard->IsHeld(part, k)) {
                key = k;
                velocity = mKeyboard->GetVelocity(part, k);
                return true;
            }
        return false;
    }
    for (int k = 127; k >= 0; --k)
        if (mKeyboard->IsHeld(part, k)) {
            key = k;
            velocity = mKeyboard->GetVelocity(part, k);
            return true;
        }
    return false;
}

// ---- Tempo and clock ----

void CMIDI::SetTempo(float x)
{
    if (!(x > 10.0f && x < 1000.0f))
        return;
    SetEngineTempo(x);
}

void CMIDI::SetEngineTempo(float x)
{
    mEngine->SamplesPerTick = x;
    if (x == 0.0f)
        return;
    mEngine->TempoLfoFactor = static_cast<float>(16777216.0 * kEngineBlockSize / x);
    mEngine->TempoRatio =
        static_cast<float>(120.0 / (static_cast<double>(SampleRate(mEngine)) * 60.0 / (x * 96.0)));
}

void CMIDI::OnClock(int32_t t)
{
    if (!mExternalSync.load(std::memory_order_relaxed))
        return;
    const double rate = SampleRate(mEngine);
    if (mClockCount > 0) {
        // 24 clocks per quarter note: interval x rate / 4000 is one 96-per-quarter tick in samples.
        const uint32_t interval = static_cast<uint32_t>(t - mLastClockTime);
        const uint32_t product = interval * static_cast<uint32_t>(rate);
        mClockIntervalSum += static_cast<float>(static_cast<double>(product) / 4000.0);
        if (mClockCount % 16 == 0) {
            const float mean = mClockIntervalSum * 0.0625f;
            if (std::fabs(mean - mEngine->SamplesPerTick) > 5.0f) {
                mEngine->SamplesPerTick = mean;
                const double bpm = rate * 60.0 / (static_cast<double>(mean) * 96.0);
                if (mSynth != nullptr && mSynth->GetArpeggiator() != nullptr)
                    mSynth->GetArpeggiator()->SetTempo(static_cast<float>(bpm));
                mEngine->TempoRatio = static_cast<float>(120.0 / bpm);
            }
            mClockIntervalSum = 0.0f;
            if (mEngine->SamplesPerTick != 0.0f)
                mEngine->TempoLfoFactor =
                    static_cast<float>(16777216.0 * kEngineBlockSize / mEngine->SamplesPerTick);
        }
    }
    ++mClockCount;
    mLastClockTime = t;
}

void CMIDI::OnStart()
{
    if (!mExternalSync.load(std::memory_order_relaxed))
        return;
    mClockCount = 0;
    mClockIntervalSum = 0.0f;
}

// ---- Editor ----

uint8_t CMIDI::GetActivity()
{
    const int32_t c = mEngine->Data.MixValues[0][kMixChannel].i;
    if (c < 0 || c > 15)
        return 0;
    const uint8_t a = mActivity[c].load(std::memory_order_relaxed);
    const int32_t hold = mActivityHold.load(std::memory_order_relaxed);
    if (hold > 0)
        mActivityHold.store(hold - 1, std::memory_order_relaxed);
    else
        mActivity[c].store(0, std::memory_order_relaxed);
    return a;
}

void CMIDI::SetModWheel(int /*part*/, int value)
{
    mModWheel.store(value, std::memory_order_relaxed);
}
