// The VST 2.4 instrument object: construction, host calls and program changes.
#include "plugin/VSTSynth.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "common/sys/DlgFile.h"
#include "common/sys/GlobalData.h"
#include "common/sys/OSystem.h"
#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "platform/MessageSink.h"
#include "platform/Random.h"
#include "plugin/VSTEditor.h"
#include "tables/ParameterTable.h"

namespace {
constexpr VstInt32 FourCC(char a, char b, char c, char d)
{
    return (static_cast<VstInt32>(a) << 24) | (static_cast<VstInt32>(b) << 16) |
           (static_cast<VstInt32>(c) << 8) | static_cast<VstInt32>(d);
}

constexpr VstInt32 kUniqueId = FourCC('O', 'T', 'S', 'R');
constexpr int kPartParamCountStored = kParamCount;

// The states of the engine claim (see CVSTSynth::EngineClaim).
constexpr uint8_t kEngineFree = 0;
constexpr uint8_t kEngineClaimed = 1;
constexpr uint8_t kEngineRendering = 2;

void CopyHostText(char* dst, const char* src, std::size_t maxLen)
{
    VstCopyText(dst, src, maxLen);
}

// A part parameter's latest value as one word: the count of writes it ends above the value's
// bits (see CVSTSynth::mLatestValue). Threads that render write it too: it must never lock.
static_assert(std::atomic<uint64_t>::is_always_lock_free);
uint64_t LatestValueWord(uint32_t writes, float value)
{
    return (static_cast<uint64_t>(writes) << 32) | std::bit_cast<uint32_t>(value);
}
uint32_t LatestValueWrites(uint64_t word)
{
    return static_cast<uint32_t>(word >> 32);
}
float LatestValueFloat(uint64_t word)
{
    return std::bit_cast<float>(static_cast<uint32_t>(word));
}
} // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new (std::nothrow) CVSTSynth(audioMaster);
}

CVSTSynth::CVSTSynth(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams)
{
    // The settings are read when the first instance is built and written when the last one goes.
    GlobalData().AttachInstance();
    std::memset(mFifo, 0, sizeof(mFifo));
    std::memset(mCarry, 0, sizeof(mCarry));

    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(kUniqueId);
        programsAreChunks(true);

        char vendor[65] = {};
        char product[65] = {};
        getHostVendorString(vendor);
        getHostProductString(product); // read and not used
        vendor[64] = 0;
        if (std::strcmp(vendor, "Emagic") == 0)
            mHostKind = kHostEmagic;
        else if (std::strcmp(vendor, "Steinberg") == 0)
            mHostKind = kHostSteinberg;
        else
            mHostKind = kHostOther;
        mHostVersion = static_cast<int32_t>(CallHost(audioMasterVersion));

        mMuted.store(1);
        mRenderRunning.store(0);
        mCarryCount = 0;

        mEditorHost = new CVSTEditor(this);
        mParameters.SetEngine(&mEngine);
        mParameters.SetProgramBank(&mPrograms);
        mEngine.Init();
        mMidi = new CMIDI(&mEngine, this);
        mArpeggiator = new CArpeggiator(this);
        mShownTempo.store(mArpeggiator->GetTempo());
        // The pool is shared by the process: only the first instance scans the preset folder.
        PresetPool().ScanOnce();
        mPresetBrowser.Attach(&PresetPool(), &mPrograms, this);
        mPresetBrowser.rebuildPresetList(std::string());
        mAnalysisBrowser.SetSynth(this);
        // Started by the host's open; the audio thread wakes it through this pointer, which
        // never changes once built.
        CProgramChangeWorker::IServer& server = *this;
        mProgramWorker =
            std::make_unique<CProgramChangeWorker>(mEditorHost->GetProgramMessages(), server);
    }

    // Every record a chunk or a file brings is held to the parameters' stored ranges.
    mPrograms.SetValueLimits(&mParameters);

    BuildParameterTable();
    const int32_t descriptors = ParameterTableCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < descriptors; ++i) {
        const CIParameter& d = ParameterTable[i];
        if (d.kind == kParamKindSynth && d.group == kParamGroupPart &&
            d.displayType == kDisplaySwitch && d.index >= 0 && d.index < kNumParams)
            mHostSwitch[d.index] = 1;
    }

    mHeldFrame[0] = mHeldFrame[1] = 0.0f;
    mMuted.store(1);
    mFadeGain = 1.0f;
    mEngine.Reset(-1);
    if (mMidi != nullptr)
        mMidi->AllNotesOff();
}

CVSTSynth::~CVSTSynth()
{
    // A host that never closed the instance: the worker ends before anything it serves goes.
    if (mProgramWorker)
        mProgramWorker->Stop();
    // The editor goes first, while everything it may touch on closing still exists; the base
    // then has no editor left to delete.
    if (mEditorHost != nullptr && getEditor() == mEditorHost)
        setEditor(nullptr);
    delete mEditorHost;
    mEditorHost = nullptr;
    delete mMidi;
    mMidi = nullptr;
    delete mArpeggiator;
    mArpeggiator = nullptr;
    GlobalData().DetachInstance();
}

// ---- Muting ----

