// The masking curves: a breakpoint lookup and one exponential.
#include "engine/MaskingCurves.h"

#include <cmath>

namespace MaskingCurves {
namespace {
float Curve(float key, float a, float b, const std::array<float, kBreakpoints>& slopes)
{
    for (int i = 0; i < kBreakpoints; ++i)
        if (kFrequency[static_cast<size_t>(i)] > key)
            return 0.316f * std::exp((1.0f - b / a) * slopes[static_cast<size_t>(i)]);
    return 1.0f;
}
} // namespace

float Upward(float a, float b)
{
    return Curve(b, a, b, kUpwardSlope);
}
float Downward(float a, float b)
{
    return Curve(a, a, b, kDownwardSlope);
}
} // namespace MaskingCurves
