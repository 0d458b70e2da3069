// The render loop: host blocks of any size served from whole engine blocks through a FIFO.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/Arpeggiator.h"
#include "engine/MIDI.h"
#include "platform/FloatMode.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"

namespace {
// The instance whose render call runs on this thread, null outside render calls.
thread_local const CVSTSynth* t_rendering = nullptr;

// PPQ position, tempo, bar start, time signature and the transport-playing bit.
constexpr VstInt32 kTimeFilter = 0x2E02;
// Below this the muted fade is inaudible; the held frame is dropped so the output becomes exact
// silence instead of settling at held x 1e-9 / 0.03.
constexpr float kFadeFloor = 1e-6f;

// Frames of an interleaved buffer into the two output channels.
void Deinterleave(const float* src, float* left, float* right, int frames)
{
    for (int f = 0; f < frames; ++f) {
        left[f] = src[2 * f];
        right[f] = src[2 * f + 1];
    }
}
} // namespace

void CVSTSynth::renderBlock(float** /*inputs*/, float** outputs, VstInt32 sampleFrames)
{
    uint8_t expected = 0;
    if (!mRenderRunning.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return; // a second render call while one runs writes and renders nothing
    // Hosts render one instance on several threads in turn: this thread renders it for now.
    const CVSTSynth* const renderingBefore = t_rendering;
    t_rendering = this;
    // Before the first render call a parameter conversion on another thread may hold the engine
    // for a moment: this call then renders silence rather than wait.
    mEngineHeldOff = !BeginEngineRendering();
    // Denormal numbers at the far end of decaying tails cost many cycles each: the block runs with
    // them flushed to zero, and the host's own mode is restored on return.
    const ScopedFlushDenormals flush;

    const bool measure = mHostKind == kHostSteinberg || mHostKind == kHostEmagic;
    if (measure)
        mPerfMeter.BeginBlock();

    // Switched off by the host (which then may set the sample rate), a render call only outputs
    // silence: it reads nothing that follows the rate.
    const bool switchedOff = mSwitchedOff.load(std::memory_order_seq_cst) != 0;
    mSwitchedOffCall = switchedOff;
    mTimeInfo = getTimeInfo(kTimeFilter);
    if (mTimeInfo != nullptr && !switchedOff)
        ApplyTimeInfo(mTimeInfo);
    // Asked of the host only while a MIDI program change holds events, once a call.
    mCallProcessLevel = kProcessLevelUnasked;

    // A block of 0 or fewer frames renders and writes nothing (its time information is applied
    // above). Outputs the host did not give are not written either.
    const bool renders =
        sampleFrames > 0 && outputs != nullptr && outputs[0] != nullptr && outputs[1] != nullptr;
    // Switched off, the call renders no audio of the stream (and the rate may be changing).
    const bool paced = renders && !switchedOff;
    if (mPaceRestart.exchange(0, std::memory_order_acq_rel) != 0)
        mPace.Restart();
    mPace.BeginCall(std::chrono::steady_clock::now(), paced ? sampleFrames : 0,
                    paced ? static_cast<double>(mEngine.TLParameter.SampleRate()) : 0.0);
    mCallBlocks = 0;
    if (renders) {
        // Blocks longer than the FIFO are served in pieces, each within its bound.
        float* left = outputs[0];
        float* right = outputs[1];
        int remaining = sampleFrames;
        while (remaining > 0) {
            const int n = remaining < kMaxRenderFrames ? remaining : kMaxRenderFrames;
            ServeHostBlock(left, right, n);
            left += n;
            right += n;
            remaining -= n;
        }
    }

    if (measure)
        mPerfMeter.EndBlock();
    // The host's tempo, the MIDI clock's or the editor's: the tempo field shows it.
    if (!switchedOff)
        PublishTempo();
    t_rendering = renderingBefore;
    mRenderRunning.store(0, std::memory_order_release);
}

bool CVSTSynth::RendersOnThisThread() const
{
    return t_rendering == this;
}

bool CVSTSynth::WaitForHeldProgramChange()
{
    // A MIDI program change holds the events behind it until the worker or an idle call has
    // applied it on another thread, which takes a few milliseconds (tens for the largest
    // programs); in real time the held events then play moved by the hold. A render faster than
    // real time (an offline export) would race seconds of audio past them meanwhile: such a
    // render waits here, between two engine blocks, until the change is applied (or the hold's
    // own limit ends it), so the events play at their own time. A render that keeps up with an
    // audio interface is never made late: it never waits when the host says it renders in real
    // time. Where the host says nothing, the stream's own pace decides: one that keeps running
    // faster than real time, further ahead of the wall clock than its settled lead and its least
    // lead of the last moments by more than any device period (see CStreamPace), waits, and no
    // longer than that lead, so it never falls behind its own pace; one paced by an audio
    // interface never waits, however many instances share its thread, however long the program
    // takes, and also when it came late once or after an export. After a pause in the calls or a
    // switch off and on the judgement starts anew: an export that follows waits from its first
    // moments, a paced stream still never does. Nothing is awaited that only this thread could
    // do: the worker serves every change, the editor open or not, and inside the host's program
    // bracket nothing is applied at all.
    if (mMidi == nullptr || !mMidi->HoldsForProgram())
        return false;
    if (mInProgramBracket.load() != 0 || !mProgramWorker || !mProgramWorker->IsServing())
        return false;
    if (mCallProcessLevel == kProcessLevelUnasked)
        mCallProcessLevel = getCurrentProcessLevel();
    if (mCallProcessLevel == kVstProcessLevelRealtime)
        return false;
    using Clock = std::chrono::steady_clock;
    Clock::time_point until = Clock::time_point::max();
    if (mCallProcessLevel != kVstProcessLevelOffline) {
        const Clock::time_point now = Clock::now();
        const double rendered = static_cast<double>(mCallBlocks) * kEngineBlockSize /
                                static_cast<double>(mEngine.TLParameter.SampleRate());
        const double lead = mPace.Lead(rendered, now);
        if (!(lead > mPace.PacedReach()))
            return false;
        // The hold ends by its own limit in any case.
        const double limit = std::chrono::duration<double>(CMIDI::kProgramHoldLimit).count();
        until = now + std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(std::min(lead, limit)));
    }
    mRenderWaits.fetch_add(1, std::memory_order_relaxed);
    // Between engine blocks: the change's mute need not wait for this call to end.
    mRenderSequence.fetch_add(1, std::memory_order_seq_cst);
    mProgramWorker->Wake();
    while (mMidi->HoldsForProgram() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    mRenderSequence.fetch_add(1, std::memory_order_seq_cst);
    return true;
}

void CVSTSynth::ApplyTimeInfo(const VstTimeInfo* info)
{
    if (mMidi != nullptr)
        mMidi->ClearNoHostTransport();
    if (mArpeggiator != nullptr) {
        mArpeggiator->SetHostPosition(info->ppqPos);
        mArpeggiator->SetTempo(static_cast<float>(info->tempo));
    }
    if (mMidi != nullptr) {
        // One clock tick (96 per quarter note) in samples: the rate x 60 in single precision,
        // the division in double. A tempo of 0 gives 0, which the handler ignores.
        const float numerator = static_cast<float>(mEngine.TLParameter.SampleRate()) * 60.0f;
        const double denominator = info->tempo * 96.0;
        const double ticks =
            denominator != 0.0 ? static_cast<double>(numerator) / denominator : 0.0;
        mMidi->SetTempo(static_cast<float>(ticks));
    }
    if (mArpeggiator != nullptr && (info->flags & kVstTransportChanged) != 0) {
        if ((info->flags & kVstTransportPlaying) != 0)
            mArpeggiator->Start();
        else
            mArpeggiator->Stop();
    }
}

// One piece of a host block, 1..kMaxRenderFrames frames.
void CVSTSynth::ServeHostBlock(float* left, float* right, int n)
{
    mCarryAtStart = mCarryCount;
    if (n < mCarryCount) {
        // Served wholly from the carry; the rest moves to the start of the carry buffer.
        Deinterleave(mCarry, left, right, n);
        mCarryCount -= n;
        std::memmove(mCarry, mCarry + 2 * n, sizeof(float) * 2 * mCarryCount);
        return;
    }

    const int d = n - mCarryCount;
    const int r = d % kEngineBlockSize;
    const int newCarry = r > 0 ? kEngineBlockSize - r : 0;
    const int m = d + newCarry;
    renderEngineBlocks(m);

    Deinterleave(mCarry, left, right, mCarryAtStart);
    Deinterleave(mFifo, left + mCarryAtStart, right + mCarryAtStart, n - mCarryAtStart);
    std::memcpy(mCarry, mFifo + 2 * (n - mCarryAtStart), sizeof(float) * 2 * newCarry);
    mCarryCount = newCarry;
}

void CVSTSynth::renderEngineBlocks(int m)
{
    mRenderSequence.fetch_add(1, std::memory_order_seq_cst);
    const int blocks = m / kEngineBlockSize;
    for (int b = 0; b < blocks; ++b) {
        float* out = mFifo + 2 * kEngineBlockSize * b;
        if (!mSwitchedOffCall)
            WaitForHeldProgramChange();
        if (!RenderEngineBlock(out)) {
            // Muted (a program change applied meanwhile, the worker's mute landing in the middle
            // of this call): a change that comes due behind the one being applied is still taken
            // in its own block, so the application takes it too rather than a call later.
            if (mMidi != nullptr && !mSwitchedOffCall && !mEngineHeldOff)
                mMidi->KeepEventsWhileMuted();
            FadeEngineBlock(out);
        }
        ++mCallBlocks;
    }
    // Below the floor the muted fade is dropped, so the output becomes exact silence.
    if (mFadeRunning && mFadeGain < kFadeFloor)
        mHeldFrame[0] = mHeldFrame[1] = 0.0f;
    if (mEditorHost != nullptr)
        mEditorHost->GetWaveRecorder().WriteBlock(mFifo, m);
    mRenderSequence.fetch_add(1, std::memory_order_seq_cst);
}

bool CVSTSynth::RenderEngineBlock(float* out)
{
    if (mMuted.load(std::memory_order_seq_cst) != 0 || mEngineHeldOff)
        return false;
    mFadeRunning = false;
    // The engine is this thread's until the sequence moves on: parameter writes made from inside
    // the block (MIDI controllers, the arpeggiator) convert at once.
    mInAudioBlock = true;
    mEngine.EnterAudioBlock();
    TakePendingValues();
    // The arpeggiator's notes wait behind a MIDI program change as the host's notes do: played
    // meanwhile, the change's reset would cut them.
    if (mArpeggiator != nullptr && (mMidi == nullptr || !mMidi->HoldsForProgram()))
        mArpeggiator->Process();
    if (mMidi != nullptr) {
        mMidi->DispatchEvents();
        // A program change this block dispatched: a render that waits for it does so here, out
        // of the block, and the events behind it then play in this very block.
        if (mMidi->HoldsForProgram() && !mSwitchedOffCall) {
            mEngine.LeaveAudioBlock();
            mInAudioBlock = false;
            if (!WaitForHeldProgramChange()) {
                mInAudioBlock = true;
                mEngine.EnterAudioBlock();
            } else {
                if (mMuted.load(std::memory_order_seq_cst) != 0)
                    return false;
                mInAudioBlock = true;
                mEngine.EnterAudioBlock();
                TakePendingValues();
                mMidi->DispatchEvents();
            }
        }
    }
    mEngine.ControlUpdate();
    mEngine.Render(out);
    mEngine.LeaveAudioBlock();
    mInAudioBlock = false;
    // Muting fades out from the last rendered frame instead of cutting it.
    mHeldFrame[0] = out[2 * kEngineBlockSize - 2];
    mHeldFrame[1] = out[2 * kEngineBlockSize - 1];
    return true;
}

void CVSTSynth::FadeEngineBlock(float* out)
{
    // The held frame under a gain that decays by 0.97 per frame; the block counter still
    // advances so that queued MIDI events keep their timing.
    if (!mFadeRunning) {
        mFadeRunning = true;
        mFadeGain = 1.0f;
    }
    for (int f = 0; f < kEngineBlockSize; ++f) {
        out[2 * f] = mHeldFrame[0] * mFadeGain;
        out[2 * f + 1] = mHeldFrame[1] * mFadeGain;
        mFadeGain = mFadeGain * 0.97f + 0.000000001f;
    }
    mEngine.Data.BlockCounter =
        static_cast<int32_t>(static_cast<uint32_t>(mEngine.Data.BlockCounter) + 1u);
}