void CVSTSynth::Mute()
{
    // The thread that renders: no other render call can be running, the next block sees the flag.
    if (RendersOnThisThread()) {
        mMuted.store(1, std::memory_order_seq_cst);
        return;
    }
    // Still muted since a mute that waited: no render call has run the engine since (a program
    // change applied right after the mute that let a render call end).
    if (mMuteSettled.load(std::memory_order_seq_cst) && mMuted.load(std::memory_order_seq_cst) != 0)
        return;
    mMuted.store(1, std::memory_order_seq_cst);
    // A render call that tested the flag before it was set may still be running the engine; the
    // caller is about to reset voices or replace data, so wait until it has left.
    const uint32_t seen = mRenderSequence.load(std::memory_order_seq_cst);
    if ((seen & 1u) != 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (mRenderSequence.load(std::memory_order_seq_cst) == seen &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (mRenderSequence.load(std::memory_order_seq_cst) == seen)
            return; // a render call still runs: the next mute waits again
    }
    mMuteSettled.store(true, std::memory_order_seq_cst);
}

void CVSTSynth::Unmute()
{
    // Values written meanwhile without waiting belong to the program that plays from now on;
    // the render converts them with its next block.
    TakeAudioWrites();
    mValuesReplaced.fetch_add(1, std::memory_order_acq_rel);
    RefreshPendingValues();
    // A change made while the host has the plug-in switched off leaves it muted: the host relies
    // on that (it sets the sample rate then), and nothing may sound before it switches it on.
    if (mSwitchedOff.load(std::memory_order_seq_cst) == 0) {
        mMuteSettled.store(false, std::memory_order_seq_cst);
        mMuted.store(0, std::memory_order_seq_cst);
    }
}

// ---- State ----

void CVSTSynth::open()
{
    // The descriptor table is shared by every instance and built by the first open in the
    // process; the menus belong to this instance.
    BuildParameterTable();
    mParameters.GetMenuResource().BuildMenus();
    mParameters.PrepareTables();
    if (mEditorHost != nullptr)
        loadFactoryBank();
    // Opening closes any program bracket.
    mInProgramBracket.store(0);
    mBracketProgramPending = 0;
    setProgram(0);
    mProgramChanged[0] = 1;
    // Program changes received over MIDI are applied from the host's idle calls where a host
    // sends them, and otherwise by the worker; hosts such as Ardour never send idle calls.
    needIdle();
    if (mProgramWorker)
        mProgramWorker->Start();
}

void CVSTSynth::close()
{
    // Called inside the user-interface section; the worker never waits to enter it, so it ends
    // and is joined here.
    if (mProgramWorker)
        mProgramWorker->Stop();
}

VstIntPtr CVSTSynth::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    switch (opcode) {
    // Hosts send these on their audio thread (the events before every process call; start and
    // stop of processing, bypass and the tail size around it in some hosts). The audio thread
    // never waits for the section, and none of them touches what a program change writes.
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetBypass:
    case effGetTailSize: return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    default: break;
    }
    const SectionScope scope(*this);
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

CVSTSynth::SectionScope::SectionScope(CVSTSynth& synth)
    : mSynth(synth), mOutermost(synth.mSection.Enter())
{
    if (mOutermost)
        mSynth.TakeAudioWrites();
}

CVSTSynth::SectionScope::~SectionScope()
{
    // Parameter writes left in the mailbox while this thread was inside reach the program before
    // the section is free again.
    if (mOutermost)
        mSynth.TakeAudioWrites();
    mSynth.mSection.Leave();
}

VstInt32 CVSTSynth::fxIdle()
{
    ServeProgramMessage();
    return 1;
}

bool CVSTSynth::ServeProgramMessage()
{
    // The host's idle call, the editor's idle tick and the worker serve the ring, each inside the
    // user-interface section; a call that arrives while one is applying a program (on the same
    // thread) does nothing. One program is applied a call (the last of the changes queued for a
    // part), so a burst of program changes cannot stall the user-interface thread. Inside the
    // host's program bracket nothing is applied: the host is choosing a program, and a change
    // applied there would replace its choice.
    const SectionScope scope(*this);
    if (mEditorHost == nullptr || mServingPrograms != 0 || mInProgramBracket.load() != 0)
        return false;
    mServingPrograms = 1;
    CProgMsgQueue& ring = mEditorHost->GetProgramMessages();
    int32_t part = 0;
    int32_t program = 0;
    const bool popped = ring.Pop(part, program);
    if (popped) {
        // Muted first: a render call running now plays its other blocks muted to its end, and the
        // changes of the part that come due in them are queued behind this one meanwhile.
        Mute();
        // Changes of the part queued behind this one came due before it was applied: only the
        // last is applied, and the notes held behind all of them play with its program.
        uint32_t taken = 1;
        while (ring.PopOfPart(part, program))
            ++taken;
        if (part == 0 && program >= 0 && program < kNumPrograms)
            setPartProgram(part, program);
        else
            Unmute();
        // The notes held behind the change play from the next block, with its program.
        mProgramChangesTaken.fetch_add(taken, std::memory_order_release);
    }
    mServingPrograms = 0;
    return popped;
}

void CVSTSynth::DropMidiProgramChanges()
{
    // The point the MIDI handler drops changes before is set first: a change it took from its
    // rings between the two would otherwise land in the emptied ring below and be applied after
    // the host's or the user's choice.
    if (mMidi != nullptr)
        mMidi->DropProgramChangesReceived();
    DropProgramMessages();
}

void CVSTSynth::DropProgramMessages()
{
    if (mEditorHost == nullptr)
        return;
    int32_t part = 0;
    int32_t program = 0;
    while (mEditorHost->GetProgramMessages().Pop(part, program))
        mProgramChangesTaken.fetch_add(1, std::memory_order_release);
}

CProgramChangeWorker::EServe CVSTSynth::ServeProgramFromWorker()
{
    using EServe = CProgramChangeWorker::EServe;
    // The worker never waits to enter: a host call inside now ends soon, and the worker tries
    // again shortly.
    bool outermost = false;
    if (!mSection.TryEnter(outermost))
        return EServe::Busy;
    if (outermost)
        TakeAudioWrites();
    EServe served = EServe::LeftToOthers;
    // Every change as soon as it arrives, the editor open or not: a host may stop ticking an
    // open editor (its window thread busy), and the notes behind the change must not wait for
    // it. Inside the host's program bracket the bracket's end decides.
    if (mEditorHost != nullptr && mInProgramBracket.load() == 0)
        served = ServeProgramMessage() ? EServe::Applied : EServe::LeftToOthers;
    if (outermost)
        TakeAudioWrites();
    mSection.Leave();
    return served;
}

void CVSTSynth::suspend()
{
    const SectionScope scope(*this);
    mSwitchedOff.store(1, std::memory_order_seq_cst);
    Mute();
    mEngine.Reset(-1);
    if (mMidi != nullptr)
        mMidi->AllNotesOff();
}

void CVSTSynth::resume()
{
    const SectionScope scope(*this);
    AudioEffectX::resume();
    // What the stream did before it was switched off (its calls then render nothing, and an
    // export may follow) says nothing of its pace now.
    mPaceRestart.store(1, std::memory_order_release);
    mSwitchedOff.store(0, std::memory_order_seq_cst);
    Unmute();
}

void CVSTSynth::setSampleRate(float rate)
{
    // A rate that is not a positive, finite number of a sensible size would make the integer
    // process rate undefined: keep the current one.
    if (!(rate >= 1.0f && rate <= 1.0e7f))
        return;
    AudioEffectX::setSampleRate(rate);
    const int processRate = static_cast<int>(rate);
    if (mArpeggiator != nullptr) {
        const float tempo = mArpeggiator->GetTempo();
        mParameters.SetSampleRate(processRate);
        mArpeggiator->SetTempo(tempo);
    } else {
        mParameters.SetSampleRate(processRate);
    }
}

float CVSTSynth::getSampleRate()
{
    // This instance's rate: several instances in one process may run at different rates.
    return static_cast<float>(mEngine.TLParameter.SampleRate());
}

void CVSTSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    renderBlock(inputs, outputs, sampleFrames);
}

