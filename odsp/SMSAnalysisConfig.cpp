// Default attributes of SMSAnalysisConfig and the setters that keep its stages in step.
#include "odsp/SMSAnalysisConfig.h"

namespace ODSP {

// Attributes are added and laid out before any setter runs, since the setters write into them and
// into the sub-configurations. The hop is set after the sinusoidal window: 2049 ≥ 2 × 512 + 1, so
// that window keeps the hop. The residual window comes last so the sine spectrum is sized from its
// transform: 1025 samples with no zero padding give a 1024-point FFT and 513 bins.
void SMSAnalysisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetprSamplingRate(44100);
    SetNoiseAnalysis(0);
    SetSinWindowType(EWindowType(EWindowType::eHamming));
    SetResWindowType(EWindowType(EWindowType::eBlackmanHarris92));
    GetPeakDetect().SetMagThreshold(-60);
    SetSinWindowSize(2049);
    SetHopSize(512);
    SetSinZeroPadding(0);
    SetResWindowSize(1025);
}

void SMSAnalysisConfig::SetHopSize(int h)
{
    GetSinSpectralAnalysis().SetHopSize(h);
    GetResSpectralAnalysis().SetHopSize(h);
}

void SMSAnalysisConfig::SetSinWindowSize(int n)
{
    GetSinSpectralAnalysis().SetWindowSize(n);
}

void SMSAnalysisConfig::SetResWindowSize(int n)
{
    GetResSpectralAnalysis().SetWindowSize(n);
    GetSynthSineSpectrum().SetSpectrumSize(GetResSpectralAnalysis().GetFFT().GetAudioSize() / 2 +
                                           1);
}

void SMSAnalysisConfig::SetSinWindowType(const EWindowType& type)
{
    GetSinSpectralAnalysis().SetWindowType(type);
}

void SMSAnalysisConfig::SetResWindowType(const EWindowType& type)
{
    GetResSpectralAnalysis().SetWindowType(type);
}

void SMSAnalysisConfig::SetSinZeroPadding(int z)
{
    GetSinSpectralAnalysis().SetZeroPadding(z);
}

void SMSAnalysisConfig::SetSamplingRate(float rate)
{
    SetprSamplingRate(static_cast<int>(rate));
    // Each analysis recomputes its window's derived sizes at the new rate, which can shorten its
    // hop.
    GetSinSpectralAnalysis().SetSamplingRate(rate);
    GetResSpectralAnalysis().SetSamplingRate(rate);
    GetSynthSineSpectrum().SetSamplingRate(rate);
}

} // namespace ODSP
