// The VST 2.4 host: library loading, the host callback with its call log, events, time and the
// block loop.
#include "host/VstHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

namespace {

// The host whose plug-in is being built: during the entry call the plug-in has no effect record
// the host knows yet (the version query even comes with a null record).
thread_local CVstHost* t_loadingHost = nullptr;

// Hosts alive in this process; a record's user field is trusted only when it names one of them.
std::set<const CVstHost*>& LiveHosts()
{
    static std::set<const CVstHost*> hosts;
    return hosts;
}

void CopyOut(void* ptr, const std::string& text, size_t capacity)
{
    if (!ptr) {
        return;
    }
    char* dst = static_cast<char*>(ptr);
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

// Reads a text the plug-in wrote into a host buffer, tolerating a missing terminator.
std::string FromBuffer(const char* buffer, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && buffer[n] != 0) {
        ++n;
    }
    return std::string(buffer, n);
}

// Host text buffers are larger than the interface's limits: plug-ins often write more than they
// should, and a generous buffer keeps that from corrupting the host.
constexpr size_t kTextBuffer = 512;

} // namespace

CVstHost::CVstHost()
{
    LiveHosts().insert(this);
    mMidiEvents.resize(kMaxEventsPerBlock);
    mEventsBlock.resize(sizeof(VstEvents) + sizeof(VstEvent*) * kMaxEventsPerBlock);
    // The log starts with a sixteenth of its capacity (the whole of it is 16 MB, which hosts that
    // log a few hundred calls, such as the tests' hundreds of short-lived ones, never use) and
    // grows outside the plug-in's process calls.
    mCalls.reserve(kCallLogCapacity / 16);
}

CVstHost::~CVstHost()
{
    Close();
    if (mLibrary) {
        dlclose(mLibrary);
        mLibrary = nullptr;
    }
    LiveHosts().erase(this);
}

VstIntPtr CVstHost::HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                 void* ptr, float opt)
{
    CVstHost* host = nullptr;
    if (effect && effect->user && LiveHosts().count(static_cast<const CVstHost*>(effect->user))) {
        host = static_cast<CVstHost*>(effect->user);
    } else {
        host = t_loadingHost;
    }
    if (!host) {
        // A call from a plug-in whose host is gone: answer like a host that knows nothing.
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
    return host->Answer(effect, opcode, index, value, ptr, opt);
}

void CVstHost::GrowCallLog()
{
    const size_t capacity = mCalls.capacity();
    if (capacity < kCallLogCapacity)
        mCalls.reserve(std::min(kCallLogCapacity, std::max<size_t>(capacity * 2, 1024)));
}

VstIntPtr CVstHost::Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                           void* ptr, float opt)
{
    if (mCalls.size() == mCalls.capacity() && !mInProcess)
        GrowCallLog();
    if (mCalls.size() < mCalls.capacity()) {
        HostCallRecord record;
        record.opcode = opcode;
        record.index = index;
        record.value = value;
        record.opt = opt;
        record.duringProcess = mInProcess;
        record.withEffect = effect != nullptr;
        if (opcode == audioMasterCanDo && ptr) {
            std::strncpy(record.text, static_cast<const char*>(ptr), sizeof(record.text) - 1);
        }
        mCalls.push_back(record);
    } else {
        ++mDroppedCalls;
    }

    switch (opcode) {
    case audioMasterAutomate: return 1;
    case audioMasterVersion: return mVstVersion;
    case audioMasterCurrentId: return 0;
    case audioMasterIdle: return 1;
    case audioMasterNeedIdle: mWantsIdle = true; return 1;
    case audioMasterWantMidi: return 1;
    case audioMasterGetTime:
        return mTimeEnabled && mTimeValid ? reinterpret_cast<VstIntPtr>(&mTime) : 0;
    case audioMasterProcessEvents: return 0; // the host takes no events from plug-ins
    case audioMasterIOChanged: return 1;
    case audioMasterSizeWindow: return 0; // no window to resize
    case audioMasterGetSampleRate: return static_cast<VstIntPtr>(mSampleRate);
    case audioMasterGetBlockSize: return mBlockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency: return 0;
    case audioMasterGetCurrentProcessLevel:
        // In a render call: real time when blocks are paced as an audio interface paces them,
        // otherwise an offline render (blocks as fast as the plug-in renders them).
        if (!mInProcess)
            return kVstProcessLevelUser;
        return mRealTime ? kVstProcessLevelRealtime : kVstProcessLevelOffline;
    case audioMasterGetAutomationState: return 1; // automation off
    case audioMasterGetVendorString: CopyOut(ptr, mVendor, kVstMaxVendorStrLen); return 1;
    case audioMasterGetProductString: CopyOut(ptr, mProduct, kVstMaxProductStrLen); return 1;
    case audioMasterGetVendorVersion: return mVendorVersion;
    case audioMasterCanDo: {
        if (!ptr) {
            return 0;
        }
        const char* text = static_cast<const char*>(ptr);
        for (const char* can :
             {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "supplyIdle"}) {
            if (std::strcmp(text, can) == 0) {
                return 1;
            }
        }
        return 0;
    }
    case audioMasterGetLanguage: return 1; // English
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: return 1;
    default: return 0;
    }
}