void CVSTSynth::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames,
                                 VstInt32 /*extra*/)
{
    renderBlock(inputs, outputs, sampleFrames);
}

void CVSTSynth::setBlockSize(VstInt32 size)
{
    AudioEffectX::setBlockSize(size);
    if (size > 0)
        mAnnouncedBlockSize.store(size, std::memory_order_relaxed);
}

int32_t CVSTSynth::ClampDeltaFrames(int32_t delta, int32_t announced)
{
    // An event far beyond the block would hold up every later event in the ring (note-offs and
    // all-notes-off too), so notes would hang. The coming block's length is not known when the
    // events arrive: a delta past the largest block the host announced (16,384 frames when it
    // announced none, and no more than kMaxDeltaBlock however large the announcement) is taken
    // as that block's last frame, a negative one as its first.
    const int32_t limit = announced > 0 ? std::min(announced, kMaxDeltaBlock) : kDefaultDeltaBlock;
    if (delta < 0)
        return 0;
    return delta >= limit ? limit - 1 : delta;
}

VstInt32 CVSTSynth::processEvents(VstEvents* events)
{
    if (events == nullptr || mMidi == nullptr)
        return 1;
    CMIDIQueue& queue = mMidi->GetQueue();
    const int32_t block = mEngine.Data.BlockCounter;
    const int32_t announced = mAnnouncedBlockSize.load(std::memory_order_relaxed);
    // The record declares two entries but the host allocates numEvents of them: read the list
    // through a pointer to its first entry, never through the declared array.
    VstEvent* const* list = &events->events[0];
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const int32_t message =
            static_cast<int32_t>(static_cast<uint8_t>(midi->midiData[0]) |
                                 (static_cast<uint8_t>(midi->midiData[1]) << 8) |
                                 (static_cast<uint8_t>(midi->midiData[2]) << 16));
        queue.Push(block, message, ClampDeltaFrames(midi->deltaFrames, announced), -1, 0, 0);
    }
    return 1;
}

// ---- Parameters ----

void CVSTSynth::setParameter(VstInt32 index, float value)
{
    if (index < 0 || index >= kPartParamCountStored)
        return;
    // A parameter stored unscaled takes its host value over its whole stored range.
    const float normalized = mParameters.PartNormalizedFromHost(index, value);
    if (mSection.IsHeldByThisThread()) {
        // The editor, or a host answering one of our callbacks: the section is this thread's.
        WriteValue(ValueKind::Part, index, normalized);
    } else {
        // Automation, on whatever thread the host plays it: never waits for a program change.
        WritePartWithoutWaiting(index, normalized);
    }
    mHostReport.Known(index, getParameter(index));
    if (mSettingProgram.load(std::memory_order_relaxed) == 0 &&
        mInProgramBracket.load(std::memory_order_relaxed) == 0 && mEditorHost != nullptr)
        mEditorHost->parameterChanged(-1, 0, 0);
}

float CVSTSynth::getParameter(VstInt32 index)
{
    if (index < 0 || index >= kPartParamCountStored)
        return 0.0f;
    float stored = 0.0f;
    if (mSection.IsHeldByThisThread()) {
        const float* block = mPrograms.GetParams(mPrograms.GetCurrentPart());
        if (block == nullptr)
            return 0.0f;
        stored = block[index];
    } else {
        stored = ReadPartWithoutWaiting(index);
    }
    // A switch is on from half a stored step up, as the engine rounds it.
    if (index < kNumParams && mHostSwitch[index] != 0)
        return stored >= 0.5f ? 1.0f : 0.0f;
    return stored / mParameters.PartHostRange(index);
}

void CVSTSynth::TellHost(int index, float value)
{
    if (index < 0 || index >= kNumParams)
        return;
    beginEdit(index);
    CallHost(audioMasterAutomate, index, 0, nullptr, value);
    endEdit(index);
    mHostReport.Known(index, value);
}

void CVSTSynth::SetParameterTold(int index, float value)
{
    setParameter(index, value);
    TellHost(index, getParameter(index));
}

