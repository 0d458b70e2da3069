// A small VST 2.4 host for tests, benchmarks and the demo: loads a Linux plug-in library, answers
// its callback (version, vendor and product, time information, automation, display updates),
// records every callback, sends it time-stamped MIDI events and renders blocks of any size.
//
// Single-threaded: every call, including the render, comes from the thread that owns the host.
// Process() does not allocate: the event array, the call log and the time record are sized when
// the host is built, so allocation-counting tests may wrap it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vst/VstInterface.h"

// One callback from the plug-in, as it arrived.
struct HostCallRecord
{
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool duringProcess = false; // made from inside processReplacing
    bool withEffect = false;    // the plug-in passed an effect record (not during entry)
    char text[40] = {};         // the text of a canDo question, cut to 39 characters
};

// One MIDI message at an absolute frame of the rendered stream.
struct HostMidiEvent
{
    int64_t frame = 0;
    uint8_t data[3] = {};
    uint32_t sequence = 0; // keeps the scheduling order among events of one frame
};

// What the host knows about the block it is about to render; handed to the time script.
struct HostBlockInfo
{
    int64_t blockIndex = 0;
    int64_t samplePos = 0;
    VstInt32 frames = 0;
    double sampleRate = 44100.0;
};

class CVstHost
{
public:
    // Fills time for one block; answering false makes the host answer "no time information".
    using TimeScript = std::function<bool(const HostBlockInfo& block, VstTimeInfo& time)>;

    static constexpr int kMaxEventsPerBlock = 4096;
    // The call log keeps at most this many records; later calls are counted as dropped.
    static constexpr size_t kCallLogCapacity = 1u << 18;
    // Free records the log holds before each process call while it is below its capacity.
    static constexpr size_t kCallLogHeadroom = 1u << 12;

    CVstHost();
    ~CVstHost(); // closes the plug-in and unloads the library

    CVstHost(const CVstHost&) = delete;
    CVstHost& operator=(const CVstHost&) = delete;

    // ---- What the host answers (set before Load to affect the plug-in's constructor) ----
    void SetVendorString(const std::string& text) { mVendor = text; }
    void SetProductString(const std::string& text) { mProduct = text; }
    void SetVendorVersion(VstInt32 version) { mVendorVersion = version; }
    // The answer to the version query; 0 plays an old host, which the plug-in may refuse.
    void SetVstVersion(VstInt32 version) { mVstVersion = version; }
    void SetSampleRate(double rate) { mSampleRate = rate; }
    void SetBlockSize(VstInt32 frames) { mBlockSize = frames; }

    // ---- Loading ----
    // dlopen, then VSTPluginMain (else main). False with a message in error when the file does
    // not load, has no entry, or the entry gives no valid effect record.
    bool Load(const std::string& path, std::string& error);
    // The same with an entry function of this program instead of a library, so tests can drive
    // a plug-in object built in-process through exactly the calls a loaded one gets.
    using EntryProc = AEffect* (*)(audioMasterCallback audioMaster);
    bool LoadEntry(EntryProc entry, std::string& error);
    bool IsLoaded() const { return mEffect != nullptr; }
    AEffect* Effect() { return mEffect; }

    // ---- Life cycle ----
    // effOpen, then sample rate and block size.
    void Open();
    void Resume();  // effMainsChanged 1
    void Suspend(); // effMainsChanged 0
    // effMainsChanged 0 when resumed, then effClose; the effect record is gone afterwards.
    void Close();
    bool IsResumed() const { return mResumed; }

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    // ---- Questions ----
    std::string EffectName();
    std::string VendorString();
    std::string ProductString();
    VstInt32 VendorVersion();
    VstIntPtr CanDo(const std::string& text);
    // Output pin properties; false when the plug-in refuses the index.
    bool OutputProperties(VstInt32 index, VstPinProperties& properties);

    // ---- Parameters ----
    VstInt32 NumParams() const { return mEffect ? mEffect->numParams : 0; }
    float GetParameter(VstInt32 index);
    void SetParameter(VstInt32 index, float value);
    std::string ParameterName(VstInt32 index);
    std::string ParameterLabel(VstInt32 index);
    std::string ParameterDisplay(VstInt32 index);

    // ---- Programs and chunks ----
    VstInt32 NumPrograms() const { return mEffect ? mEffect->numPrograms : 0; }
    void SetProgram(VstInt32 program);
    VstInt32 GetProgram();
    std::string ProgramName();
    // The name of program index without selecting it; false when the plug-in refuses.
    bool ProgramNameIndexed(VstInt32 index, std::string& name);
    // A copy of the plug-in's bank (preset false) or program (preset true) chunk; empty when the
    // plug-in gives none.
    std::vector<uint8_t> GetChunk(bool preset);
    VstIntPtr SetChunk(const std::vector<uint8_t>& data, bool preset);

