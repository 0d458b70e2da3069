// Resynthesis of sinusoidal peaks and a residual spectrum into sound: per frame the peaks get
// their phases and are rendered into a spectrum, the residual is added, and the sinusoidal,
// residual and summed spectra become three continuous signals by spectral synthesis and
// overlap-add.
//
// Configured and run on one thread. A frame allocates only where its children do.
#pragma once

#include "analysis/OverlapAdd.h"
#include "analysis/PhaseManagement.h"
#include "analysis/SpectralSynthesis.h"
#include "analysis/SpectrumAdder2.h"
#include "analysis/SynthSineSpectrum.h"
#include "odsp/InControl.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/SMSSynthesisConfig.h"

namespace ODSP {

class SMSSynthesis : public ProcessingComposite
{
public:
    SMSSynthesis();
    const char* GetClassName() const override { return "SMSSynthesis"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One frame. The peaks' phases are rewritten; the sinusoidal and summed spectra are
    // filled; each audio block receives the next hop samples of its signal.
    bool Do(SpectralPeakArray& peaks, Spectrum& residual, Spectrum& sinusoidal, Spectrum& summed,
            Audio& summedAudio, Audio& sinusoidalAudio, Audio& residualAudio);
    // The same on the ports' current data; then both in ports consume and all out ports produce.
    bool Do() override;

    InControl& GetCurrentTime() { return mCurrentTime; }
    InControl& GetCurrentPitch() { return mCurrentPitch; }
    PhaseManagement& GetPhaseManagement() { return mPhaseMan; }
    int GetFrameCount() const { return mFrameCounter; }

    InPort<SpectralPeakArray>& GetInputSinPeaks() { return mInputSinPeaks; }
    InPort<Spectrum>& GetInputResSpectrum() { return mInputResSpectrum; }
    OutPort<Spectrum>& GetOutputSinSpectrum() { return mOutputSinSpectrum; }
    OutPort<Spectrum>& GetOutputSpectrum() { return mOutputSpectrum; }
    AudioOutPort& GetOutputAudio() { return mOutputAudio; }
    AudioOutPort& GetOutputResAudio() { return mOutputResAudio; }
    AudioOutPort& GetOutputSinAudio() { return mOutputSinAudio; }

protected:
    // Answers true even when a child refuses its configuration. "CurrentTime" becomes -1, so
    // frame times come from the frame counter until a time is sent.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    bool ConfigureChildren();
    void ConfigureData();

    SMSSynthesisConfig mConfig;
    SpectralSynthesis mSpectralSynthSum;
    SpectralSynthesis mSpectralSynthRes;
    SpectralSynthesis mSpectralSynthSin;
    SynthSineSpectrum mSynthSineSpectrum;
    PhaseManagement mPhaseMan;
    SpectrumAdder2 mAdder;
    OverlapAdd mOverlapAddSin;
    OverlapAdd mOverlapAddRes;
    OverlapAdd mOverlapAddGlobal;
    Audio mWorkAudio;
    int mFrameCounter = 0;
    InPort<SpectralPeakArray> mInputSinPeaks{"InputSinPeaks", this};
    InPort<Spectrum> mInputResSpectrum{"InputResSpectrum", this};
    OutPort<Spectrum> mOutputSinSpectrum{"OutputSinSpectrum", this};
    OutPort<Spectrum> mOutputSpectrum{"OutputSpectrum", this};
    AudioOutPort mOutputAudio{"OutputAudio", this};
    AudioOutPort mOutputResAudio{"OutputResAudio", this};
    AudioOutPort mOutputSinAudio{"OutputSinAudio", this};
    InControl mCurrentTime{"CurrentTime", this};
    InControl mCurrentPitch{"CurrentPitch", this};
};

} // namespace ODSP
