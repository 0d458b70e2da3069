// Spectrum of one block of audio: windowed, zero-padded to a power-of-two length, rotated so
// the window's centre comes first (zero phase), and transformed.
//
// Runs on one thread (the editor's, during analysis). Configuration sizes every buffer and
// computes the window once; a block then costs one copy, one multiplication, one rotation and
// one real FFT, and allocates nothing when the output spectrum is sized as configured.
#pragma once

#include "analysis/CircularShift.h"
#include "analysis/FFT_rfftw.h"
#include "analysis/WindowGenerator.h"
#include "odsp/Audio.h"
#include "odsp/BinaryAudioOp.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/SpectralAnalysisConfig.h"
#include "odsp/Spectrum.h"

namespace ODSP {

class SpectralAnalysis : public ProcessingComposite
{
public:
    // Configured with the default configuration: a 513-sample "BlackmanHarris92" window into
    // a 512-point transform.
    SpectralAnalysis();
    ~SpectralAnalysis() override = default;

    // The in port's current block into the out port's current spectrum; then the in port
    // moves on by its hop and the out port by one spectrum.
    bool Do() override;
    // One windowed transform. All but the last sample of the input block are used, cut or
    // zero-filled to the window length less one, then zero-padded to the FFT size. The output
    // receives FFT size / 2 + 1 bins over half the input's sample rate.
    bool Do(const Audio& input, Spectrum& output);
    const char* GetClassName() const override { return "SpectralAnalysis"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // A spectrum laid out as the analysis fills it (magnitude and phase, FFT size / 2 + 1 bins).
    const Spectrum& GetPrototype() const { return mPrototype; }
    // The representations the port form's spectra are given (magnitude and phase unless set):
    // a reader that needs the phases of a few bins only takes the complex values and spares the
    // conversion of every bin.
    void SetOutputType(const SpecTypeFlags& type) { mOutputType = type; }
    // The precomputed window: the window's samples without its last, zero-padded to the FFT size.
    const Audio& GetWindow() const { return mWindow; }
    AudioInPort& GetInput() { return mInput; }
    OutPort<Spectrum>& GetOutput() { return mOutput; }
    WindowGenerator& GetWindowGenerator() { return mWindowGenerator; }
    CircularShift& GetCircularShift() { return mCircularShift; }
    FFT_rfftw& GetFFT() { return mFFT; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    SpectralAnalysisConfig mConfig;
    WindowGenerator mWindowGenerator;
    AudioMultiplier mMultiplier;
    CircularShift mCircularShift;
    FFT_rfftw mFFT;
    Audio mWork;
    Audio mWindow;
    Spectrum mPrototype;
    SpecTypeFlags mOutputType;
    AudioInPort mInput{"Input", this};
    OutPort<Spectrum> mOutput{"Output", this};
};

} // namespace ODSP
