// The spectrum displays' colour ramp and gamma table.
#include "gui/GLColorPalette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OGL {

namespace {

struct RampKey
{
    int32_t position;
    uint32_t color; // Windows colour value: red in the low byte
};

// Positions rise from 0 to 64, the last ramp index, so the five segments together fill all 65
// entries.
constexpr RampKey kRampKeys[] = {
    {0, 0x000000}, {12, 0x10110F}, {25, 0xAA503C}, {37, 0x2828FF}, {50, 0x28B4FF}, {64, 0x28FFFF},
};
static_assert(std::size(kRampKeys) == 6);

int32_t Channel(uint32_t color, int shift)
{
    return static_cast<int32_t>((color >> shift) & 0xFF);
}

} // namespace

CGLColorPalette::CGLColorPalette()
{
    BuildRamp();
    BuildGammaTable();
}

void CGLColorPalette::BuildRamp()
{
    for (size_t k = 0; k + 1 < std::size(kRampKeys); ++k) {
        const RampKey& start = kRampKeys[k];
        const RampKey& end = kRampKeys[k + 1];
        const int32_t span = end.position - start.position;
        // A key shared by two segments is written by both with the same colour; the loop below
        // fills only the positions between keys.
        mColorRamp[start.position] = start.color;
        mColorRamp[end.position] = end.color;
        for (int32_t i = 1; i < span; ++i) {
            uint32_t color = 0;
            for (int shift : {0, 8, 16}) {
                // The difference of the two bytes is signed; the product truncates toward zero.
                const int32_t s = Channel(start.color, shift);
                const int32_t d = Channel(end.color, shift) - s;
                // Example: the blue byte from position 25 (170) to 37 (40) has span 12 and d =
                // -130. At i = 1, -130 / 12 truncates to -10, giving 160.
                const int32_t c = s + d * i / span;
                color |= static_cast<uint32_t>(c) << shift;
            }
            mColorRamp[start.position + i] = color;
        }
    }
}

void CGLColorPalette::BuildGammaTable()
{
    // With the default offset 0 the exponent is 0.34: entry 0 gives 0, and entry 8191 gives about
    // 63.99, truncated to 63.
    const float exponent = 0.34f - mGammaOffset / 3.0f;
    for (int32_t i = 0; i < kGammaSize; ++i)
        mGammaTable[i] =
            static_cast<int32_t>(std::pow(static_cast<float>(i) / 8192.0f, exponent) * 64.0f);
}

int32_t CGLColorPalette::GetGamma(int32_t i) const
{
    // A level outside the table takes the nearest end entry.
    return mGammaTable[std::clamp(i, 0, kGammaSize - 1)];
}

uint32_t CGLColorPalette::GetColor(int32_t p) const
{
    return mColorRamp[std::clamp(p, 0, kRampSize - 1)];
}

} // namespace OGL
