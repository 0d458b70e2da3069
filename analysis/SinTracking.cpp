// Sinusoidal tracking in harmonic and inharmonic mode.
#include "analysis/SinTracking.h"

#include <algorithm>
#include <cmath>

namespace ODSP {

namespace {

// Copies peak j of in into position p of out: every property both arrays hold, and the index.
void CopyPeak(const SpectralPeakArray& in, TIndex j, SpectralPeakArray& out, TIndex p, TIndex index)
{
    if (in.HasMagBuffer() && out.HasMagBuffer())
        out.GetMagBuffer()[p] = in.GetMagBuffer()[j];
    if (in.HasFreqBuffer() && out.HasFreqBuffer())
        out.GetFreqBuffer()[p] = in.GetFreqBuffer()[j];
    if (in.HasPhaseBuffer() && out.HasPhaseBuffer())
        out.GetPhaseBuffer()[p] = in.GetPhaseBuffer()[j];
    if (in.HasBinWidthBuffer() && out.HasBinWidthBuffer())
        out.GetBinWidthBuffer()[p] = in.GetBinWidthBuffer()[j];
    if (in.HasBinPosBuffer() && out.HasBinPosBuffer())
        out.GetBinPosBuffer()[p] = in.GetBinPosBuffer()[j];
    if (out.HasIndexArray())
        out.GetIndexArray()[p] = index;
}

TData PeakMag(const SpectralPeakArray& a, TIndex j)
{
    return a.HasMagBuffer() ? a.GetMagBuffer()[j] : 0;
}

TData PeakFreq(const SpectralPeakArray& a, TIndex j)
{
    return a.HasFreqBuffer() ? a.GetFreqBuffer()[j] : 0;
}

} // namespace

SinTracking::SinTracking()
{
    Configure(SinTrackingConfig());
}

bool SinTracking::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mThreshold = mConfig.GetThreshold();
    mMaxSines = mConfig.GetnMaxSines();
    mIsHarmonic = mConfig.GetIsHarmonic();
    mNextTrackId = 0;
    mInitialised = false;
    mWasHarmonic = false;
    mGuides.Resize(mMaxSines);
    mGuides.SetSize(std::max<TSize>(mMaxSines, 0));
    for (TIndex i = 0; i < mGuides.Size(); ++i)
        mGuides[i] = SGuide{0, 0, 0, true};
    return true;
}

bool SinTracking::Do()
{
    return ConsumeAndProduce(Do(mInput.GetData(), mOutput.GetData()), mInput, mOutput);
}

bool SinTracking::Do(const SpectralPeakArray& in, SpectralPeakArray& out)
{
    const bool lacksIndex = !out.HasIndexArray();
    const bool lacksPhase = !out.HasPhaseBuffer();
    const bool lacksWidth = !out.HasBinWidthBuffer();
    const bool lacksPos = !out.HasBinPosBuffer();
    if (lacksIndex)
        out.AddIndexArray();
    if (lacksPhase)
        out.AddPhaseBuffer();
    if (lacksWidth)
        out.AddBinWidthBuffer();
    if (lacksPos)
        out.AddBinPosBuffer();
    if (lacksIndex || lacksPhase || lacksWidth || lacksPos)
        out.UpdateLayout();

    const TData f0 = mFundFreq.GetLastValue();
    if (mIsHarmonic && f0 > 0) {
        mWasHarmonic = true;
        TrackHarmonic(in, out, f0);
    } else {
        if (mWasHarmonic)
            for (TIndex g = 0; g < mGuides.Size(); ++g)
                mGuides[g].isFree = true;
        mWasHarmonic = false;
        TrackInharmonic(in, out);
    }
    return true;
}

SinTracking::Match SinTracking::FindClosestPeak(const SpectralPeakArray& in, TData freq) const
{
    Match best{-1, -1};
    if (!in.HasFreqBuffer())
        return best;
    const DataArray& freqs = in.GetFreqBuffer();
    const TData scale = 100 / freq;
    const TSize count = in.GetPeakCount();
    for (TIndex j = 0; j < count; ++j) {
        const TData d = std::fabs(freqs[j] - freq) * scale;
        if (d < mThreshold && (best.peak < 0 || d < best.distance))
            best = Match{j, d};
    }
    return best;
}