void CVSTSynth::getParameterName(VstInt32 index, char* text)
{
    // The host index is taken modulo 1024; indexes without a descriptor (264..1023) answer "n/a".
    // The host's buffer is only promised kVstMaxParamStrLen characters: longer names are cut.
    CopyHostText(text, mParameters.GetParameterName(kParamTypePart, index & 1023),
                 kVstMaxParamStrLen);
}

void CVSTSynth::getParameterDisplay(VstInt32 index, char* text)
{
    // The host form: menu-linked parameters as plain numbers.
    const int part = mPrograms.GetCurrentPart();
    CopyHostText(text,
                 mParameters.GetParameterDisplay(mPrograms.GetParams(part), part, index, false),
                 kVstMaxParamStrLen);
}

void CVSTSynth::getParameterLabel(VstInt32 /*index*/, char* /*label*/)
{
    // Nothing is written into the host's buffer.
}

void CVSTSynth::setPartValue(int part, int skip, int index, float value)
{
    if (skip != 0 || part != 0 || index < 0 || index >= kPartParamCountStored)
        return;
    // A MIDI controller's change is not the editor's: the host is not told of it here.
    if (mSection.IsHeldByThisThread())
        WriteValue(ValueKind::Part, index, value);
    else
        WritePartWithoutWaiting(index, value);
    mHostReport.Known(index, getParameter(index));
    if (mEditorHost != nullptr)
        mEditorHost->parameterChanged(-1, 0, 0);
}

CVSTSynth::EngineClaim::EngineClaim(CVSTSynth& synth, bool wanted) : mSynth(synth)
{
    uint8_t expected = kEngineFree;
    mHeld = wanted && synth.mEngineClaim.load(std::memory_order_acquire) == kEngineFree &&
            synth.mEngineClaim.compare_exchange_strong(expected, kEngineClaimed,
                                                       std::memory_order_acq_rel);
}

CVSTSynth::EngineClaim::~EngineClaim()
{
    if (mHeld)
        mSynth.mEngineClaim.store(kEngineFree, std::memory_order_release);
}

bool CVSTSynth::BeginEngineRendering()
{
    if (mEngineClaim.load(std::memory_order_acquire) == kEngineRendering)
        return true;
    uint8_t expected = kEngineFree;
    return mEngineClaim.compare_exchange_strong(expected, kEngineRendering,
                                                std::memory_order_acq_rel);
}

void CVSTSynth::WritePartWithoutWaiting(int index, float value)
{
    // The value as the program stores it, worked out without touching the program.
    float stored = 0.0f;
    if (!mParameters.StoredPartValue(value, 0, index, stored))
        return;
    // Inside the engine blocks of this thread's own render call the engine is this thread's
    // (MIDI controllers, pitch bend, the arpeggiator).
    const bool inBlock = RendersOnThisThread() && mInAudioBlock;
    // The latest value from here on, for the render, for readers and for the program, whichever
    // other write of the parameter overlaps this one.
    PublishPartValue(index, stored);
    bool converted = false;
    if (mSection.TryEnterLight()) {
        // Nobody else has the programs: they take this value and every one that waited.
        TakeAudioWrites();
        float* block = mPrograms.GetParams(mPrograms.GetCurrentPart());
        AdoptLatestValue(block, index);
        // Muted (switched off), no block runs and the section keeps every program change out;
        // before the first render the claim keeps a starting render call off the engine.
        const bool muted = !inBlock && IsMuted();
        const EngineClaim claim(*this, !inBlock && !muted);
        converted = inBlock || muted || claim.Held();
        if (converted)
            mParameters.ConvertPartValue(block, 0, index, false);
        mSection.LeaveLight();
    } else {
        // Another thread has the programs (a host call, a program change, another parameter
        // call): it takes the value when it leaves them, or the next parameter call does. A
        // conversion inside this thread's blocks works on its own copy of the program.
        mAudioWritesWaiting.store(1, std::memory_order_seq_cst);
        if (inBlock) {
            for (int k = 0; k < kStoredPartParams; ++k)
                mConvertValues[k] = LatestPartValue(k);
            mParameters.ConvertPartValue(mConvertValues, 0, index, false);
            converted = true;
        }
    }
    if (!converted) {
        // Converted by the render at the start of its next engine block.
        mPendingChanged[index].store(1, std::memory_order_release);
        mAnyPending.store(1, std::memory_order_release);
    }
}

float CVSTSynth::ReadPartWithoutWaiting(int index)
{
    if (!mSection.TryEnterLight())
        return LatestPartValue(index);
    // What waits in the mailbox is newer than the program: it lands first, so a read right
    // after a write answers the value written.
    TakeAudioWrites();
    float* block = mPrograms.GetParams(mPrograms.GetCurrentPart());
    float stored = 0.0f;
    if (block != nullptr) {
        AdoptLatestValue(block, index);
        stored = block[index];
    }
    mSection.LeaveLight();
    return stored;
}

void CVSTSynth::PublishPartValue(int index, float stored)
{
    // Lock-free: a writer that overlaps another only tries once more.
    uint64_t latest = mLatestValue[index].load(std::memory_order_relaxed);
    while (!mLatestValue[index].compare_exchange_weak(
        latest, LatestValueWord(LatestValueWrites(latest) + 1, stored), std::memory_order_seq_cst,
        std::memory_order_relaxed)) { }
}

float CVSTSynth::LatestPartValue(int index) const
{
    return LatestValueFloat(mLatestValue[index].load(std::memory_order_seq_cst));
}

bool CVSTSynth::AdoptLatestValue(float* block, int index)
{
    const uint64_t latest = mLatestValue[index].load(std::memory_order_seq_cst);
    if (block == nullptr || LatestValueWrites(latest) == mProgramWrites[index])
        return false;
    block[index] = LatestValueFloat(latest);
    mProgramWrites[index] = LatestValueWrites(latest);
    return true;
}

