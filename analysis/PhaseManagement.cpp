// Phase rules of the resynthesis: Align, Random and Continuation.
#include "analysis/PhaseManagement.h"

#include <cmath>

namespace ODSP {

namespace {

// Full-precision 2π, used by Align and Random; Continuation wraps with a single-precision
// 6.2831855 instead.
constexpr double kTwoPi = 2.0 * 3.14159265358979323846;

// The track index of peak i, -1 when the peaks carry no index array.
TIndex TrackOf(const SpectralPeakArray& peaks, TIndex i)
{
    // An index past the end of the index array also counts as untracked, so a short index array
    // never reads out of range.
    if (!peaks.HasIndexArray() || i >= peaks.GetIndexArray().Size())
        return -1;
    return peaks.GetIndexArray()[i];
}

} // namespace

PhaseManagement::PhaseManagement()
{
    // Configure must come first, since Init sizes the random table from the configured MaxSines.
    Configure(PhaseManagementConfig());
    Init();
}

bool PhaseManagement::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    return true;
}

void PhaseManagement::Init()
{
    // An absent MaxSines or a negative one gives an empty table, and Random then uses phase 0.
    const TSize n = mConfig.HasMaxSines() ? std::max<TSize>(mConfig.GetMaxSines(), 0) : 0;
    // Resize sets the capacity and SetSize the used length; both are needed before the table can
    // be indexed.
    mRandomTable.Resize(n);
    mRandomTable.SetSize(n);
    // 205881.14 maps the generator's 0..32767 onto 0..0.159 (about 1/(2*pi)).
    for (TSize i = 0; i < n; ++i)
        mRandomTable[i] = static_cast<TData>(mRandom.Next() / 205881.14);
    mLastTime = 0;
    mPeriodStart = 0;
    mNextPeriodStart = 0;
    mStoredFrame.AddPhaseBuffer();
    mStoredFrame.AddBinPosBuffer();
    mStoredFrame.AddBinWidthBuffer();
    mStoredFrame.AddIndexArray();
    mStoredFrame.AddScale();
    mStoredFrame.UpdateLayout();
    mStoredFrame.GetScale().SetValue(EScale::eLog);
    // The stored tracks belong to the time base just cleared.
    mStoredFrame.SetPeakCount(0);
}

bool PhaseManagement::Do(SpectralPeakArray& peaks)
{
    // Skipped frames still report success, so the caller's chain goes on.
    if (!peaks.HasPhaseBuffer() || !peaks.HasFreqBuffer())
        return true;
    switch (mConfig.GetType().GetValue()) {
    case EPhaseGeneration::eAlign: Align(peaks); break;
    case EPhaseGeneration::eRandom: Random(peaks); break;
    case EPhaseGeneration::eContinuation: Continuation(peaks); break;
    default: break;
    }
    return true;
}

void PhaseManagement::Align(SpectralPeakArray& peaks)
{
    const TData f0 = mCurrentPitch.GetLastValue();
    // With no pitch there is no grid: it is forgotten and the phases keep their values.
    if (f0 <= 0) {
        mPeriodStart = 0;
        mNextPeriodStart = 0;
        return;
    }
    const double t = mCurrentTime.GetLastValue();
    // The period is taken in single precision, e.g. f0 = 200 gives 1/200 = 0.005 s rounded to
    // float.
    const double period = static_cast<double>(1.0f / f0);
    // A start of 0 means no grid yet, so a grid begun at time 0 is started again on the next
    // frame.
    if (mPeriodStart != 0 && t > mPeriodStart) {
        const double elapsed = t - mPeriodStart;
        // Blends the grid's last spacing with the new period, e.g. Q − P = 0.005 and period 0.004
        // give 0.0045.
        const double average = 0.5 * (mNextPeriodStart - mPeriodStart) + 0.5 * period;
        mNextPeriodStart = mPeriodStart + period;
        double periods = std::floor(elapsed / average);
        // Rounds up when the remainder is within half a frame step of a full period, e.g. L =
        // 0.002 and period 0.005 give a threshold of 0.004; offset then turns negative.
        if (elapsed - periods * average > period - 0.5 * mLastTime)
            periods += 1;
        const double whole = periods * average;
        const double offset = ((elapsed - whole) / period) * period;
        DataArray& phase = peaks.GetPhaseBuffer();
        const DataArray& freq = peaks.GetFreqBuffer();
        const TSize n = std::min(phase.Size(), freq.Size());
        for (TSize i = 0; i < n; ++i) {
            double ph =
                static_cast<double>(phase[i]) + kTwoPi * static_cast<double>(freq[i]) * offset;
            // Wraps into [0, 2π), negative values included.
            ph -= std::floor(ph / kTwoPi) * kTwoPi;
            phase[i] = static_cast<TData>(ph);
        }
        // The grid advances only by whole periods; otherwise P stays and only Q is refreshed.
        if (periods >= 1) {
            mPeriodStart += whole;
            mNextPeriodStart = mPeriodStart + period;
        }
    } else {
        mPeriodStart = t;
        mNextPeriodStart = t + period;
    }
}