// The same answer as FindClosestPeak when the peaks lie in ascending frequency order, found from
// the two peaks around the frequency: a distance is |f - freq| * (100 / freq) rounded once, so it
// never falls as peaks lie farther away, and among equal distances the lowest position wins.
SinTracking::Match SinTracking::FindClosestSorted(const DataArray& freqs, TSize count, TData freq,
                                                  TIndex& cursor) const
{
    const TData scale = 100 / freq;
    // The first peak not below freq lies at or after the cursor for a freq not below the last
    // one; otherwise the search starts again from the lowest peak.
    TIndex low = cursor > 0 && cursor <= count && freqs[cursor - 1] < freq ? cursor : 0;
    while (low < count && freqs[low] < freq)
        ++low;
    cursor = low;
    Match best{-1, -1};
    auto consider = [&](TIndex j) {
        const TData d = std::fabs(freqs[j] - freq) * scale;
        if (d < mThreshold && (best.peak < 0 || d < best.distance))
            best = Match{j, d};
    };
    if (low > 0)
        consider(low - 1);
    if (low < count)
        consider(low);
    while (best.peak > 0 && std::fabs(freqs[best.peak - 1] - freq) * scale == best.distance)
        --best.peak;
    return best;
}

void SinTracking::TrackHarmonic(const SpectralPeakArray& in, SpectralPeakArray& out, TData f0)
{
    const TSize count = std::max<TSize>(mMaxSines, 0);
    out.SetPeakCount(count);
    out.FillIndexArray();
    out.GetScale().SetValue(EScale::eLog);

    DataArray& mag = out.GetMagBuffer();
    DataArray& freq = out.GetFreqBuffer();
    DataArray& phase = out.GetPhaseBuffer();
    TData h = 0;
    for (TIndex k = 0; k < count; ++k) {
        h += f0;
        freq[k] = h;
        mag[k] = -99;
    }

    // Each harmonic looks for its nearest peak within the threshold and within half the
    // fundamental (the distance in percent, the bound in hertz: both compared as they stand).
    // A peak then fills only the slot whose harmonic lies nearest to it, the lowest of equals:
    // copied into every slot that found it, the last real harmonic would sound again in the
    // slots above it, where the sound has nothing.
    const TSize peaks = in.HasFreqBuffer() ? std::max<TSize>(in.GetPeakCount(), 0) : 0;
    mClaims.assign(static_cast<std::size_t>(peaks), -1);
    mMatches.assign(static_cast<std::size_t>(count), -1);
    bool sorted = true;
    if (peaks > 0) {
        const DataArray& freqs = in.GetFreqBuffer();
        for (TIndex j = 1; j < peaks && sorted; ++j)
            sorted = freqs[j - 1] <= freqs[j];
    }
    TIndex cursor = 0;
    for (TIndex k = 0; k < count; ++k) {
        const Match m = sorted && peaks > 0
                            ? FindClosestSorted(in.GetFreqBuffer(), peaks, freq[k], cursor)
                            : FindClosestPeak(in, freq[k]);
        if (m.peak < 0 || !(m.distance < 0.5f * f0))
            continue;
        const TData at = PeakFreq(in, m.peak);
        TIndex& claim = mClaims[static_cast<std::size_t>(m.peak)];
        if (claim >= 0) {
            if (!(std::fabs(freq[k] - at) < std::fabs(freq[claim] - at)))
                continue;
            mMatches[static_cast<std::size_t>(claim)] = -1;
        }
        claim = k;
        mMatches[static_cast<std::size_t>(k)] = m.peak;
    }
    const bool inPhase = in.HasPhaseBuffer();
    for (TIndex k = 0; k < count; ++k) {
        const TIndex j = mMatches[static_cast<std::size_t>(k)];
        if (j < 0)
            continue;
        mag[k] = PeakMag(in, j);
        freq[k] = PeakFreq(in, j);
        if (inPhase)
            phase[k] = in.GetPhaseBuffer()[j];
    }
    KeepAsPrevious(out);
}

