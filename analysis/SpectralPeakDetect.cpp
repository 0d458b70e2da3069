// Peak picking with parabolic interpolation on dB magnitudes and a frequency-dependent floor.
#include "analysis/SpectralPeakDetect.h"

#include "odsp/BoundedAtan2.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ODSP {

namespace {

constexpr float kPiFloat = 3.14159265358979f;
constexpr float kTwoPiFloat = 6.28318530717959f;

// Acceptance floor in dB: -74 dB at 0 Hz falling to about -105.8 dB at 20 kHz, so weak high
// partials still count while low-frequency noise does not.
float Threshold(float freq)
{
    return 32.0f * std::pow(0.0075f, freq / 20000.0f) - 56.0f - 50.0f;
}

// Bin positions and frequencies: the divisor is the number of bins N, not N - 1. The stored
// frequencies of every analysis file depend on this exact single-precision form.
struct BinScale
{
    float twoRange;
    float bins;
    float twoBins;

    float FreqOf(float binPos) const { return binPos * twoRange * 0.5f / bins; }
    int BinOf(float freq) const { return static_cast<int>(freq * twoBins / twoRange); }
};

bool HasPeakBuffers(const SpectralPeakArray& a)
{
    return a.HasMagBuffer() && a.HasFreqBuffer() && a.HasPhaseBuffer() && a.HasBinPosBuffer() &&
           a.HasBinWidthBuffer();
}

// How one bin's level compares with another's, as bits: a level that is not a number compares
// as nothing, as a float comparison would have it.
enum : unsigned
{
    kBelow = 1,
    kEqual = 2,
    kAbove = 4
};

unsigned Relation(float a, float b)
{
    return (a < b ? kBelow : 0u) | (a == b ? kEqual : 0u) | (a > b ? kAbove : 0u);
}

// The relation seen from the other bin.
unsigned Reversed(unsigned relation)
{
    return (relation & kEqual) | ((relation & kBelow) != 0 ? kAbove : 0u) |
           ((relation & kAbove) != 0 ? kBelow : 0u);
}

// Levels held in dB for every bin.
struct DecibelLevels
{
    const float* db;
    const float* floor;

    float Db(TIndex i) const { return db[i]; }
    unsigned Compare(TIndex a, TIndex b) const { return Relation(db[a], db[b]); }
    // Every bin is compared one by one.
    static TIndex Monotone(TIndex, unsigned, TIndex) { return 0; }
    bool AboveFloor(TIndex k, TIndex j) const { return db[k] > floor[j]; }
};

// Levels of a transform's complex values. A bin's level in dB, 20 log10 |c| in single precision
// as the magnitude-and-phase form holds it, is a non-decreasing function of the squared
// magnitude computed as the magnitude computes it: squared magnitudes more than 0.1 % apart
// (0.004 dB, hundreds of times the rounding of a level) order their levels the same way, and
// equal ones give equal levels. So the squared magnitudes settle nearly every comparison, and
// a level is made (once per frame) only where a comparison is that close, a peak is
// interpolated or the plateau lookup reads it: a few hundred logarithms a frame instead of one
// per bin, with the same peaks.
struct PowerLevels
{
    static constexpr float kApart = 1.001f;
    // Below -180 dB the order may not hold (a zero magnitude reads -200 dB), nor beyond the
    // floats: those bins are compared by their levels.
    static constexpr float kLeast = 1e-18f;
    static bool Ordered(float p) { return p >= kLeast && p <= std::numeric_limits<float>::max(); }

    const float* power;
    float* db;
    std::uint32_t* made;
    std::uint32_t frame;
    const float* floor;
    const float* floorLow;  // squared magnitudes below it are below the floor
    const float* floorHigh; // squared magnitudes above it are above the floor
    // Bit i (of word i / 64) set where bins i and i + 1 are both ordered and bin i + 1 lies
    // more than 0.1 % above bin i (rising) or below it (falling): see ScanSlopes.
    const std::uint64_t* rising;
    const std::uint64_t* falling;

