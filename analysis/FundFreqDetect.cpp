// Fundamental from the ten strongest candidate peaks: divisor search by median deviation and
// median spacing of the harmonic ratios, with continuity rules across frames.
#include "analysis/FundFreqDetect.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ODSP {

namespace {

// Ratios of the candidate searches, as the doubles of their single-precision constants.
constexpr double kNearRatio = static_cast<double>(1.2f);
constexpr double kSnapRatio = static_cast<double>(1.5f);

struct Candidate
{
    float freq;
    float mag;
};

// Median of n >= 1 values: after an ascending sort, the element at n / 2 (the upper middle one
// when n is even).
float Median(float* values, int n)
{
    std::sort(values, values + n);
    return values[n / 2];
}

} // namespace

FundFreqDetect::FundFreqDetect()
{
    mInput.SetSize(1);
    mInput.SetHop(1);
    mOutput.SetSize(1);
    mOutput.SetHop(1);
    Configure(FundFreqDetectConfig());
}

bool FundFreqDetect::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mReferenceFundFreq = mConfig.GetReferenceFundFreq();
    mLowestFundFreq = mConfig.GetLowestFundFreq();
    mHighestFundFreq = mConfig.GetHighestFundFreq();
    mPreviousFundamental = mReferenceFundFreq;
    return true;
}

bool FundFreqDetect::Do()
{
    Fundamental& out = mOutput.GetData();
    DataArray* arrays[2] = {out.HasCandidatesFreq() ? &out.GetCandidatesFreq() : nullptr,
                            out.HasCandidatesErr() ? &out.GetCandidatesErr() : nullptr};
    for (DataArray* a : arrays)
        if (a && a->GetCapacity() != 1)
            a->Resize(1);
    const bool result = Detect(mInput.GetData(), out);
    mInput.Consume();
    mOutput.Produce();
    return result;
}

TIndex FundFreqDetect::FindCandidateNear(const SpectralPeakArray& peaks, double f, double r)
{
    if (r <= 0 || !peaks.HasIndexArray())
        return -1;
    const double low = f / r;
    const double high = f * r;
    double best = -1000000;
    TIndex found = -1;
    const TSize n = peaks.GetIndexArray().Size();
    for (TIndex i = 0; i < n; ++i) {
        const double freq = peaks.GetFreqByIndex(i);
        if (freq > low && freq < high) {
            const double mag = peaks.GetMagByIndex(i);
            if (mag >= best) {
                best = mag;
                found = i;
            }
        }
    }
    return found;
}

