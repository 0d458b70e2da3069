// Default attributes of SpectralSynthesisConfig and the sizes derived from its windows.
#include "odsp/SpectralSynthesisConfig.h"

#include <cmath>

namespace ODSP {

// A 513-sample inverted BlackmanHarris92 analysis window and a 513-sample triangle: hop 256,
// a 512-point inverse transform and a rotation of 256.
void SpectralSynthesisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetprZeroPadding(0);
    SetprSamplingRate(44100);
    SetAnalWindowSize(GetAnalWindowSize());
    SetAnalWindowSize(513);
    SetAnalWindowType(EWindowType(EWindowType::eBlackmanHarris92));
    GetAnalWindowGenerator().SetInvert(true);
    WindowGeneratorConfig& synth = GetSynthWindowGenerator();
    synth.SetSize((GetAnalWindowSize() - 1) / 2 * 2 + 1);
    synth.SetType(EWindowType(EWindowType::eTriangular));
    synth.SetNormalize(EWindowNormalize(EWindowNormalize::eNone));
    synth.SetSize(((synth.GetSize() - 1) >> 1) * 2 + 1);
    SetResidual(false);
}

void SpectralSynthesisConfig::SetAnalWindowSize(TSize n)
{
    GetAnalWindowGenerator().SetSize(n);
    // The padding factor is a power computed in single precision, as the analysis does.
    const TSize m =
        (n - 1) * static_cast<int>(std::pow(2.0f, static_cast<float>(GetprZeroPadding())));
    TSize size = 1;
    for (TSize bits = m; bits > 0; bits >>= 1)
        size <<= 1;
    if (size == 2 * m)
        size /= 2;
    GetIFFT().SetAudioSize(size);
    GetCircularShift().SetAmount(static_cast<TData>(n / 2));
}

void SpectralSynthesisConfig::SetSamplingRate(TData rate)
{
    SetprSamplingRate(static_cast<int>(rate));
    SetAnalWindowSize(GetAnalWindowSize());
}

} // namespace ODSP