    // ---- Events ----
    // Schedules a MIDI message at an absolute frame of the rendered stream. An event whose frame
    // has already been rendered goes out at the start of the next block.
    void ScheduleMidi(int64_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    // Schedules a message at the start of the next block.
    void SendMidiNow(uint8_t status, uint8_t data1, uint8_t data2)
    {
        ScheduleMidi(mPosition, status, data1, data2);
    }
    size_t PendingEvents() const { return mSchedule.size() - mNextEvent; }
    // Send the events call before every process call even when no event is due (default on,
    // as real hosts do).
    void SetAlwaysSendEvents(bool always) { mAlwaysSendEvents = always; }
    int64_t DroppedEvents() const { return mDroppedEvents; }

    // ---- Time ----
    // Without time information the host answers the time query with null.
    void SetTimeInfoEnabled(bool enabled) { mTimeEnabled = enabled; }
    void SetTempo(double bpm) { mTempo = bpm; }
    void SetPlaying(bool playing) { mPlaying = playing; }
    // The built-in transport stops at this frame (the first block starting there or later is
    // not playing, and says the transport changed); below 0: never.
    void SetStopFrame(int64_t frame) { mStopFrame = frame; }
    // Replaces the built-in time (tempo, position from the sample count, 4/4, playing flag,
    // transport-changed on the first block and on a play-state change). Null restores it.
    void SetTimeScript(TimeScript script) { mTimeScript = std::move(script); }
    // The record the host answers with (valid after the block's time was prepared).
    const VstTimeInfo& CurrentTimeInfo() const { return mTime; }

    // ---- Rendering ----
    // One host block: prepares time, sends the due events, calls processReplacing with
    // numOutputs arrays of at least `frames` floats (extra outputs beyond two may be null:
    // the host then supplies scratch arrays up to its block size). Inputs are silent.
    void Process(float* const* outputs, VstInt32 frames);
    // Renders `frames` frames in blocks cycling through blockSizes into left and right (the
    // first two outputs; a mono plug-in is copied to both).
    void Render(int64_t frames, const std::vector<VstInt32>& blockSizes, std::vector<float>& left,
                std::vector<float>& right);
    int64_t Position() const { return mPosition; }
    // Called by Render after each block (the editor's idle while rendering); null for none.
    void SetBlockHook(std::function<void()> hook) { mBlockHook = std::move(hook); }
    // Render sends no effIdle even when the plug-in asked for idle calls, as Ardour does (it
    // answers audioMasterNeedIdle and never calls effIdle).
    void SetIdleWithheld(bool withheld) { mIdleWithheld = withheld; }
    // Render starts each block no earlier than the time of its first frame after the render
    // began, as an audio interface paces a host's audio thread; a slower plug-in is not waited
    // for. Off, blocks follow each other as fast as the plug-in renders them. The host says which
    // (audioMasterGetCurrentProcessLevel: real time or offline) when asked during a render call.
    void SetRealTime(bool realTime) { mRealTime = realTime; }

    // ---- Call log ----
    const std::vector<HostCallRecord>& Calls() const { return mCalls; }
    void ClearCalls() { mCalls.clear(); }
    int CountCalls(VstInt32 opcode) const;
    size_t DroppedCalls() const { return mDroppedCalls; }

private:
    static VstIntPtr HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);
    VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt);
    void PrepareTime(VstInt32 frames);
    // Doubles the call log's storage, up to kCallLogCapacity records (never inside a process
    // call, where the plug-in may count the allocations it sees).
    void GrowCallLog();
    void EnsureScratch(VstInt32 frames);
    std::string TextQuery(VstInt32 opcode, VstInt32 index);
    bool CallEntry(EntryProc entry, std::string& error);

    void* mLibrary = nullptr;
    AEffect* mEffect = nullptr;
    bool mOpened = false;
    bool mResumed = false;
    bool mInProcess = false;
    bool mWantsIdle = false; // the plug-in asked for effIdle calls
    bool mIdleWithheld = false;
    bool mRealTime = false;

    std::string mVendor = "TESSARAN";
    std::string mProduct = "vsthost";
    VstInt32 mVendorVersion = 1;
    VstInt32 mVstVersion = kVstVersion;
    double mSampleRate = 44100.0;
    VstInt32 mBlockSize = 512;

    bool mTimeEnabled = true;
    bool mTimeValid = false;
    double mTempo = 120.0;
    bool mPlaying = false;
    bool mLastPlaying = false;
    int64_t mStopFrame = -1;
    int64_t mBlockIndex = 0;
    TimeScript mTimeScript;
    std::function<void()> mBlockHook;
    VstTimeInfo mTime{};

    int64_t mPosition = 0;
    std::vector<HostMidiEvent> mSchedule; // sorted by frame, then sequence
    size_t mNextEvent = 0;
    uint32_t mSequence = 0;
    bool mAlwaysSendEvents = true;
    int64_t mDroppedEvents = 0;
    std::vector<VstMidiEvent> mMidiEvents;
    std::vector<char> mEventsBlock; // a VstEvents record with kMaxEventsPerBlock pointers

    std::vector<float> mScratch; // silent inputs and unused outputs
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;

    std::vector<HostCallRecord> mCalls;
    size_t mDroppedCalls = 0;
};
