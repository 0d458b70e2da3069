// Sine spectrum synthesis from the window-transform lobe table.
#include "analysis/SynthSineSpectrum.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>

namespace ODSP {

namespace {

double Sinc(double u)
{
    return u == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
}

// The four-term Blackman-Harris 92 dB window's transform at x bins, normalised to 1 at 0.
double LobeFunction(double x)
{
    const double a[4] = {0.35875, 0.48829, 0.14128, 0.01168};
    double w = a[0] * Sinc(x);
    for (int k = 1; k <= 3; ++k)
        w += a[k] / 2 * (Sinc(x - k) + Sinc(x + k));
    return w / a[0];
}

const std::array<double, SynthSineSpectrum::kLobeTableSize>& LobeTable()
{
    static const std::array<double, SynthSineSpectrum::kLobeTableSize> table = [] {
        // Built once under round-to-nearest whatever mode the first caller runs in, so the
        // stored digits never depend on when the table was first needed.
        ScopedRoundingMode nearest(RoundingMode::Nearest);
        std::array<double, SynthSineSpectrum::kLobeTableSize> t{};
        for (int i = 0; i < SynthSineSpectrum::kLobeTableSize; ++i) {
            const double x = (i - 2048) / double(SynthSineSpectrum::kLobePointsPerBin);
            char text[32];
            std::snprintf(text, sizeof text, "%.6e", LobeFunction(x));
            t[i] = std::strtod(text, nullptr);
        }
        return t;
    }();
    return table;
}

} // namespace

double SynthSineSpectrum::LobeValue(int i)
{
    return i >= 0 && i < kLobeTableSize ? LobeTable()[i] : 0.0;
}

SynthSineSpectrum::SynthSineSpectrum()
{
    Configure(SynthSineSpectrumConfig());
}

bool SynthSineSpectrum::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    WindowGeneratorConfig window;
    window.SetType(EWindowType(EWindowType::eBlackmanHarris92));
    window.SetSize(kLobeTableSize);
    window.SetMaxSize(kLobeTableSize);
    window.SetNormalize(EWindowNormalize(EWindowNormalize::eNone));
    window.SetInvert(false);
    mWindow.Configure(window); // the lobe table is constant data: the result is not needed
    LobeTable();
    mShape = SpectrumConfig();
    SpecTypeFlags complexOnly;
    complexOnly.bComplex = true;
    complexOnly.bPolar = false;
    complexOnly.bMagPhase = false;
    complexOnly.bMagPhaseBPF = false;
    mShape.SetType(complexOnly);
    mShape.SetScale(EScale(EScale::eLinear));
    mDefaultRange = mShape.GetSpectralRange();
    return true;
}

bool SynthSineSpectrum::Do()
{
    return ConsumeAndProduce(Do(mInput.GetData(), mOutput.GetData()), mInput, mOutput);
}

bool SynthSineSpectrum::Do(const SpectralPeakArray& peaks, Spectrum& spectrum)
{
    const TSize n = std::max<TSize>(mConfig.GetSpectrumSize(), 0);
    if (mAccumulation.GetCapacity() != n)
        mAccumulation.Resize(n);
    mAccumulation.SetSize(n);
    for (TIndex i = 0; i < n; ++i)
        mAccumulation[i] = Complex(0, 0);

    RenderPeaks(peaks, n);

    mShape.SetSize(n);
    mShape.SetSpectralRange(spectrum.HasSpectralRange() ? spectrum.GetSpectralRange()
                                                        : mDefaultRange);
    spectrum.Configure(mShape);

    // A spectrum viewing a foreign buffer gets an owning array of its own first; one that owns
    // its values keeps their buffer, so a rendering of the same size allocates nothing.
    Array<Complex>& values = spectrum.GetComplexArray();
    if (!values.OwnsBuffer()) {
        values.Resize(0);
        values.SetStep(1);
    }
    values = mAccumulation;
    return true;
}