    float Db(TIndex i)
    {
        if (made[i] != frame) {
            db[i] = Spectrum::DecibelOf(std::sqrt(power[i]));
            made[i] = frame;
        }
        return db[i];
    }
    unsigned Compare(TIndex a, TIndex b)
    {
        const float pa = power[a];
        const float pb = power[b];
        if (pa == pb)
            return kEqual;
        if (Ordered(pa) && Ordered(pb)) {
            if (pa > pb * kApart)
                return kAbove;
            if (pb > pa * kApart)
                return kBelow;
        }
        return Relation(Db(a), Db(b));
    }
    // How many bins from k on (up to last) lie on a slope that Compare settles from the squared
    // magnitudes alone and that goes on the way it came into k (gh: how the bin below k compares
    // with k, kBelow on a rising slope, kAbove on a falling one): on such a bin nothing happens
    // but the walk. Most of a spectrum's bins lie on the flanks of its lobes; the slope bits
    // pass them 64 at a time.
    TIndex Monotone(TIndex k, unsigned gh, TIndex last) const
    {
        const std::uint64_t* bits = gh == kBelow ? rising : gh == kAbove ? falling : nullptr;
        if (bits == nullptr)
            return 0;
        TIndex i = k;
        while (i <= last) {
            const auto at = static_cast<std::size_t>(i);
            const unsigned offset = at % 64;
            // Ones from the bin on; the bits shifted in past the word's end read as a break.
            const std::uint64_t breaks = ~(bits[at / 64] >> offset);
            const auto run = static_cast<TIndex>(std::countr_zero(breaks));
            i += run;
            if (run < static_cast<TIndex>(64 - offset))
                break;
        }
        return std::min(i, last + 1) - k;
    }
    bool AboveFloor(TIndex k, TIndex j)
    {
        const float p = power[k];
        if (Ordered(p)) {
            if (p > floorHigh[j])
                return true;
            if (p < floorLow[j])
                return false;
        }
        return Db(k) > floor[j];
    }
};

// The squared magnitudes of n complex values, as the magnitude computes them before its square
// root, and the slope bits PowerLevels walks by. power must have room for a group of four past
// n + 1 (they are set to 0, which is not ordered), rising and falling for n / 64 + 1 words.
void ScanSlopes(const Complex* values, std::size_t n, float* power, std::uint64_t* rising,
                std::uint64_t* falling)
{
    const std::size_t padded = (n + 1 + 3) / 4 * 4 + 4;
    std::size_t i = 0;
#if defined(__SSE2__)
    const auto* c = reinterpret_cast<const float*>(values);
    for (; i + 4 <= n; i += 4) {
        // Four values, real and imaginary parts interleaved: the squares regrouped by part.
        const __m128 a = _mm_loadu_ps(c + 2 * i);
        const __m128 b = _mm_loadu_ps(c + 2 * i + 4);
        const __m128 aa = _mm_mul_ps(a, a);
        const __m128 bb = _mm_mul_ps(b, b);
        const __m128 re = _mm_shuffle_ps(aa, bb, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps(aa, bb, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(power + i, _mm_add_ps(re, im));
    }
#endif
    for (; i < n; ++i) {
        const TData re = values[i].Real();
        const TData im = values[i].Imag();
        power[i] = re * re + im * im;
    }
    std::fill(power + n, power + padded, 0.0f);

    const std::size_t words = n / 64 + 1;
    std::fill(rising, rising + words, 0);
    std::fill(falling, falling + words, 0);
    i = 0;
#if defined(__SSE2__)
    const __m128 least = _mm_set1_ps(PowerLevels::kLeast);
    const __m128 most = _mm_set1_ps(std::numeric_limits<float>::max());
    const __m128 apart = _mm_set1_ps(PowerLevels::kApart);
    for (; i < n; i += 4) {
        const __m128 p = _mm_loadu_ps(power + i);
        const __m128 q = _mm_loadu_ps(power + i + 1);
        const __m128 ordered =
            _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(p, least), _mm_cmple_ps(p, most)),
                       _mm_and_ps(_mm_cmpge_ps(q, least), _mm_cmple_ps(q, most)));
        const __m128 up = _mm_and_ps(ordered, _mm_cmpgt_ps(q, _mm_mul_ps(p, apart)));
        const __m128 down = _mm_and_ps(ordered, _mm_cmpgt_ps(p, _mm_mul_ps(q, apart)));
        const unsigned shift = i % 64;
        rising[i / 64] |= static_cast<std::uint64_t>(_mm_movemask_ps(up)) << shift;
        falling[i / 64] |= static_cast<std::uint64_t>(_mm_movemask_ps(down)) << shift;
    }
#else
    for (; i < n; ++i) {
        const float p = power[i];
        const float q = power[i + 1];
        const bool ordered = PowerLevels::Ordered(p) && PowerLevels::Ordered(q);
        rising[i / 64] |= static_cast<std::uint64_t>(ordered && q > p * PowerLevels::kApart)
                          << (i % 64);
        falling[i / 64] |= static_cast<std::uint64_t>(ordered && p > q * PowerLevels::kApart)
                           << (i % 64);
    }
#endif
}

} // namespace

