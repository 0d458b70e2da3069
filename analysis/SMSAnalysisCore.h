// One frame of sound analysed into a sinusoidal part and a residual: two windowed transforms
// (one for the sinusoids, one for the residual), peak detection, fundamental detection,
// sinusoidal tracking, the tracked sines rendered as a spectrum, and that spectrum subtracted
// from the residual transform.
//
// Audio enters through the publisher "Input Audio", which feeds both transforms from one
// stream; the results are visible through five out-port publishers. Runs on the analysis
// thread.
#pragma once

#include "analysis/FundFreqDetect.h"
#include "analysis/SinTracking.h"
#include "analysis/SpectralAnalysis.h"
#include "analysis/SpectralPeakDetect.h"
#include "analysis/SpectrumSubstracter2.h"
#include "analysis/SynthSineSpectrum.h"
#include "odsp/Fundamental.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/SpectralPeakArray.h"
#include "odsp/Spectrum.h"

namespace ODSP {

class SMSAnalysisCore : public ProcessingComposite
{
public:
    // Builds and connects the network, then configures it with the default configuration.
    SMSAnalysisCore();
    ~SMSAnalysisCore() override = default;

    // One frame through every stage in order; false, with nothing run, when either transform
    // lacks input.
    bool Do() override;
    const char* GetClassName() const override { return "SMSAnalysisCore"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    AudioInPortPublisher& GetInputAudio() { return mInputAudio; }
    OutPortPublisher<Spectrum>& GetResidualBranchSpectrum() { return mResBranchSpectrum; }
    OutPortPublisher<Spectrum>& GetSinusoidalBranchSpectrum() { return mSinBranchSpectrum; }
    OutPortPublisher<SpectralPeakArray>& GetSinusoidalPeaks() { return mSinPeaks; }
    OutPortPublisher<Fundamental>& GetFundamental() { return mFundamental; }
    OutPortPublisher<Spectrum>& GetResidualSpectrum() { return mResidualSpectrum; }

    // Whether the residual branch's spectrum, the synthesised sines subtracted from it and the
    // residual itself are complex values only (the published residual branch and residual
    // spectra then hold no magnitudes or phases) or magnitudes and phases (the default). Complex
    // values spare an angle and a square root made and undone for every bin of every frame; the
    // residual's magnitudes differ from the default's by rounding. Takes effect at once.
    void SetResidualInComplex(bool complex);
    bool ResidualInComplex() const { return mResidualInComplex; }

    SpectralAnalysis& GetSinSpectralAnalysis() { return mSinAnalysis; }
    SpectralAnalysis& GetResSpectralAnalysis() { return mResAnalysis; }
    SpectralPeakDetect& GetPeakDetect() { return mPeakDetect; }
    FundFreqDetect& GetFundFreqDetect() { return mFundDetect; }
    SinTracking& GetSinTracking() { return mSinTracking; }
    SynthSineSpectrum& GetSynthSineSpectrum() { return mSynthSineSpectrum; }
    SpectrumSubstracter2& GetSpectrumSubstracter() { return mSubstracter; }

protected:
    // Configures every stage from its part of the configuration; always true, whatever the
    // stages answer (their failures stay in their status texts).
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    // Re-centres the stream feeding "Input Audio", then starts the stages in order.
    bool ConcreteStart() override;

private:
    void ConfigureChildren();
    void ConfigureData();
    void ConnectNetwork();

    SMSAnalysisConfig mConfig;
    bool mResidualInComplex = false;
    SpectralAnalysis mSinAnalysis;
    SpectralAnalysis mResAnalysis;
    SpectralPeakDetect mPeakDetect;
    FundFreqDetect mFundDetect;
    SinTracking mSinTracking;
    SynthSineSpectrum mSynthSineSpectrum;
    SpectrumSubstracter2 mSubstracter;
    AudioInPortPublisher mInputAudio{"Input Audio", this};
    OutPortPublisher<Spectrum> mResBranchSpectrum{"Residual Branch Spectrum", this};
    OutPortPublisher<Spectrum> mSinBranchSpectrum{"Sinusoidal Branch Spectrum", this};
    OutPortPublisher<SpectralPeakArray> mSinPeaks{"Sinusoidal Peaks", this};
    OutPortPublisher<Fundamental> mFundamental{"Fundamental", this};
    OutPortPublisher<Spectrum> mResidualSpectrum{"Residual Spectrum", this};
};

} // namespace ODSP
