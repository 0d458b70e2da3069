// The angle of a point (y, x), as std::atan2 gives it, within a stated error and without a call
// into the maths library: written without branches, so loops over spectra vectorise it.
//
// Error: at most 3e-7 radians from the exact angle (a little over one step of a float near pi),
// and at most 3e-7 of the angle itself for angles below one radian. Signed zeros, infinities and the quadrants
// follow std::atan2; an operand that is not a number gives not a number. Any thread; it works in
// any rounding mode (the analysis runs truncating), with at most the error above.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ODSP {

inline float BoundedAtan2(float y, float x)
{
    constexpr float kPi = 3.14159265358979f;
    constexpr float kHalfPi = 1.57079632679490f;
    constexpr float kQuarterPi = 0.785398163397448f;
    constexpr float kTanEighthPi = 0.414213562373095f;
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float high = std::max(ax, ay);
    const float low = std::min(ax, ay);
    // The smaller over the larger side: 0 .. 1 (both zero gives 0, both infinite 1).
    const float ratio = high == low ? (high == 0.0f ? 0.0f : 1.0f) : low / high;
    // Above tan(pi/8) the angle is pi/4 plus the angle of (r - 1) / (r + 1), within +-tan(pi/8),
    // where four odd terms reach a float's precision.
    const bool upper = ratio > kTanEighthPi;
    const float t = upper ? (ratio - 1.0f) / (ratio + 1.0f) : ratio;
    const float z = t * t;
    const float poly = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                        3.33329491539e-1f) *
                           z * t +
                       t;
    float angle = upper ? kQuarterPi + poly : poly;
    angle = ay > ax ? kHalfPi - angle : angle;
    angle = std::signbit(x) ? kPi - angle : angle;
    angle = std::signbit(y) ? -angle : angle;
    return std::isnan(x) || std::isnan(y) ? x + y : angle;
}

// The angles of n points: angle[i] = BoundedAtan2(y[i], x[i]), the same value bit for bit (four
// at a time where the processor has SSE2, as every x86-64 one does). The arrays may overlap only
// by being the same array.
void BoundedAtan2(const float* y, const float* x, float* angle, std::size_t n);

} // namespace ODSP