SpectralPeakDetect::SpectralPeakDetect()
{
    mInput.SetSize(1);
    mInput.SetHop(1);
    mOutput.SetSize(1);
    mOutput.SetHop(1);
    Configure(SpectralPeakDetectConfig());
}

bool SpectralPeakDetect::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    return true;
}

bool SpectralPeakDetect::Do()
{
    Spectrum& input = mInput.GetData();
    SpectralPeakArray& output = mOutput.GetData();
    output.GetScale().SetValue(EScale::eLog);
    bool result;
    if (input.GetScale().GetValue() == EScale::eLog) {
        result = Do(input, output);
    } else if (input.HasComplexArray() && !input.HasMagBuffer() && !input.HasPolarArray() &&
               !(input.HasMagBPF() && input.HasPhaseBPF()) && input.HasprSize() &&
               input.HasSpectralRange()) {
        result = DetectOnComplex(input, output);
    } else if (input.HasMagBuffer() && input.HasPhaseBuffer() &&
               !(input.HasMagBPF() && input.HasPhaseBPF()) && input.HasprSize() &&
               input.HasSpectralRange()) {
        // Detection reads only the size, the range, the magnitudes and the phases, so a kept
        // copy of just those gives the same peaks as a deep copy of the whole record, without
        // allocating the complex values at every frame.
        Spectrum& inDB = DecibelCopy(input);
        inDB.ToDB();
        result = Do(inDB, output);
    } else {
        Spectrum inDB(input);
        inDB.ToDB();
        result = Do(inDB, output);
    }
    mInput.Consume();
    mOutput.Produce();
    return result;
}

Spectrum& SpectralPeakDetect::DecibelCopy(const Spectrum& input)
{
    if (!mInDB.HasMagBuffer() || !mInDB.HasPhaseBuffer() || mInDB.HasComplexArray() ||
        mInDB.HasPolarArray() || mInDB.HasMagBPF() || mInDB.HasPhaseBPF()) {
        mInDB.SetType(SpecTypeFlags()); // magnitude and phase only
    }
    mInDB.SetprSize(input.GetprSize());
    mInDB.SetSpectralRange(input.GetSpectralRange());
    mInDB.SetScale(input.GetScale());
    mInDB.GetMagBuffer() = input.GetMagBuffer();
    mInDB.GetPhaseBuffer() = input.GetPhaseBuffer();
    return mInDB;
}