bool CVstHost::Load(const std::string& path, std::string& error)
{
    if (mLibrary || mEffect) {
        error = "a plug-in is already loaded";
        return false;
    }
    dlerror();
    int mode = RTLD_NOW | RTLD_LOCAL;
#if defined(__SANITIZE_ADDRESS__)
    // Under the leak checker a library must stay mapped until exit, or its leaks cannot be
    // attributed to it (and suppressed by its name).
    mode |= RTLD_NODELETE;
#endif
    mLibrary = dlopen(path.c_str(), mode);
    if (!mLibrary) {
        const char* why = dlerror();
        error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown error");
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(mLibrary, "VSTPluginMain"));
    if (!entry) {
        entry = reinterpret_cast<EntryProc>(dlsym(mLibrary, "main"));
    }
    if (!entry) {
        error = "'" + path + "' has no VST entry point (VSTPluginMain or main)";
        dlclose(mLibrary);
        mLibrary = nullptr;
        return false;
    }
    return CallEntry(entry, error);
}

bool CVstHost::LoadEntry(EntryProc entry, std::string& error)
{
    if (mLibrary || mEffect) {
        error = "a plug-in is already loaded";
        return false;
    }
    if (!entry) {
        error = "no entry function";
        return false;
    }
    return CallEntry(entry, error);
}

bool CVstHost::CallEntry(EntryProc entry, std::string& error)
{
    CVstHost* previous = t_loadingHost;
    t_loadingHost = this;
    AEffect* effect = entry(HostCallback);
    t_loadingHost = previous;
    if (!effect) {
        error = mVstVersion == 0 ? "the plug-in's entry returned no effect (the host answered the "
                                   "version query with 0)"
                                 : "the plug-in's entry returned no effect";
        return false;
    }
    if (effect->magic != kEffectMagic) {
        error = "the plug-in's entry returned a record without the VST magic";
        return false;
    }
    if (!effect->dispatcher || (!effect->processReplacing && !effect->process)) {
        error = "the plug-in's effect record lacks its dispatcher or process call";
        return false;
    }
    effect->user = this;
    mEffect = effect;
    return true;
}

VstIntPtr CVstHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    if (!mEffect) {
        return 0;
    }
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void CVstHost::Open()
{
    if (!mEffect || mOpened) {
        return;
    }
    Dispatch(effOpen);
    mOpened = true;
    Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(mSampleRate));
    Dispatch(effSetBlockSize, 0, mBlockSize);
    EnsureScratch(mBlockSize);
}

