// Peak picking with parabolic interpolation on dB magnitudes and a frequency-dependent floor.
#include "analysis/SpectralPeakDetect.h"

#include <cfenv>
#include <cmath>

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
    Detect(
        n, input.GetSpectralRange(), &input.GetMagBuffer()[0], [&](TIndex k) { return phase[k]; },
        [&](float f, float& mag, float& ph) {
            mag = input.GetMag(f);
            ph = input.GetPhase(f);
        },
        output);
    return true;
}

// The magnitudes in dB are made for every bin (the search compares neighbours everywhere), the
// phases only where a peak needs them: a transform's complex values give both exactly as its
// magnitude-and-phase form would hold them, at a fraction of the cost.
bool SpectralPeakDetect::DetectOnComplex(const Spectrum& input, SpectralPeakArray& output)
{
    PrepareOutput(output);
    const TSize n = input.GetprSize();
    const Array<Complex>& values = input.GetComplexArray();
    if (n - 2 <= 0 || values.Size() < n)
        return true;
    mDecibels.resize(static_cast<std::size_t>(n));
    for (TIndex i = 0; i < n; ++i)
        mDecibels[static_cast<std::size_t>(i)] =
            Spectrum::DecibelOf(Spectrum::MagnitudeOf(values[i]));
    Detect(
        n, input.GetSpectralRange(), mDecibels.data(),
        [&](TIndex k) { return Spectrum::PhaseOf(values[k]); },
        [&](float f, float& mag, float& ph) {
            // The bin lookups of a magnitude-and-phase spectrum: the bin rounded in the current
            // mode, 0 outside the bins.
            const TIndex k = input.BinOf(f);
            const bool inside = k >= 0 && k < n;
            mag = inside ? mDecibels[static_cast<std::size_t>(k)] : 0.0f;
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
        mFloors.resize(static_cast<std::size_t>(n));
        for (TIndex j = 0; j < n; ++j)
            mFloors[static_cast<std::size_t>(j)] = Threshold(scale.FreqOf(static_cast<float>(j)));
        mFloorSize = n;
        mFloorRange = range;
        mFloorRounding = rounding;
    }
    return mFloors.data();
}

template <class PhaseAt, class Plateau>
void SpectralPeakDetect::Detect(TSize n, float range, const float* mag, PhaseAt phaseAt,
                                Plateau plateau, SpectralPeakArray& output)
{
    const TSize maxPeaks = mConfig.GetMaxPeaks();
    const float maxFreq = mConfig.GetMaxFreq();
    const BinScale scale{2.0f * range, static_cast<float>(n), static_cast<float>(2 * n)};
    const float* floor = Floors(n, range);
    DataArray& outMag = output.GetMagBuffer();
    DataArray& outFreq = output.GetFreqBuffer();
    DataArray& outPhase = output.GetPhaseBuffer();
    DataArray& outPos = output.GetBinPosBuffer();
    DataArray& outWidth = output.GetBinWidthBuffer();

    TSize nPeaks = 0;
    int count = 0; // bins walked since the last valley, the width of a peak still open
    auto lastOpen = [&]() { return nPeaks > 0 && outWidth[nPeaks - 1] == 0; };

    TIndex j = 0;
    for (; j <= n - 3; ++j) {
        const TIndex k = j + 1;
        const float g = mag[j];
        const float h = mag[k];
        const float m = mag[k + 1];
        if (nPeaks >= maxPeaks)
            break;
        if (g == h && h == m) {
            if (lastOpen())
                outWidth[nPeaks - 1] = static_cast<float>(count);
            count = 1;
            continue;
        }
        if (g >= h && m >= h) {
            if (lastOpen())
                outWidth[nPeaks - 1] = static_cast<float>(count);
            count = 0;
        }
        if (h >= g && h >= m && h > floor[j]) {
            if (lastOpen()) {
                // No valley since the previous peak: it gets the bins up to half-way to this one.
                const int lastBin = scale.BinOf(outFreq[nPeaks - 1]);
                const int d = static_cast<int>(0.5 * (k - lastBin));
                outWidth[nPeaks - 1] = static_cast<float>(count - d);
                count = d;
            }
            if (g == h && h > m && nPeaks > 0) {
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