bool SpectralPeakDetect::Do(Spectrum& input, SpectralPeakArray& output)
{
    PrepareOutput(output);
    const TSize n = input.HasprSize() ? input.GetprSize() : 0;
    if (n - 2 <= 0)
        return true;
    // A spectrum without magnitudes and phases for all its bins has nothing to search.
    if (!input.HasMagBuffer() || !input.HasPhaseBuffer() || input.GetMagBuffer().Size() < n ||
        input.GetPhaseBuffer().Size() < n)
        return true;
    const DataArray& phase = input.GetPhaseBuffer();
    DecibelLevels levels{&input.GetMagBuffer()[0], Floors(n, input.GetSpectralRange())};
    Detect(
        n, input.GetSpectralRange(), levels,
        [&](const TIndex* low, std::size_t count, float* pairs) {
            for (std::size_t p = 0; p < count; ++p) {
                if (low[p] >= 0) {
                    pairs[2 * p] = phase[low[p]];
                    pairs[2 * p + 1] = phase[low[p] + 1];
                }
            }
        },
        [&](float f, float& mag, float& ph) {
            mag = input.GetMag(f);
            ph = input.GetPhase(f);
        },
        output);
    return true;
}

// A transform's complex values give the levels and phases exactly as its magnitude-and-phase
// form would hold them; the levels are compared through the squared magnitudes (PowerLevels)
// and the phases made only where a peak needs them, all of a frame's in one pass.
bool SpectralPeakDetect::DetectOnComplex(const Spectrum& input, SpectralPeakArray& output)
{
    PrepareOutput(output);
    const TSize n = input.GetprSize();
    const Array<Complex>& values = input.GetComplexArray();
    if (n - 2 <= 0 || values.Size() < n)
        return true;
    const auto bins = static_cast<std::size_t>(n);
    mPowers.resize((bins + 1 + 3) / 4 * 4 + 4);
    mRising.resize(bins / 64 + 1);
    mFalling.resize(bins / 64 + 1);
    mDecibels.resize(bins);
    mDecibelFrame.resize(bins, 0);
    if (++mFrameCount == 0) {
        std::fill(mDecibelFrame.begin(), mDecibelFrame.end(), 0);
        mFrameCount = 1;
    }
    const Complex* c = &values[0];
    ScanSlopes(c, bins, mPowers.data(), mRising.data(), mFalling.data());
    const float range = input.GetSpectralRange();
    const float* floor = Floors(n, range);
    PowerLevels levels{
        mPowers.data(),        mDecibels.data(),       mDecibelFrame.data(), mFrameCount,    floor,
        mFloorPowerLow.data(), mFloorPowerHigh.data(), mRising.data(),       mFalling.data()};
    Detect(
        n, range, levels,
        [&](const TIndex* low, std::size_t count, float* pairs) {
            // The two bins' values of every peak side by side, then their angles at once.
            mPhaseY.resize(2 * count);
            mPhaseX.resize(2 * count);
            for (std::size_t p = 0; p < count; ++p) {
                const TIndex k = low[p] >= 0 ? low[p] : 0;
                mPhaseY[2 * p] = c[k].Imag();
                mPhaseX[2 * p] = c[k].Real();
                mPhaseY[2 * p + 1] = c[k + 1].Imag();
                mPhaseX[2 * p + 1] = c[k + 1].Real();
            }
            BoundedAtan2(mPhaseY.data(), mPhaseX.data(), pairs, 2 * count);
        },
        [&](float f, float& mag, float& ph) {
            // The bin lookups of a magnitude-and-phase spectrum: the bin rounded in the current
            // mode, 0 outside the bins.
            const TIndex k = input.BinOf(f);
            const bool inside = k >= 0 && k < n;
            mag = inside ? levels.Db(k) : 0.0f;
            ph = inside ? Spectrum::PhaseOf(values[k]) : 0.0f;
        },
        output);
    return true;
}