void CVstHost::Resume()
{
    if (mEffect && !mResumed) {
        Dispatch(effMainsChanged, 0, 1);
        mResumed = true;
    }
}

void CVstHost::Suspend()
{
    if (mEffect && mResumed) {
        Dispatch(effMainsChanged, 0, 0);
        mResumed = false;
    }
}

void CVstHost::Close()
{
    if (!mEffect) {
        return;
    }
    Suspend();
    Dispatch(effClose);
    mEffect = nullptr;
    mOpened = false;
    mWantsIdle = false;
}

std::string CVstHost::TextQuery(VstInt32 opcode, VstInt32 index)
{
    char buffer[kTextBuffer] = {};
    Dispatch(opcode, index, 0, buffer);
    return FromBuffer(buffer, sizeof(buffer));
}

std::string CVstHost::EffectName()
{
    return TextQuery(effGetEffectName, 0);
}

std::string CVstHost::VendorString()
{
    return TextQuery(effGetVendorString, 0);
}

std::string CVstHost::ProductString()
{
    return TextQuery(effGetProductString, 0);
}

VstInt32 CVstHost::VendorVersion()
{
    return static_cast<VstInt32>(Dispatch(effGetVendorVersion));
}

VstIntPtr CVstHost::CanDo(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return Dispatch(effCanDo, 0, 0, buffer.data());
}

bool CVstHost::OutputProperties(VstInt32 index, VstPinProperties& properties)
{
    properties = VstPinProperties{};
    return Dispatch(effGetOutputProperties, index, 0, &properties) != 0;
}

float CVstHost::GetParameter(VstInt32 index)
{
    return mEffect && mEffect->getParameter ? mEffect->getParameter(mEffect, index) : 0.0f;
}

void CVstHost::SetParameter(VstInt32 index, float value)
{
    if (mEffect && mEffect->setParameter) {
        mEffect->setParameter(mEffect, index, value);
    }
}

std::string CVstHost::ParameterName(VstInt32 index)
{
    return TextQuery(effGetParamName, index);
}

std::string CVstHost::ParameterLabel(VstInt32 index)
{
    return TextQuery(effGetParamLabel, index);
}

std::string CVstHost::ParameterDisplay(VstInt32 index)
{
    return TextQuery(effGetParamDisplay, index);
}

void CVstHost::SetProgram(VstInt32 program)
{
    Dispatch(effSetProgram, 0, program);
}

VstInt32 CVstHost::GetProgram()
{
    return static_cast<VstInt32>(Dispatch(effGetProgram));
}

std::string CVstHost::ProgramName()
{
    return TextQuery(effGetProgramName, 0);
}

bool CVstHost::ProgramNameIndexed(VstInt32 index, std::string& name)
{
    char buffer[kTextBuffer] = {};
    const bool given = Dispatch(effGetProgramNameIndexed, index, -1, buffer) != 0;
    name = given ? FromBuffer(buffer, sizeof(buffer)) : std::string();
    return given;
}

std::vector<uint8_t> CVstHost::GetChunk(bool preset)
{
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    if (size <= 0 || !data) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr CVstHost::SetChunk(const std::vector<uint8_t>& data, bool preset)
{
    // The plug-in gets its own copy followed by zero bytes that are not part of the chunk:
    // amsynth reads its text chunk with strlen, past the size it declared itself.
    std::vector<uint8_t> copy(data);
    copy.resize(data.size() + 16, 0);
    return Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(data.size()),
                    data.empty() ? nullptr : copy.data());
}

void CVstHost::ScheduleMidi(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    HostMidiEvent event;
    event.frame = std::max(frame, mPosition);
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    event.sequence = mSequence++;
    // Keep the pending part sorted by frame; among equal frames the scheduling order holds.
    auto first = mSchedule.begin() + static_cast<std::ptrdiff_t>(mNextEvent);
    auto at = std::upper_bound(
        first, mSchedule.end(), event,
        [](const HostMidiEvent& a, const HostMidiEvent& b) { return a.frame < b.frame; });
    mSchedule.insert(at, event);
}