void PhaseManagement::Continuation(SpectralPeakArray& peaks)
{
    const double t = mCurrentTime.GetLastValue();
    // mLastTime is written only here, so Random's step is also the gap between Continuation
    // frames.
    const double elapsed = t - mLastTime;
    DataArray& phase = peaks.GetPhaseBuffer();
    const DataArray& freq = peaks.GetFreqBuffer();
    const TSize n = std::min(phase.Size(), freq.Size());
    const bool haveStored = mStoredFrame.HasFreqBuffer() && mStoredFrame.HasPhaseBuffer();
    for (TSize i = 0; i < n; ++i) {
        const TIndex track = TrackOf(peaks, i);
        // Peaks are matched to the previous frame by track number, not by position.
        const TIndex at = haveStored && track >= 0 ? mStoredFrame.FindIndexPosition(track) : -1;
        TData ph;
        if (at >= 0 && at < mStoredFrame.GetFreqBuffer().Size() &&
            at < mStoredFrame.GetPhaseBuffer().Size()) {
            const TData previousFreq = mStoredFrame.GetFreqBuffer()[at];
            const TData previousPhase = mStoredFrame.GetPhaseBuffer()[at];
            // π·(f + f_prev) is 2π times the mean frequency, so the phase advances as if the
            // frequency glided linearly.
            const TData sum = (freq[i] + previousFreq) * 3.1415927f;
            ph = static_cast<TData>(static_cast<double>(sum) * elapsed +
                                    static_cast<double>(previousPhase));
        } else {
            // A new track starts as if it had phase 0 at the previous frame's time.
            ph = static_cast<TData>(static_cast<double>(freq[i] * 6.2831855f) * elapsed);
        }
        ph -= std::floor(ph / 6.2831855f) * 6.2831855f;
        phase[i] = ph;
    }
    mLastTime = t;
    // The whole frame is kept, so the next call matches tracks against it.
    mStoredFrame = peaks;
}

void PhaseManagement::Random(SpectralPeakArray& peaks)
{
    DataArray& phase = peaks.GetPhaseBuffer();
    const DataArray& freq = peaks.GetFreqBuffer();
    const TSize n = std::min(phase.Size(), freq.Size());
    // The stored count is that of the stored magnitudes, which only Continuation changes.
    const TSize storedCount = mStoredFrame.HasMagBuffer() ? mStoredFrame.GetMagBuffer().Size() : 0;
    if (!mStoredFrame.HasPhaseBuffer() || !mStoredFrame.HasFreqBuffer()) {
        mStoredFrame.AddPhaseBuffer();
        mStoredFrame.AddFreqBuffer();
        mStoredFrame.UpdateLayout();
    }
    DataArray& storedPhase = mStoredFrame.GetPhaseBuffer();
    DataArray& storedFreq = mStoredFrame.GetFreqBuffer();
    // Capacity grows only, so the allocation happens only for a frame larger than any before.
    if (storedPhase.GetCapacity() < n)
        storedPhase.Resize(n);
    storedPhase.SetSize(n);
    if (storedFreq.GetCapacity() < n)
        storedFreq.Resize(n);
    storedFreq.SetSize(n);
    const TSize tableSize = mRandomTable.Size();
    for (TSize i = 0; i < n; ++i) {
        const TIndex k = TrackOf(peaks, i);
        // A track continues only where its stored entry exists in this frame's resized
        // buffers; any other index starts fresh from the table.
        if (k < 0 || k >= storedCount || k >= n) {
            // More peaks than table entries reuse the table from its start.
            const TData ph = tableSize > 0 ? mRandomTable[i % tableSize] : 0.0f;
            phase[i] = ph;
            // A new track's entry is stored at its peak position i, while a continued one is read
            // and written at its track index k.
            storedPhase[i] = ph;
            storedFreq[i] = freq[i];
        } else {
            double ph =
                static_cast<double>(storedPhase[k]) +
                3.14159265358979323846 * (static_cast<double>(storedFreq[k]) + freq[i]) * mLastTime;
            // Only values of 2π and above are reduced.
            while (ph >= kTwoPi)
                ph -= kTwoPi;
            phase[i] = static_cast<TData>(ph);
            storedPhase[k] = static_cast<TData>(ph);
            storedFreq[k] = freq[i];
        }
    }
}

} // namespace ODSP