void SpectralPeakDetect::PrepareOutput(SpectralPeakArray& output)
{
    // The five buffers are written in step; a caller's array that lacks one gets it back.
    if (!HasPeakBuffers(output)) {
        output.AddMagBuffer();
        output.AddFreqBuffer();
        output.AddPhaseBuffer();
        output.AddBinPosBuffer();
        output.AddBinWidthBuffer();
        output.UpdateLayout();
    }
    const TSize maxPeaks = mConfig.GetMaxPeaks();
    if (output.GetnMaxPeaks() != maxPeaks)
        output.SetnMaxPeaks(maxPeaks);
    output.SetPeakCount(0);
}

// The acceptance floor at the lower neighbour of every candidate bin, computed once for a size,
// a range and a rounding mode: the same single-precision values the search would compute at
// each maximum.
const float* SpectralPeakDetect::Floors(TSize n, float range)
{
    const int rounding = std::fegetround();
    if (mFloorSize != n || !(mFloorRange == range) || mFloorRounding != rounding) {
        const BinScale scale{2.0f * range, static_cast<float>(n), static_cast<float>(2 * n)};
        const auto bins = static_cast<std::size_t>(n);
        mFloors.resize(bins);
        mFloorPowerLow.resize(bins);
        mFloorPowerHigh.resize(bins);
        for (std::size_t j = 0; j < bins; ++j) {
            const float floor = Threshold(scale.FreqOf(static_cast<float>(j)));
            mFloors[j] = floor;
            // 0.1 % on either side of the floor's squared magnitude (see PowerLevels).
            const double power = std::pow(10.0, static_cast<double>(floor) / 10.0);
            mFloorPowerLow[j] = static_cast<float>(power / 1.001);
            mFloorPowerHigh[j] = static_cast<float>(power * 1.001);
        }
        mFloorSize = n;
        mFloorRange = range;
        mFloorRounding = rounding;
    }
    return mFloors.data();
}