void SinTracking::TrackInharmonic(const SpectralPeakArray& in, SpectralPeakArray& out)
{
    const TSize n = std::max<TSize>(std::min(mMaxSines, in.GetPeakCount()), 0);
    out.SetPeakCount(n);
    out.FillIndexArray();
    out.ResetIndexArray();
    out.GetScale().SetValue(EScale::eLog);

    if (!mInitialised) {
        for (TIndex p = 0; p < n; ++p)
            Birth(in, out, p);
        KeepAsPrevious(out);
        mInitialised = true;
        return;
    }

    out.SetIndexUpToDate(true);
    const TSize previousCount = mPreviousHasIndex ? static_cast<TSize>(mPreviousFreq.size()) : 0;
    for (TIndex i = 0; i < previousCount; ++i)
        ContinueTrack(in, out, i, n);
    const IndexArray& indices = out.GetIndexArray();
    for (TIndex p = 0; p < n; ++p)
        if (indices[p] == -1)
            Birth(in, out, p);
    KeepAsPrevious(out);
}

void SinTracking::ContinueTrack(const SpectralPeakArray& in, SpectralPeakArray& out, TIndex i,
                                TSize n)
{
    const TData x = mPreviousFreq[static_cast<std::size_t>(i)];
    const TIndex id = mPreviousIndex[static_cast<std::size_t>(i)];
    const IndexArray& taken = out.GetIndexArray();

    // Is any unclaimed peak within the threshold? The distance is cut to whole percents. A
    // distance that is not finite (a previous peak at 0 Hz) is never a candidate.
    bool candidate = false;
    const TData scale = 100 / x;
    for (TIndex j = 0; j < n && !candidate; ++j) {
        const TData d = std::trunc(std::fabs(PeakFreq(in, j) - x) * scale);
        candidate = std::isfinite(d) && d < mThreshold && taken[j] == -1;
    }
    if (!candidate) {
        EndTrack(id);
        return;
    }

    const Match m = FindClosestPeak(in, x);
    if (m.peak == -1)
        return; // only with a fractional threshold: the track is neither continued nor ended

    bool continues = m.peak < n && taken[m.peak] == -1;
    if (continues) {
        const TData target = PeakFreq(in, m.peak);
        const TData own = std::fabs(x - target);
        for (const TData previous : mPreviousFreq)
            if (own > std::fabs(previous - target)) {
                continues = false;
                break;
            }
    }
    if (continues)
        CopyPeak(in, m.peak, out, m.peak, id);
    else
        EndTrack(id);
}

void SinTracking::Birth(const SpectralPeakArray& in, SpectralPeakArray& out, TIndex p)
{
    for (TIndex g = 0; g < mGuides.Size(); ++g) {
        SGuide& guide = mGuides[g];
        if (!guide.isFree)
            continue;
        guide.isFree = false;
        guide.trackId = mNextTrackId;
        guide.freq = PeakFreq(in, p);
        guide.mag = PeakMag(in, p);
        CopyPeak(in, p, out, p, mNextTrackId);
        ++mNextTrackId;
        return;
    }
}

void SinTracking::EndTrack(TIndex id)
{
    for (TIndex g = 0; g < mGuides.Size(); ++g)
        if (mGuides[g].trackId == id) {
            mGuides[g].isFree = true;
            return;
        }
}

// The next frame continues the tracks from the frequencies and track numbers only.
void SinTracking::KeepAsPrevious(const SpectralPeakArray& out)
{
    const TSize count = std::max<TSize>(out.GetPeakCount(), 0);
    mPreviousHasIndex = out.HasIndexArray();
    mPreviousFreq.resize(static_cast<std::size_t>(count));
    mPreviousIndex.resize(mPreviousHasIndex ? static_cast<std::size_t>(count) : 0);
    for (TIndex i = 0; i < count; ++i) {
        mPreviousFreq[static_cast<std::size_t>(i)] = PeakFreq(out, i);
        if (mPreviousHasIndex)
            mPreviousIndex[static_cast<std::size_t>(i)] = out.GetIndexArray()[i];
    }
}

} // namespace ODSP