bool FundFreqDetect::Detect(SpectralPeakArray& peaks, Fundamental& out)
{
    out.Clear();
    const TSize nPeaks = peaks.GetPeakCount();
    if (nPeaks == 0 || !peaks.HasMagBuffer() || !peaks.HasFreqBuffer() || !peaks.HasBinPosBuffer())
        return false;

    // Every peak starts as a candidate.
    const TIndex strongest = peaks.FindMaxMagPosition();
    const float maxMag = peaks.GetMagBuffer()[strongest];
    if (!peaks.HasIndexArray()) {
        peaks.AddIndexArray();
        peaks.UpdateLayout();
        peaks.SetnMaxPeaks(peaks.GetnMaxPeaks());
    }
    peaks.FillIndexArray();

    const DataArray& freq = peaks.GetFreqBuffer();
    const DataArray& mag = peaks.GetMagBuffer();
    const DataArray& binPos = peaks.GetBinPosBuffer();
    const float binHz = freq[strongest] / binPos[strongest];

    // The candidates are the peaks' positions, ascending, less three kinds of peak; they are
    // kept in one pass over the index array (dropping them one by one, each found by a search,
    // cost a search and a shift per peak).
    // Too low to be a fundamental: the run of peaks at the bottom.
    const float lowestBin = mLowestFundFreq / binHz;
    TIndex low = 0;
    while (low < nPeaks && binPos[low] < lowestBin)
        ++low;
    // The run of peaks above 3 kHz at the top, never the strongest peak or one below it.
    const double highestBin = 3000.0 / binHz;
    TIndex high = nPeaks - 1;
    while (high > strongest && binPos[high] > highestBin)
        --high;
    IndexArray& candidates = peaks.GetIndexArray();
    TSize nCandidates = 0;
    for (TIndex i = low; i <= high; ++i) {
        // More than 30 dB below the strongest.
        if (static_cast<double>(maxMag) - 30.0 > mag[i])
            continue;
        candidates[nCandidates++] = i;
    }
    candidates.SetSize(nCandidates);
    if (nCandidates == 0)
        return false;

    // The ten strongest candidates: magnitude descending, a newcomer before the first element
    // whose magnitude is less than or equal to its own. Elements pushed past the tenth place
    // never come back, so ten places hold the head of the full list.
    Candidate strong[kMaxCandidates];
    int nStrong = 0;
    for (TIndex i = 0; i < nCandidates; ++i) {
        const Candidate c{static_cast<float>(peaks.GetFreqByIndex(i)),
                          static_cast<float>(peaks.GetMagByIndex(i))};
        int at = 0;
        while (at < nStrong && strong[at].mag > c.mag)
            ++at;
        if (at >= kMaxCandidates)
            continue;
        const int last = std::min(nStrong, kMaxCandidates - 1);
        for (int s = last; s > at; --s)
            strong[s] = strong[s - 1];
        strong[at] = c;
        nStrong = std::min(nStrong + 1, kMaxCandidates);
    }

    // v: the strongest of them below HighestFundFreq, taken as a harmonic of the fundamental;
    // a: their frequencies ascending (equal ones in insertion order).
    float v = -1;
    float a[kMaxCandidates];
    int k = 0;
    for (int s = 0; s < nStrong; ++s) {
        const float f = strong[s].freq;
        if (v < 0 && f < mHighestFundFreq)
            v = f;
        int at = k;
        while (at > 0 && a[at - 1] > f)
            --at;
        for (int t = k; t > at; --t)
            a[t] = a[t - 1];
        a[at] = f;
        ++k;
    }

    // For every divisor, the median deviation of the harmonic ratios from whole numbers
    // (weighted by the square root of the divisor) and the median step between ratios.
    double err[kMaxDivisor + 1] = {};
    float step[kMaxDivisor + 1] = {};
    for (int e = 1; e <= kMaxDivisor; ++e) {
        const float fund = v / static_cast<float>(e);
        float deviations[kMaxCandidates];
        float steps[kMaxCandidates];
        float previous = 0;
        for (int l = 0; l < k; ++l) {
            const float ratio = a[l] / fund;
            const float whole = static_cast<float>(RoundCurrentMode(ratio));
            deviations[l] = std::fabs(ratio - whole);
            if (l >= 1)
                steps[l - 1] = ratio - previous;
            previous = ratio;
        }
        err[e] = static_cast<double>(Median(deviations, k)) * std::sqrt(static_cast<double>(e));
        step[e] = k > 1 ? Median(steps, k - 1) : 0.0f;
    }

    // C: the divisor of the smallest error (the last divisor only serves as a neighbour).
    int c = 1;
    double best = 1e9;
    for (int e = 1; e < kMaxDivisor; ++e) {
        if (err[e] < best) {
            best = err[e];
            c = e;
        }
    }
    // D: climb the divisors while the estimate stays at or above 32 Hz, up to the first one
    // whose ratios step by about one and whose error the next divisor does not beat. A single
    // candidate has no steps to measure, so the climb would always reach the lowest divisor
    // above 32 Hz (a pure 440 Hz sine became 34 Hz): a single dominant peak is its own
    // fundamental.
    int d = 1;
    if (k == 1)
        c = 1;
    for (int e = 1; e < kMaxDivisor && k > 1; ++e) {
        if (v / static_cast<float>(e) < 32.0f)
            break;
        d = e;
        if (step[e] >= 1.0f - 0.5f / static_cast<float>(e) && err[e + 1] > err[e])
            break;
    }

    const float previous = mPreviousFundamental;
    if (mFrameCount > 0) {
        // Keep close to the previous frame.
        if (std::fabs(v / static_cast<float>(d) - previous) >
            std::fabs(v / static_cast<float>(c) - previous))
            d = c;
        float f = v / static_cast<float>(d);
        const TIndex p = FindCandidateNear(peaks, f, kNearRatio);
        if (p >= 0)
            f = static_cast<float>(peaks.GetFreqByIndex(p));
        // A jump far above the previous fundamental falls back to the previous divisor when
        // that one fits. The error table only covers divisors 1 to 19; a ratio outside it
        // leaves the divisor as it is.
        if (f > 1.7f * previous && previous > 0.9f * a[0]) {
            const float ratio = v / previous;
            const long m = ratio >= 0 && ratio < kMaxDivisor + 1 ? RoundCurrentMode(ratio) : 0;
            if (m >= 1 && m <= kMaxDivisor && err[m] < 0.2)
                d = static_cast<int>(m);
        }
    } else if (d < c && FindCandidateNear(peaks, v / static_cast<float>(c), kNearRatio) >= 0) {
        d = c;
    }

    float f0 = v / static_cast<float>(d);
    const TIndex p = FindCandidateNear(peaks, f0, kSnapRatio);
    if (p >= 0)
        f0 = static_cast<float>(peaks.GetFreqByIndex(p));
    else if (mFrameCount > 1)
        f0 = previous;

    out.Clear();
    out.AddElem(f0, 0);
    mPreviousFundamental = out.GetFreq(0);
    mFundFreqValue.SendControl(mPreviousFundamental);
    ++mFrameCount;
    return true;
}

} // namespace ODSP
