// Peak picking with parabolic interpolation on dB magnitudes and a frequency-dependent floor.
#include "analysis/SpectralPeakDetect.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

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
    const float* power;
    float* db;
    std::uint32_t* made;
    std::uint32_t frame;
    const float* floor;
    const float* floorLow;  // squared magnitudes below it are below the floor
    const float* floorHigh; // squared magnitudes above it are above the floor

    static constexpr float kApart = 1.001f;
    // Below -180 dB the order may not hold (a zero magnitude reads -200 dB), nor beyond the
    // floats: those bins are compared by their levels.
    static constexpr float kLeast = 1e-18f;
    static bool Ordered(float p) { return p >= kLeast && p <= std::numeric_limits<float>::max(); }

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
    // but the walk. Most of a spectrum's bins lie on the flanks of its lobes.
    TIndex Monotone(TIndex k, unsigned gh, TIndex last) const
    {
        TIndex i = k;
        if (gh == kBelow) {
            while (i <= last && Ordered(power[i]) && Ordered(power[i + 1]) &&
                   power[i + 1] > power[i] * kApart)
                ++i;
        } else if (gh == kAbove) {
            while (i <= last && Ordered(power[i]) && Ordered(power[i + 1]) &&
                   power[i] > power[i + 1] * kApart)
                ++i;
        }
        return i - k;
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
        n, input.GetSpectralRange(), levels, [&](TIndex k) { return phase[k]; },
        [&](float f, float& mag, float& ph) {
            mag = input.GetMag(f);
            ph = input.GetPhase(f);
        },
        output);
    return true;
}

// A transform's complex values give the levels and phases exactly as its magnitude-and-phase
// form would hold them; the levels are compared through the squared magnitudes (PowerLevels)
// and the phases made only where a peak needs them.
bool SpectralPeakDetect::DetectOnComplex(const Spectrum& input, SpectralPeakArray& output)
{
    PrepareOutput(output);
    const TSize n = input.GetprSize();
    const Array<Complex>& values = input.GetComplexArray();
    if (n - 2 <= 0 || values.Size() < n)
        return true;
    const auto bins = static_cast<std::size_t>(n);
    mPowers.resize(bins);
    mDecibels.resize(bins);
    mDecibelFrame.resize(bins, 0);
    if (++mFrameCount == 0) {
        std::fill(mDecibelFrame.begin(), mDecibelFrame.end(), 0);
        mFrameCount = 1;
    }
    const Complex* c = &values[0];
    float* power = mPowers.data();
    for (std::size_t i = 0; i < bins; ++i) {
        // As the magnitude computes it, before its square root.
        const TData re = c[i].Real();
        const TData im = c[i].Imag();
        power[i] = re * re + im * im;
    }
    const float range = input.GetSpectralRange();
    const float* floor = Floors(n, range);
    PowerLevels levels{power, mDecibels.data(),      mDecibelFrame.data(),  mFrameCount,
                       floor, mFloorPowerLow.data(), mFloorPowerHigh.data()};
    Detect(
        n, range, levels, [&](TIndex k) { return Spectrum::PhaseOf(values[k]); },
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

template <class Levels, class PhaseAt, class Plateau>
void SpectralPeakDetect::Detect(TSize n, float range, Levels& levels, PhaseAt phaseAt,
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
                float phi0;
                float phi1;
                float t;
                if (p >= 0) {
                    phi0 = phaseAt(k);
                    phi1 = phaseAt(k + 1);
                    t = p;
                } else {
                    phi0 = phaseAt(k - 1);
                    phi1 = phaseAt(k);
                    t = p + 1.0f;
                }
                if (std::fabs(phi1 - phi0) > kPiFloat) {
                    if (phi1 > 0)
                        phi0 += kTwoPiFloat;
                    else
                        phi1 += kTwoPiFloat;
                }
                const float ph = phi0 + t * (phi1 - phi0);
                outMag.Append(amp);
                outFreq.Append(f);
                outPhase.Append(ph);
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
}

} // namespace ODSP
