// Sine spectrum synthesis: renders a frame's sinusoidal peaks into a complex spectrum, each peak
// as the main lobe of the Blackman-Harris 92 dB window's transform at its frequency, scaled by
// its amplitude and turned by its phase.
//
// Runs on the analysis thread. Configuring may allocate; rendering reuses the accumulation
// buffer and allocates only when the spectrum size grows.
#pragma once

#include "analysis/WindowGenerator.h"
#include "odsp/Array.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/SpectralPeakArray.h"
#include "odsp/Spectrum.h"
#include "odsp/SynthSineSpectrumConfig.h"

#include <vector>

namespace ODSP {

class SynthSineSpectrum : public Processing
{
public:
    // The lobe table covers -4 <= x < 4 bins at 512 points per bin.
    static constexpr int kLobeTableSize = 4096;
    static constexpr int kLobePointsPerBin = 512;

    SynthSineSpectrum();
    const char* GetClassName() const override { return "SynthSineSpectrum"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One frame from the ports, then both ports move on.
    bool Do() override;
    // Renders every peak into the spectrum: linear scale, complex values only, SpectrumSize
    // bins; the spectrum's spectral range is left as it was.
    bool Do(const SpectralPeakArray& peaks, Spectrum& spectrum);

    // The transform of the window at x = (i - 2048) / 512 bins, 1 at the centre, rounded to
    // seven significant digits; indexes outside the table read 0.
    static double LobeValue(int i);

    InPort<SpectralPeakArray>& GetInput() { return mInput; }
    OutPort<Spectrum>& GetOutput() { return mOutput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    void RenderPeaks(const SpectralPeakArray& peaks, TSize n);

    SynthSineSpectrumConfig mConfig;
    InPort<SpectralPeakArray> mInput{"Input", this};
    OutPort<Spectrum> mOutput{"Output", this};
    Array<Complex> mAccumulation;
    // The output's shape (complex values only, linear), made at the configuration so that a
    // rendering allocates no configuration record; and the range it has by default.
    SpectrumConfig mShape;
    TData mDefaultRange = 0;
    // Per rendered peak: amplitude, cosine and sine of the phase, bin position.
    std::vector<double> mPeakAmp;
    std::vector<double> mPeakCos;
    std::vector<double> mPeakSin;
    std::vector<double> mPeakBin;
    WindowGenerator mWindow;
};

} // namespace ODSP
