// The colour palette of the spectrum displays: levels to ramp positions to colours.
#pragma once

#include <array>
#include <cstdint>

namespace OGL {

// A gamma table that turns a level (8192 steps) into one of 64 ramp positions, and a colour
// ramp of 65 Windows colour values (red in the low byte) from black through dark blue, red and
// orange to yellow. Built by the constructor; constant afterwards. No operation allocates.
class CGLColorPalette
{
public:
    static constexpr int32_t kGammaSize = 8192;
    static constexpr int32_t kRampSize = 65;

    CGLColorPalette();
    virtual ~CGLColorPalette() = default;

    // Colours of the ramp: six key colours at fixed positions, linear in between.
    void BuildRamp();
    // Entry i = (int)(powf(i / 8192, 0.34 - gamma offset / 3) x 64), each 0..63.
    void BuildGammaTable();

    // Ramp position of gamma-table entry i (i limited to 0..8191).
    int32_t GetGamma(int32_t i) const;
    // Colour at ramp position p (p limited to 0..64).
    uint32_t GetColor(int32_t p) const;

    bool IsEnabled() const { return mEnabled != 0; }
    float GetGammaOffset() const { return mGammaOffset; }

private:
    uint8_t mEnabled = 1;
    float mGammaOffset = 0.0f;
    std::array<int32_t, kGammaSize> mGammaTable{};
    std::array<uint32_t, kRampSize> mColorRamp{};
};

} // namespace OGL