void SynthSineSpectrum::RenderPeaks(const SpectralPeakArray& peaks, TSize n)
{
    const TSize count = peaks.GetPeakCount();
    if (n <= 0 || count == 0 || !peaks.HasFreqBuffer() || !peaks.HasMagBuffer())
        return;

    // Zero padding widens the lobe to 8 * 2^Z bins read every 512 / 2^Z table points; the
    // first bin lies 4 * 2^Z - 1 bins below the peak's bin, as it does without padding.
    const int z = std::isfinite(mConfig.GetZeroPadding())
                      ? std::clamp(static_cast<int>(mConfig.GetZeroPadding()), 0, 9)
                      : 0;
    const int widen = 1 << z;
    const int lobeBins = 8 * widen;
    const int step = kLobePointsPerBin / widen;
    const int below = 4 * widen - 1;

    const TData binsPerHertz = static_cast<TData>(2 * n - 2) / mConfig.GetSamplingRate();
    const bool log = peaks.GetScale().GetValue() == EScale::eLog;
    const DataArray& mags = peaks.GetMagBuffer();
    const DataArray& freqs = peaks.GetFreqBuffer();
    const bool hasPhase = peaks.HasPhaseBuffer();
    const auto& table = LobeTable();

    // The peaks whose lobes reach the folded range, with their amplitudes (in the caller's
    // rounding mode, as the accumulation) and the cosines and sines of their phases. The sines
    // and cosines are made under round-to-nearest, where the maths library computes them in any
    // mode: the same values, without its switching the mode to nearest and back for every peak
    // (the analysis runs truncating, and a switch costs more than the sine itself).
    const auto peakCount = static_cast<std::size_t>(count);
    if (mPeakAmp.size() < peakCount) {
        mPeakAmp.resize(peakCount);
        mPeakCos.resize(peakCount);
        mPeakSin.resize(peakCount);
        mPeakBin.resize(peakCount);
    }
    std::size_t used = 0;
    // Harmonic tracking leaves the slots it found nothing for at one level: its amplitude is
    // made once.
    TData lastMag = 0;
    double lastAmplitude = 0.0;
    bool haveLast = false;
    for (TIndex i = 0; i < count; ++i) {
        const double b = static_cast<double>(freqs[i]) * static_cast<double>(binsPerHertz);
        // A lobe wholly outside the folded range adds nothing; checking first keeps the bin
        // number within an int.
        if (!(b > -double(n + lobeBins)) || !(b < double(2 * n + lobeBins)))
            continue;
        double amplitude = static_cast<double>(mags[i]);
        if (log) {
            if (!haveLast || !(mags[i] == lastMag)) {
                lastMag = mags[i];
                lastAmplitude = std::pow(10.0, mags[i] / 20.0);
                haveLast = true;
            }
            amplitude = lastAmplitude;
        }
        mPeakAmp[used] = amplitude;
        mPeakCos[used] = hasPhase ? static_cast<double>(peaks.GetPhaseBuffer()[i]) : 0.0;
        mPeakBin[used] = b;
        ++used;
    }
    {
        ScopedRoundingMode nearest(RoundingMode::Nearest);
        for (std::size_t p = 0; p < used; ++p) {
            const double phi = mPeakCos[p];
            mPeakCos[p] = std::cos(phi);
            mPeakSin[p] = std::sin(phi);
        }
    }

    // Each lobe's bins in ascending order, cut into the runs that fold below bin 0, land on
    // bin 0, land inside, land on the last bin and fold above it: the same sums in the same
    // order as testing every bin, without the tests.
    Complex* acc = mAccumulation.GetPtr();
    const long last = static_cast<long>(n) - 1;
    for (std::size_t p = 0; p < used; ++p) {
        const double amplitude = mPeakAmp[p];
        const double c = mPeakCos[p], s = mPeakSin[p];
        const double b = mPeakBin[p];
        const double f = b - std::floor(b);
        const long k0 = static_cast<long>(std::trunc(b)) - below;
        const int e = static_cast<int>(std::trunc(step * (1 - f) + 0.5));
        const auto value = [&](int j, TData& re, TData& im) {
            // Points past the table's end are 0.
            const int at = e + step * j;
            const double g = at < kLobeTableSize ? amplitude * table[at] : 0.0;
            re = static_cast<TData>(g * c);
            im = static_cast<TData>(g * s);
        };
        // j runs over [jBegin, jEnd) of the lobe where k = k0 + j lies in [from, to).
        const auto span = [&](long from, long to, int& jBegin, int& jEnd) {
            jBegin = static_cast<int>(std::clamp(from - k0, 0L, static_cast<long>(lobeBins)));
            jEnd = static_cast<int>(std::clamp(to - k0, 0L, static_cast<long>(lobeBins)));
        };
        int j0;
        int j1;
        TData re;
        TData im;
        // Below bin 0: folds onto bin -k (a spectrum too small to hold it drops it).
        span(-2L * n, 0, j0, j1);
        for (int j = j0; j < j1; ++j) {
            const long k = -(k0 + j);
            if (k > last)
                continue;
            value(j, re, im);
            acc[k] = Complex(acc[k].Real() + re, acc[k].Imag() - im);
        }
        span(0, 1, j0, j1);
        for (int j = j0; j < j1; ++j) {
            value(j, re, im);
            acc[0].SetReal(acc[0].Real() + 2 * re);
        }
        span(1, last, j0, j1);
        for (int j = j0; j < j1; ++j) {
            value(j, re, im);
            Complex& bin = acc[k0 + j];
            bin = Complex(bin.Real() + re, bin.Imag() + im);
        }
        if (last > 0) {
            span(last, last + 1, j0, j1);
            for (int j = j0; j < j1; ++j) {
                value(j, re, im);
                acc[last].SetReal(acc[last].Real() + 2 * re);
            }
        }
        // Above the last bin: folds onto bin 2n - 2 - k.
        span(last + 1, 2 * last + 1, j0, j1);
        for (int j = j0; j < j1; ++j) {
            value(j, re, im);
            Complex& bin = acc[2 * last - (k0 + j)];
            bin = Complex(bin.Real() + re, bin.Imag() - im);
        }
    }
}

} // namespace ODSP