void CVSTSynth::TakeAudioWrites()
{
    if (mAudioWritesWaiting.exchange(0, std::memory_order_seq_cst) == 0)
        return;
    float* block = mPrograms.GetParams(mPrograms.GetCurrentPart());
    if (block == nullptr)
        return;
    bool taken = false;
    for (int k = 0; k < kStoredPartParams; ++k) {
        if (!AdoptLatestValue(block, k))
            continue;
        // Converted again by the next block: the engine may hold another value since (a
        // program change applied meanwhile); converting one value twice changes nothing.
        mPendingChanged[k].store(1, std::memory_order_release);
        taken = true;
    }
    if (taken)
        mAnyPending.store(1, std::memory_order_release);
}

bool CVSTSynth::WriteValue(ValueKind kind, int index, float value)
{
    // Inside the section: converted at once where no block can run (muted, or before the first
    // render call), else by the next block.
    const bool muted = IsMuted();
    const EngineClaim claim(*this, !muted);
    const bool convertNow = muted || claim.Held();
    switch (kind) {
    case ValueKind::Part: {
        const int part = mPrograms.GetCurrentPart();
        float* block = mPrograms.GetParams(part);
        float stored = 0.0f;
        if (index < 0 || index >= kStoredPartParams || block == nullptr ||
            !mParameters.StoredPartValue(value, part, index, stored))
            return false;
        // Writes that waited in the mailbox were made before this one: they land first, and
        // none replaces this value when the section is left.
        PublishPartValue(index, stored);
        TakeAudioWrites();
        AdoptLatestValue(block, index);
        if (convertNow) {
            mParameters.ConvertPartValue(block, part, index, false);
            return true;
        }
        mPendingChanged[index].store(1, std::memory_order_release);
        break;
    }
    case ValueKind::Mix: {
        const uint32_t type = static_cast<uint32_t>(index) & 1023u;
        const int part = index >> 10;
        float scaled = 0.0f;
        if (index < 0 || !mParameters.StoreMixValue(type, part, value, scaled))
            return false;
        if (convertNow) {
            // A write converted here supersedes one still waiting for the audio thread.
            mPendingMixChanged[type].store(0, std::memory_order_relaxed);
            mParameters.ConvertMixValue(type, part, scaled);
            return true;
        }
        mPendingMix[type].store(scaled, std::memory_order_relaxed);
        mPendingMixChanged[type].store(1, std::memory_order_release);
        break;
    }
    case ValueKind::Tempo: {
        if (index != 0)
            return false;
        if (convertNow) {
            mPendingTempoChanged.store(0, std::memory_order_relaxed);
            ApplyTempo(value);
            if (mArpeggiator != nullptr)
                mShownTempo.store(mArpeggiator->GetTempo(), std::memory_order_release);
            return true;
        }
        mPendingTempo.store(value, std::memory_order_relaxed);
        mPendingTempoChanged.store(1, std::memory_order_release);
        // The arpeggiator takes only a positive tempo: the editor shows what it will hold.
        if (value > 0.0f)
            mShownTempo.store(value, std::memory_order_release);
        break;
    }
    case ValueKind::Global: {
        float scaled = 0.0f;
        if (index < 0 || !mParameters.StoreGlobalValue(static_cast<uint32_t>(index), value, scaled))
            return false;
        if (convertNow) {
            mPendingGlobalChanged[index].store(0, std::memory_order_relaxed);
            mParameters.ConvertGlobalValue(static_cast<uint32_t>(index), scaled);
            return true;
        }
        mPendingGlobal[index].store(scaled, std::memory_order_relaxed);
        mPendingGlobalChanged[index].store(1, std::memory_order_release);
        break;
    }
    }
    mAnyPending.store(1, std::memory_order_release);
    return true;
}