int CVstHost::CountCalls(VstInt32 opcode) const
{
    return static_cast<int>(
        std::count_if(mCalls.begin(), mCalls.end(),
                      [opcode](const HostCallRecord& r) { return r.opcode == opcode; }));
}

void CVstHost::PrepareTime(VstInt32 frames)
{
    HostBlockInfo block;
    block.blockIndex = mBlockIndex;
    block.samplePos = mPosition;
    block.frames = frames;
    block.sampleRate = mSampleRate;

    VstTimeInfo time{};
    time.samplePos = static_cast<double>(mPosition);
    time.sampleRate = mSampleRate;
    if (mTimeScript) {
        mTimeValid = mTimeScript(block, time);
    } else {
        const double seconds = static_cast<double>(mPosition) / mSampleRate;
        time.tempo = mTempo;
        time.ppqPos = seconds * mTempo / 60.0;
        time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        const bool playing = mPlaying && (mStopFrame < 0 || mPosition < mStopFrame);
        if (playing) {
            time.flags |= kVstTransportPlaying;
        }
        if (mBlockIndex == 0 || playing != mLastPlaying) {
            time.flags |= kVstTransportChanged;
        }
        mLastPlaying = playing;
        mTimeValid = true;
    }
    mTime = time;
}

void CVstHost::EnsureScratch(VstInt32 frames)
{
    if (!mEffect) {
        return;
    }
    const size_t channels = static_cast<size_t>(std::max(0, mEffect->numInputs)) +
                            static_cast<size_t>(std::max(0, mEffect->numOutputs));
    const size_t need = channels * static_cast<size_t>(std::max(frames, mBlockSize));
    if (mScratch.size() < need) {
        mScratch.assign(need, 0.0f);
    }
    mInputPointers.resize(static_cast<size_t>(std::max(0, mEffect->numInputs)) + 1, nullptr);
    mOutputPointers.resize(static_cast<size_t>(std::max(2, mEffect->numOutputs)), nullptr);
}

