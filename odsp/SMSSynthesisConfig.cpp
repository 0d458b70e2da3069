// Default attributes of SMSSynthesisConfig.
#include "odsp/SMSSynthesisConfig.h"

namespace ODSP {

// A 1025-sample inverted BlackmanHarris92 analysis window (1024-point inverse transform,
// rotation 512), a 513-bin sine spectrum, hop 512 and overlap-adds of 512 samples.
// prSamplingRate is added without a value of its own.
void SMSSynthesisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    GetSynthSineSpectrum().SetSamplingRate(44100);
    GetPhaseMan().SetSamplingRate(44100);
    SpectralSynthesisConfig& synth = GetSpectralSynth();
    synth.SetSamplingRate(44100);
    synth.SetAnalWindowType(EWindowType(EWindowType::eBlackmanHarris92));
    synth.GetAnalWindowGenerator().SetInvert(true);
    synth.SetAnalWindowSize(1025);
    GetSynthSineSpectrum().SetSpectrumSize(synth.GetIFFT().GetAudioSize() / 2 + 1);
    synth.SetHopSize(512);
    GetOverlapAddSin().SetFrameSize(512);
    GetOverlapAddRes().SetFrameSize(512);
    GetOverlapAddGlobal().SetFrameSize(512);
}

} // namespace ODSP