void CVSTSynth::TakePendingValues()
{
    if (mAnyPending.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    // The conversions read neighbouring values (sync modes, delay modes): they work on the audio
    // thread's own copy of the program, never on the block another thread writes.
    for (int k = 0; k < kStoredPartParams; ++k)
        mConvertValues[k] = LatestPartValue(k);
    const int part = mPrograms.GetCurrentPart();
    for (int k = 0; k < kStoredPartParams; ++k) {
        if (mPendingChanged[k].exchange(0, std::memory_order_acq_rel) == 0)
            continue;
        mConvertValues[k] = LatestPartValue(k);
        mParameters.ConvertPartValue(mConvertValues, part, k, false);
    }
    // Mix and global conversions take the scaled value they were handed, never the bank.
    for (int t = 0; t < CPIBase::kMixParams; ++t)
        if (mPendingMixChanged[t].exchange(0, std::memory_order_acq_rel) != 0)
            mParameters.ConvertMixValue(static_cast<uint32_t>(t), 0,
                                        mPendingMix[t].load(std::memory_order_relaxed));
    for (int g = 0; g < CPIBase::kGlobalParams; ++g)
        if (mPendingGlobalChanged[g].exchange(0, std::memory_order_acq_rel) != 0)
            mParameters.ConvertGlobalValue(static_cast<uint32_t>(g),
                                           mPendingGlobal[g].load(std::memory_order_relaxed));
    if (mPendingTempoChanged.exchange(0, std::memory_order_acq_rel) != 0)
        ApplyTempo(mPendingTempo.load(std::memory_order_relaxed));
}

void CVSTSynth::ApplyTempo(float bpm)
{
    if (mArpeggiator != nullptr)
        mArpeggiator->SetTempo(bpm);
    // A tempo of 0 or less has no tick length: the MIDI handler's clock keeps its own.
    if (mMidi != nullptr && bpm > 0.0f)
        mMidi->SetTempo(getSampleRate() * 60.0f / (bpm * 96.0f));
}

void CVSTSynth::PublishTempo()
{
    if (mArpeggiator != nullptr && mPendingTempoChanged.load(std::memory_order_acquire) == 0)
        mShownTempo.store(mArpeggiator->GetTempo(), std::memory_order_release);
}

void CVSTSynth::SetTempo(float bpm)
{
    WriteValue(ValueKind::Tempo, 0, bpm);
}

void CVSTSynth::ReapplyMixValues()
{
    // The bank's mix values replace the writes that still wait for the audio thread. Inside a
    // program change the plug-in is muted and they convert at once; on the roads that give the
    // change up (a part other than 0, a block that did not leave) a block may be running, and
    // they wait for it like any other write. The voice count mutes for its own conversion.
    for (int t = 0; t < CPIBase::kMixParams; ++t)
        WriteMixValue(t, mParameters.GetMixNormalized(static_cast<uint32_t>(t), 0));
}

void CVSTSynth::RefreshPendingValues()
{
    float* block = mPrograms.GetParams(mPrograms.GetCurrentPart());
    if (block == nullptr)
        return;
    for (int k = 0; k < kStoredPartParams; ++k) {
        for (;;) {
            uint64_t latest = mLatestValue[k].load(std::memory_order_seq_cst);
            if (LatestValueWrites(latest) != mProgramWrites[k]) {
                // Written meanwhile: the value lands on the program that plays from now on.
                block[k] = LatestValueFloat(latest);
                mProgramWrites[k] = LatestValueWrites(latest);
                mPendingChanged[k].store(1, std::memory_order_release);
            }
            if (std::bit_cast<uint32_t>(block[k]) == static_cast<uint32_t>(latest))
                break;
            // The program's own value (a program applied, a file loaded) becomes the latest,
            // unless a write lands first: then that one is taken as above.
            const uint32_t writes = LatestValueWrites(latest) + 1;
            if (mLatestValue[k].compare_exchange_strong(latest, LatestValueWord(writes, block[k]),
                                                        std::memory_order_seq_cst)) {
                mProgramWrites[k] = writes;
                break;
            }
        }
    }
    // The audio thread takes the whole program into its view at its next block.
    mAnyPending.store(1, std::memory_order_release);
}

// ---- Programs ----

void CVSTSynth::VoiceCountCheck(int part)
{
    const float* block = mPrograms.GetParams(part);
    // Stored values may be any float: the conversions to integers saturate.
    const int v = CPIBase::TruncSaturate(block[kParamVoices]);
    const int current =
        CPIBase::TruncSaturate(mParameters.GetMixNormalized(kMixVoices, part) * 128.0f);
    if (v != current) {
        // The voice count's write resets the engine itself before it allocates the voices.
        if (!mParameters.MixValuesResetEngine())
            mEngine.Reset(-1);
        mParameters.SetMixParameter(kMixVoices, part, static_cast<float>(v) / 128.0f);
        if (mMidi != nullptr)
            mMidi->AllNotesOff();
    }
}

void CVSTSynth::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    const SectionScope scope(*this);
    const int part = mPrograms.GetCurrentPart();
    if (mInProgramBracket.load() == 0) {
        // The host's program change applies the program as a chunk does (every value at once,
        // no glide from the old program), so a program sounds the same however it was chosen
        // or restored. MIDI program changes received before it never apply after it.
        mSettingProgram.store(1);
        setPartProgram(part, program, false, EEarlierMidiChanges::Drop);
        mSettingProgram.store(0);
        return;
    }
    // Inside the host's bracket (begin, set, end: how Ardour and others choose a program) only the
    // number changes and the part's voices stop; endSetProgram applies the program in full.
    Mute();
    // A block still running after the bounded waits: the program change is given up whole.
    if (!mEngine.BeginDataSetChange(part)) {
        mEngine.EndDataSetChange(part);
        Unmute();
        return;
    }
    TakeAudioWrites();
    curProgram = program;
    mPrograms.SetCurrentProgram(program);
    if (mMidi != nullptr)
        mMidi->ResetPart(part);
    mEngine.Reset(part);
    mParameters.SetMixParameter(kMixProgram, part, static_cast<float>(program));
    mBracketProgramPending = 1;
    mEngine.EndDataSetChange(part);
    Unmute();
}

void CVSTSynth::setPartProgram(int part, int program, bool withBankMix, EEarlierMidiChanges earlier)
{
    // A program change, whoever applies it, runs inside the section.
    const SectionScope scope(*this);
    // Program numbers come from chunks, MIDI and stored mix values: only 0..127 select one.
    if (part != 0 || program < 0 || program >= kNumPrograms) {
        if (withBankMix)
            ReapplyMixValues();
        return;
    }
    Mute();
    // Dropped only now: the events held behind a dropped change play from the first block after
    // the mute, with the new program.
    if (earlier == EEarlierMidiChanges::Drop)
        DropMidiProgramChanges();
    // A block still running after the bounded waits: the program change is given up whole.
    if (!mEngine.BeginDataSetChange(part)) {
        mEngine.EndDataSetChange(part);
        Unmute();
        if (withBankMix)
            ReapplyMixValues();
        return;
    }
    // Values the audio thread wrote until the mute belong to the program that played; those it
    // writes from now on wait for the new program.
    TakeAudioWrites();
    curProgram = program;
    mHostReport.ProgramLoaded();

    mPrograms.SetPartProgram(part, program);
    if (mMidi != nullptr)
        mMidi->ResetPart(part);
    // The bank's mix values reset the engine after the program's values: every voice, line and
    // generator comes out as this reset leaves it, and nothing in between reads what it clears
    // (the program's values only write voice state, and a changed voice count resets all voices
    // first), so a reset here as well would only be done twice.
    const bool mixResets = withBankMix && mParameters.MixValuesResetEngine();
    if (!mixResets)
        mEngine.Reset(part);
    applyProgram(part);
    if (part == mPrograms.GetCurrentPart() && mEditorHost != nullptr)
        mEditorHost->refresh();
    mParameters.SetMixParameter(kMixProgram, part, static_cast<float>(program));
    if (withBankMix)
        ReapplyMixValues();

    mEngine.EndDataSetChange(part);
    Unmute();
}

