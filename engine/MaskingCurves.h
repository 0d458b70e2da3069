// The masking curves of the own partial tracker's import: how far a partial at frequency b is
// masked by a louder one at frequency a, below (upward curve) or above (downward curve) it.
#pragma once

#include <array>

namespace MaskingCurves {
inline constexpr int kBreakpoints = 30;
inline constexpr std::array<float, kBreakpoints> kFrequency = {
    100,  200,  300,  400,   500,   600,   700,   800,   900,   1000,
    1189, 1414, 1682, 2000,  2378,  2828,  3364,  4000,  4757,  5657,
    6727, 8000, 9514, 11314, 13454, 16000, 19027, 22627, 26908, 32000};
inline constexpr std::array<float, kBreakpoints> kUpwardSlope = {
    0,      0,      1.03f,  3.09f,  6.18f,  9.27f,  12.36f, 15.45f, 18.54f, 21.64f,
    24.73f, 27.82f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f,
    16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f, 16.35f};
inline constexpr std::array<float, kBreakpoints> kDownwardSlope = {
    0.58f, 1.73f, 3.45f, 5.18f, 6.91f, 8.63f, 10.36f, 12.09f, 13.82f, 15.54f,
    9.14f, 9.14f, 9.14f, 9.14f, 9.14f, 9.14f, 9.14f,  9.14f,  9.14f,  9.14f,
    9.14f, 9.14f, 9.14f, 9.14f, 9.14f, 9.14f, 9.14f,  9.14f,  9.14f,  9.14f};

// 0.316 * e^((1 - b / a) * slope) with the slope of the first breakpoint above the key
// frequency (b for the upward curve, a for the downward one); 1 when the key is above all.
float Upward(float a, float b);
float Downward(float a, float b);
} // namespace MaskingCurves
