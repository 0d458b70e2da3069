// Default attributes of SpectralAnalysisConfig and the sizes derived from the window length.
#include "odsp/SpectralAnalysisConfig.h"

#include <cmath>
#include <cstdint>

namespace ODSP {

void SpectralAnalysisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetprSamplingRate(44100);
    SetprZeroPadding(0);
    SetprHopSize(0);
    SetWindowSize(513);
    SetWindowType(EWindowType(EWindowType::eBlackmanHarris92));
    SetprHopSize((GetWindowGenerator().GetSize() - 1) / 2);
    GetCircularShift().SetAmount(-256);
}

void SpectralAnalysisConfig::UpdateFFTSize(int n)
{
    const auto v = static_cast<int>(std::pow(2.0f, static_cast<float>(GetprZeroPadding())) *
                                    static_cast<float>(n - 1));
    // Smallest power of two not below v: fill every bit under the highest one of v − 1, add 1.
    auto p = static_cast<std::uint32_t>(v) - 1u;
    p |= p >> 1;
    p |= p >> 2;
    p |= p >> 4;
    p |= p >> 8;
    p |= p >> 16;
    SetprFFTSize(static_cast<int>(p + 1u));
}

void SpectralAnalysisConfig::SetWindowSize(int n)
{
    GetWindowGenerator().SetSize(n);
    UpdateFFTSize(n);
    GetCircularShift().SetAmount(-(static_cast<float>(n - 1) * 0.5f));
    GetFFT().SetAudioSize(GetprFFTSize());
    if (n < 2 * GetprHopSize() + 1)
        SetprHopSize((n - 1) / 2);
}

void SpectralAnalysisConfig::SetZeroPadding(int z)
{
    SetprZeroPadding(z);
    UpdateFFTSize(GetWindowSize());
    GetFFT().SetAudioSize(GetprFFTSize());
}

void SpectralAnalysisConfig::SetSamplingRate(float rate)
{
    SetprSamplingRate(static_cast<int>(rate));
    SetWindowSize(GetWindowSize());
}

} // namespace ODSP