void CVSTSynth::applyProgram(int part)
{
    if (part != 0)
        return;
    // The random arpeggio starts its draws anew, as the engine's generators do at the reset.
    if (mArpeggiator != nullptr)
        mArpeggiator->SeedRandom(CRandom::kDefaultSeed);
    float* block = mPrograms.GetParams(part);
    for (int i = 0; i < kPartParamCountStored; ++i)
        mParameters.SetPartParameter(block, mParameters.GetPartNormalized(block, part, i), part, i,
                                     true);
    mParameters.ReloadSample(part);
    VoiceCountCheck(part);
}

void CVSTSynth::setProgramName(char* name)
{
    if (name == nullptr)
        return;
    const int program = mPrograms.GetCurrentProgram();
    mPrograms.SetProgramName(program, name);
    if (mEditorHost != nullptr && mEditorHost->isOpen())
        mPrograms.UpdateProgramMenu(mParameters.GetMenuResource(), program);
}

void CVSTSynth::getProgramName(char* name)
{
    char text[64] = {};
    mPrograms.CopyProgramName(mPrograms.GetCurrentProgram(), text);
    CopyHostText(name, text, kVstMaxProgNameLen);
}

bool CVSTSynth::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    char name[64] = {};
    mPrograms.CopyProgramName(index, name);
    CopyHostText(text, name, kVstMaxProgNameLen);
    return true;
}

bool CVSTSynth::beginSetProgram()
{
    mInProgramBracket.store(1);
    return false;
}

bool CVSTSynth::endSetProgram()
{
    const SectionScope scope(*this);
    mInProgramBracket.store(0);
    if (mBracketProgramPending != 0) {
        // The program chosen inside the bracket, with whatever values the host wrote after it:
        // those are stored in the program by now and are applied with it. MIDI program changes
        // still waiting were received before the host's choice or while it was made (applied or
        // still held behind one another in the MIDI stream): the host's choice stands, and they
        // are dropped rather than applied over it, once muted, so that the events they held back
        // play from the first block after the mute, with the chosen program.
        mBracketProgramPending = 0;
        const int part = mPrograms.GetCurrentPart();
        Mute();
        DropMidiProgramChanges();
        mEngine.BeginDataSetChange(part);
        mSettingProgram.store(1);
        applyProgram(part);
        mSettingProgram.store(0);
        mEngine.EndDataSetChange(part);
        Unmute();
    } else if (mProgramWorker && mEditorHost != nullptr &&
               !mEditorHost->GetProgramMessages().IsEmpty()) {
        // The changes that waited for the bracket to end are the worker's again.
        mProgramWorker->Wake();
    }
    if (mEditorHost != nullptr)
        mEditorHost->refresh();
    return false;
}

VstInt32 CVSTSynth::getChunk(void** data, bool isPreset)
{
    if (data == nullptr)
        return 0;
    return isPreset ? mPrograms.GetProgramChunk(data) : mPrograms.GetBankChunk(data);
}

VstInt32 CVSTSynth::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    // The host always hears back the size it gave; a chunk shorter than its header and its
    // version's records is refused and changes nothing. A chunk the host restores is its
    // choice: MIDI program changes received before it never apply after it.
    if (byteSize > 0)
        ApplyChunk(data, static_cast<size_t>(byteSize), isPreset, EEarlierMidiChanges::Drop);
    return byteSize;
}

bool CVSTSynth::ApplyChunk(const void* data, size_t size, bool isPreset,
                           EEarlierMidiChanges earlier)
{
    if (data == nullptr)
        return false;
    const SectionScope scope(*this);
    const int part = mPrograms.GetCurrentPart();
    if (isPreset) {
        if (!mPrograms.SetProgramChunk(data, size))
            return false;
        setPartProgram(part, curProgram, false, earlier);
        mProgramChanged[0] = 1;
    } else {
        if (!mPrograms.SetBankChunk(data, size))
            return false;
        setPartProgram(part, curProgram, true, earlier);
        mProgramChanged[0] = 1;
    }
    updateDisplay();
    return true;
}

bool CVSTSynth::loadFactoryBank()
{
    COSystem system;
    size_t read = 0;
    // The factory bank's header is not checked: it is our own file.
    if (ReadChunkFile(system.MakePath("FactoryBank.fxb"), EChunkFileKind::Bank, false, mFileChunk,
                      read) &&
        ApplyChunk(mFileChunk, read, false)) {
        mPrograms.SetBankName("FactoryBank");
        return true;
    }
    // Without a usable factory bank the bank stays as built and the program that mix value 15 names is
    // applied.
    const int part = 0;
    setPartProgram(part, CPIBase::TruncSaturate(mParameters.GetMixNormalized(kMixProgram, part)));
    ReapplyMixValues();
    setProgram(CPIBase::TruncSaturate(
        mParameters.GetMixNormalized(kMixProgram, mPrograms.GetCurrentPart())));
    return false;
}

bool CVSTSynth::ChunkFileCommand(bool bank, bool save)
{
    CDlgFile dialog;
    std::string path;
    if (!(bank ? dialog.ChooseBank(save, path) : dialog.ChoosePreset(save, path)))
        return false;
    if (save) {
        std::string failure;
        if (bank ? mPrograms.SaveBank(path.c_str(), &failure)
                 : mPrograms.SaveProgram(path.c_str(), &failure))
            return true;
        platform::ShowMessage(
            std::string(bank ? "The bank was not saved. " : "The program was not saved. ") +
                failure + ". A file of that name is left as it was.",
            bank ? "Save bank" : "Save preset", platform::MessageIcon::Error);
        return false;
    }
    // A file the user loads is the user's choice, as a chunk the host restores is the host's:
    // MIDI program changes received before it never apply after it.
    size_t read = 0;
    const EChunkFileKind kind = bank ? EChunkFileKind::Bank : EChunkFileKind::Program;
    if (!ReadChunkFile(path.c_str(), kind, true, mFileChunk, read) ||
        !ApplyChunk(mFileChunk, read, !bank, EEarlierMidiChanges::Drop))
        return false;
    if (bank)
        mPrograms.SetBankName(dialog.GetBankTitle().c_str());
    return true;
}