template <class Levels, class PhasePairs, class Plateau>
void SpectralPeakDetect::Detect(TSize n, float range, Levels& levels, PhasePairs phasePairs,
                                Plateau plateau, SpectralPeakArray& output)
{
    const TSize maxPeaks = mConfig.GetMaxPeaks();
    const float maxFreq = mConfig.GetMaxFreq();
    const BinScale scale{2.0f * range, static_cast<float>(n), static_cast<float>(2 * n)};
    DataArray& outMag = output.GetMagBuffer();
    DataArray& outFreq = output.GetFreqBuffer();
    DataArray& outPhase = output.GetPhaseBuffer();
    DataArray& outPos = output.GetBinPosBuffer();
    DataArray& outWidth = output.GetBinWidthBuffer();

    // Per peak, the lower of the two bins its phase is interpolated between (-1 once the
    // plateau lookup gave it) and the fraction of the way to the upper one.
    mPhaseLow.resize(static_cast<std::size_t>(std::max<TSize>(maxPeaks, 0)));
    mPhaseFraction.resize(mPhaseLow.size());
    TSize nPeaks = 0;
    int count = 0; // bins walked since the last valley, the width of a peak still open
    auto lastOpen = [&]() { return nPeaks > 0 && outWidth[nPeaks - 1] == 0; };

    // At bin k = j + 1, g is the level at j, h at k and m at k + 1; gh says how g compares
    // with h, mh how m does (the next bin's gh is this one's mh seen from the other side).
    TIndex j = 0;
    unsigned nextGh = n >= 3 ? levels.Compare(0, 1) : 0u;
    for (; j <= n - 3; ++j) {
        if (nPeaks >= maxPeaks)
            break;
        // A run of bins on one slope only counts towards the open peak's width.
        const TIndex run = levels.Monotone(j + 1, nextGh, n - 2);
        j += run;
        count += static_cast<int>(run);
        if (j > n - 3)
            break;
        const TIndex k = j + 1;
        const unsigned gh = nextGh;
        const unsigned mh = levels.Compare(k + 1, k);
        nextGh = Reversed(mh);
        const bool gEqualsH = (gh & kEqual) != 0;
        const bool mEqualsH = (mh & kEqual) != 0;
        if (gEqualsH && mEqualsH) {
            if (lastOpen())
                outWidth[nPeaks - 1] = static_cast<float>(count);
            count = 1;
            continue;
        }
        if ((gh & (kAbove | kEqual)) != 0 && (mh & (kAbove | kEqual)) != 0) {
            if (lastOpen())
                outWidth[nPeaks - 1] = static_cast<float>(count);
            count = 0;
        }
        if ((gh & (kBelow | kEqual)) != 0 && (mh & (kBelow | kEqual)) != 0 &&
            levels.AboveFloor(k, j)) {
            if (lastOpen()) {
                // No valley since the previous peak: it gets the bins up to half-way to this one.
                const int lastBin = scale.BinOf(outFreq[nPeaks - 1]);
                const int d = static_cast<int>(0.5 * (k - lastBin));
                outWidth[nPeaks - 1] = static_cast<float>(count - d);
                count = d;
            }
            if (gEqualsH && (mh & kBelow) != 0 && nPeaks > 0) {
                // End of a plateau: the peak made at its start moves to the plateau's middle.
                const TIndex last = nPeaks - 1;
                const float lastPos = outPos[last];
                const float pos =
                    static_cast<float>(lastPos + 0.5 * (k - static_cast<double>(lastPos)));
                const float f = scale.FreqOf(pos);
                outFreq[last] = f;
                plateau(f, outMag[last], outPhase[last]);
                mPhaseLow[static_cast<std::size_t>(last)] = -1;
                outWidth[last] =
                    static_cast<float>(static_cast<int>(static_cast<float>(k) - lastPos));
                outPos[last] = pos;
            } else {
                const float g = levels.Db(j);
                const float h = levels.Db(k);
                const float m = levels.Db(k + 1);
                const float p = 0.5f * (g - m) / (g - 2.0f * h + m);
                const float pos = static_cast<float>(k) + p;
                const float amp = h - 0.25f * (g - m) * p;
                const float f = scale.FreqOf(pos);
                if (f > maxFreq)
                    break;
                const auto at = static_cast<std::size_t>(nPeaks);
                mPhaseLow[at] = p >= 0 ? k : k - 1;
                mPhaseFraction[at] = p >= 0 ? p : p + 1.0f;
                outMag.Append(amp);
                outFreq.Append(f);
                outPhase.Append(0.0f);
                outPos.Append(pos);
                outWidth.Append(0.0f);
                ++nPeaks;
            }
        }
        ++count;
    }

    if (lastOpen()) {
        const int lastBin = scale.BinOf(outFreq[nPeaks - 1]);
        outWidth[nPeaks - 1] = static_cast<float>(count - static_cast<int>(0.5 * (j - lastBin)));
    }

    // The phases, between the phases of the two bins around each peak, the shorter way round.
    const auto peaks = static_cast<std::size_t>(nPeaks);
    mPhasePairs.resize(2 * peaks);
    phasePairs(mPhaseLow.data(), peaks, mPhasePairs.data());
    for (std::size_t p = 0; p < peaks; ++p) {
        if (mPhaseLow[p] < 0)
            continue;
        float phi0 = mPhasePairs[2 * p];
        float phi1 = mPhasePairs[2 * p + 1];
        const float t = mPhaseFraction[p];
        if (std::fabs(phi1 - phi0) > kPiFloat) {
            if (phi1 > 0)
                phi0 += kTwoPiFloat;
            else
                phi1 += kTwoPiFloat;
        }
        outPhase[static_cast<TIndex>(p)] = phi0 + t * (phi1 - phi0);
    }
}

} // namespace ODSP
