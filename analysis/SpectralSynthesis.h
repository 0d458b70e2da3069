// Turns one spectrum back into one frame of 2 * hop samples ready for overlap-add: inverse
// transform, rotation of the window centre back to the middle, division by the analysis window
// and weighting with a short synthesis window.
//
// Configuration allocates the work records and generates the windows; a frame allocates
// nothing beyond what the inverse transform needs for an input without complex values.
#pragma once

#include "analysis/CircularShift.h"
#include "analysis/IFFT_rfftw.h"
#include "analysis/WindowGenerator.h"
#include "odsp/Audio.h"
#include "odsp/BinaryAudioOp.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/SpectralSynthesisConfig.h"
#include "odsp/Spectrum.h"

namespace ODSP {

class SpectralSynthesis : public ProcessingComposite
{
public:
    SpectralSynthesis();
    const char* GetClassName() const override { return "SpectralSynthesis"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One frame of 2 * hop samples into output, whose buffer must hold them (a shorter one is
    // refused: false, nothing written). The input gains a complex representation when it
    // lacks one.
    bool Do(Spectrum& input, Audio& output);
    // From the ports; the in port consumes one spectrum and the out port produces one frame.
    bool Do() override;

    InPort<Spectrum>& GetInput() { return mInput; }
    AudioOutPort& GetOutput() { return mOutput; }
    // The synthesis window times the reciprocal of the analysis window's middle, 2 * hop samples.
    const Audio& GetCombinedWindow() const { return mCombinedWindow; }
    IFFT_rfftw& GetIFFT() { return mIFFT; }
    CircularShift& GetCircularShift() { return mCircularShift; }
    WindowGenerator& GetAnalWindowGenerator() { return mAnalWindowGen; }
    WindowGenerator& GetSynthWindowGenerator() { return mSynthWindowGen; }

protected:
    // Answers true even when a child refuses its configuration; that child stays unconfigured.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    bool ConfigureChildren();
    void ConfigureData();

    SpectralSynthesisConfig mConfig;
    Audio mTransformOutput;
    Audio mWindowSpan;
    Audio mFrame;
    Audio mUnused;
    Audio mCombinedWindow;
    WindowGenerator mAnalWindowGen;
    WindowGenerator mSynthWindowGen;
    AudioMultiplier mMultiplier;
    CircularShift mCircularShift;
    IFFT_rfftw mIFFT;
    InPort<Spectrum> mInput{"Input", this};
    AudioOutPort mOutput{"Output", this};
};

} // namespace ODSP