bool CVSTSynth::storeCurrentSound()
{
    void* chunk = nullptr;
    mPrograms.GetProgramChunk(&chunk);
    char name[CVSTProgram::kNameSize] = {};
    mPrograms.GetCurrentName(name);
    // A file that could not be written is said, and nothing of it reached the pool; the list is
    // rebuilt either way so it never shows rows of entries a rescan replaced.
    std::string failure;
    const bool stored =
        PresetPool().storeUserPreset(name, static_cast<const uint8_t*>(chunk), &failure);
    mPresetBrowser.rebuildPresetList(name);
    if (!stored)
        platform::ShowMessage(std::string("The sound was not saved as a preset. ") + failure +
                                  ". The preset file there before is unchanged.",
                              "Save sound", platform::MessageIcon::Error);
    return stored;
}

bool CVSTSynth::loadAnalysisFile(const char* name)
{
    CResynator* dataSet = mParameters.GetResynator(0);
    if (dataSet == nullptr || name == nullptr)
        return false;
    const SectionScope scope(*this);
    Mute();
    if (!mEngine.BeginDataSetChange(0)) {
        mEngine.EndDataSetChange(0);
        Unmute();
        return false;
    }
    const bool loaded = LoadSpectrumFile(*dataSet, name);
    if (loaded) {
        // Sample key and fine tune written from the file replace what waited in the mailbox.
        TakeAudioWrites();
        mPrograms.SetSourceName(0, dataSet->GetName());
        float* block = mPrograms.GetParams(0);
        block[kParamSampleKey] = static_cast<float>(dataSet->GetRootKey() + 60);
        block[kParamSampleFine] = static_cast<float>(dataSet->GetFineTune() + 50);
        dataSet->UpdatePartialBases();
    }
    mEngine.EndDataSetChange(0);
    Unmute();
    return loaded;
}

bool CVSTSynth::isArpeggiatorActive(int part)
{
    return mArpeggiator != nullptr && mArpeggiator->IsActive(part);
}

bool CVSTSynth::PostProgramChange(int part, int program)
{
    if (mEditorHost == nullptr)
        return false;
    // A full ring keeps the part's newest change in the place of the one before: that one is
    // never applied, so only a new entry counts as posted.
    const CProgMsgQueue::EPush pushed = mEditorHost->GetProgramMessages().Push(part, program);
    if (pushed == CProgMsgQueue::EPush::Refused)
        return false;
    if (pushed == CProgMsgQueue::EPush::Queued)
        mProgramChangesPosted.fetch_add(1, std::memory_order_release);
    if (mProgramWorker)
        mProgramWorker->Wake();
    return true;
}

bool CVSTSynth::ProgramChangePending()
{
    return mProgramChangesPosted.load(std::memory_order_relaxed) !=
           mProgramChangesTaken.load(std::memory_order_acquire);
}

VstInt32 CVSTSynth::getMidiProgramName(VstInt32 /*channel*/, MidiProgramName* record)
{
    if (record == nullptr)
        return 0;
    const VstInt32 i = record->thisProgramIndex;
    if (i >= 0 && i < kNumPrograms)
        DescribeMidiProgram(i, *record);
    return kNumPrograms;
}

VstInt32 CVSTSynth::getCurrentMidiProgram(VstInt32 channel, MidiProgramName* record)
{
    // Only part 0 exists; other channels have no program.
    if (channel != 0 || record == nullptr)
        return -1;
    const int program = mPrograms.GetCurrentProgram();
    DescribeMidiProgram(program, *record);
    return program;
}

void CVSTSynth::DescribeMidiProgram(int program, MidiProgramName& record)
{
    char name[64] = {};
    mPrograms.CopyProgramName(program, name);
    CopyHostText(record.name, name, kVstMaxNameLen - 1);
    record.midiProgram = static_cast<char>(program);
    record.midiBankMsb = 0;
    record.midiBankLsb = 0;
    record.parentCategoryIndex = -1;
    record.flags = 0;
}

bool CVSTSynth::hasMidiProgramsChanged(VstInt32 channel)
{
    if (channel != 0)
        return false;
    const bool changed = mProgramChanged[0] != 0;
    mProgramChanged[0] = 0;
    return changed;
}

// ---- Properties ----

bool CVSTSynth::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= 2 || properties == nullptr)
        return false;
    char label[kVstMaxLabelLen] = {};
    label[0] = 0;
    std::memcpy(label, "TESSARAN ", 9);
    label[9] = static_cast<char>('0' + (index / 2 + 1));
    label[10] = 0;
    CopyHostText(properties->label, label, kVstMaxLabelLen - 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool CVSTSynth::getEffectName(char* name)
{
    CopyHostText(name, "TESSARAN", kVstMaxEffectNameLen - 1);
    return true;
}

bool CVSTSynth::getVendorString(char* text)
{
    CopyHostText(text, "Ombrel", kVstMaxVendorStrLen - 1);
    return true;
}

bool CVSTSynth::getProductString(char* text)
{
    CopyHostText(text, "Ombrel TESSARAN", kVstMaxProductStrLen - 1);
    return true;
}

VstInt32 CVSTSynth::getVendorVersion()
{
    return 1;
}

VstInt32 CVSTSynth::canDo(char* text)
{
    if (text == nullptr)
        return -1;
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
        return 1;
    return -1;
}

void CVSTSynth::SetPerfCounter(const IPerformanceCounter* counter)
{
    mPerfMeter.SetCounter(counter);
}