void CVstHost::Process(float* const* outputs, VstInt32 frames)
{
    if (!mEffect || frames < 0) {
        return;
    }
    EnsureScratch(frames);
    const size_t capacity =
        mScratch.size() /
        std::max<size_t>(1, static_cast<size_t>(std::max(0, mEffect->numInputs)) +
                                static_cast<size_t>(std::max(0, mEffect->numOutputs)));
    // Silent inputs first, then scratch for outputs the caller did not supply.
    float* scratch = mScratch.data();
    const int inputs = std::max(0, mEffect->numInputs);
    for (int i = 0; i < inputs; ++i) {
        std::fill(scratch, scratch + frames, 0.0f);
        mInputPointers[static_cast<size_t>(i)] = scratch;
        scratch += capacity;
    }
    const int outs = std::max(0, mEffect->numOutputs);
    for (int o = 0; o < static_cast<int>(mOutputPointers.size()); ++o) {
        float* given = o < 2 ? outputs[o] : nullptr;
        if (!given && o < outs) {
            given = scratch;
            scratch += capacity;
        }
        mOutputPointers[static_cast<size_t>(o)] = given;
    }

    PrepareTime(frames);

    // Events due in this block, with their offsets into it.
    auto* events = reinterpret_cast<VstEvents*>(mEventsBlock.data());
    int count = 0;
    const int64_t end = mPosition + frames;
    while (mNextEvent < mSchedule.size() && (mSchedule[mNextEvent].frame < end || frames == 0)) {
        const HostMidiEvent& e = mSchedule[mNextEvent];
        if (frames == 0 && e.frame > mPosition) {
            break;
        }
        if (count < kMaxEventsPerBlock) {
            VstMidiEvent& midi = mMidiEvents[static_cast<size_t>(count)];
            midi = VstMidiEvent{};
            midi.type = kVstMidiType;
            midi.byteSize = sizeof(VstMidiEvent);
            midi.deltaFrames = static_cast<VstInt32>(std::max<int64_t>(0, e.frame - mPosition));
            midi.midiData[0] = static_cast<char>(e.data[0]);
            midi.midiData[1] = static_cast<char>(e.data[1]);
            midi.midiData[2] = static_cast<char>(e.data[2]);
            // The record declares two pointers and is allocated longer: write through a pointer
            // to the first entry, not past the declared array.
            (&events->events[0])[count] = reinterpret_cast<VstEvent*>(&midi);
            ++count;
        } else {
            ++mDroppedEvents;
        }
        ++mNextEvent;
    }
    if (mNextEvent == mSchedule.size() && mNextEvent > 0) {
        // Everything scheduled went out: start over without growing the array.
        mSchedule.clear();
        mNextEvent = 0;
    }
    events->numEvents = count;
    events->reserved = 0;

    // Room in the log for the calls of this block: a block that makes more than kCallLogHeadroom
    // calls while the log is still growing drops the rest.
    if (mCalls.capacity() - mCalls.size() < kCallLogHeadroom)
        GrowCallLog();
    mInProcess = true;
    if (count > 0 || mAlwaysSendEvents) {
        Dispatch(effProcessEvents, 0, 0, events);
    }
    float** in = mInputPointers.data();
    float** out = mOutputPointers.data();
    if (mEffect->processReplacing) {
        mEffect->processReplacing(mEffect, in, out, frames);
    } else {
        // An old plug-in that only accumulates: clear first, then let it add.
        for (int o = 0; o < outs; ++o) {
            std::fill(out[o], out[o] + frames, 0.0f);
        }
        mEffect->process(mEffect, in, out, frames);
    }
    mInProcess = false;

    mPosition = end;
    ++mBlockIndex;
}

void CVstHost::Render(int64_t frames, const std::vector<VstInt32>& blockSizes,
                      std::vector<float>& left, std::vector<float>& right)
{
    left.assign(static_cast<size_t>(std::max<int64_t>(0, frames)), 0.0f);
    right.assign(left.size(), 0.0f);
    if (!mEffect || frames <= 0) {
        return;
    }
    std::vector<VstInt32> sizes;
    for (VstInt32 s : blockSizes) {
        if (s > 0) {
            sizes.push_back(s);
        }
    }
    if (sizes.empty()) {
        sizes.push_back(mBlockSize > 0 ? mBlockSize : 512);
    }
    const VstInt32 largest = *std::max_element(sizes.begin(), sizes.end());
    EnsureScratch(largest);
    const bool mono = mEffect->numOutputs == 1;
    const auto started = std::chrono::steady_clock::now();
    int64_t done = 0;
    size_t next = 0;
    while (done < frames) {
        const VstInt32 n = static_cast<VstInt32>(std::min<int64_t>(sizes[next], frames - done));
        next = (next + 1) % sizes.size();
        if (mRealTime) {
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(double(done) / mSampleRate)));
        }
        float* outs[2] = {left.data() + done, mono ? nullptr : right.data() + done};
        Process(outs, n);
        // The user-interface side's turn between blocks: a plug-in that asked for idle calls
        // gets one, as a host's idle timer gives it.
        if (mWantsIdle && !mIdleWithheld) {
            Dispatch(effIdle);
        }
        if (mBlockHook) {
            mBlockHook();
        }
        if (mono) {
            std::copy(left.begin() + done, left.begin() + done + n, right.begin() + done);
        }
        done += n;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's built-in suppressions for programs that host foreign plug-ins: allocations
// made inside a plug-in library we did not write and never freed by it are that library's
// business (Debian's amsynth keeps 41 small objects from its parameter queries). Our own code
// and our plug-in are not listed, so their leaks are still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:amsynth_vst.so\n";
}
#endif
