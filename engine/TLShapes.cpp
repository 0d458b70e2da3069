// The distortion transfer curves.
#include "engine/TLShapes.h"

#include <algorithm>
#include <cmath>

CTLShapes TLShapes;

double SoftClip(double x, double kp, double kn)
{
    const double sp = 2.0 / (1.0 + kp);
    const double sn = 2.0 / (1.0 + kn);
    const double k = x >= 0.0 ? kp : kn;
    const double u = std::fabs(x) / 2048.0;
    double f = 0.0;
    // The linear part 2u/(1+k) and the parabola meet at u = k with the value 2k/(1+k); with k =
    // 0.99 x stays linear up to 2027.52 at a slope of about 1.005 per full scale.
    if (std::fabs(x) < 2048.0 * k)
        f = 2.0 * u / (1.0 + k);
    else
        f = 1.0 - (1.0 - u) * (1.0 - u) / (1.0 - k * k);
    const double own = x >= 0.0 ? sp : sn;
    const double other = x >= 0.0 ? sn : sp;
    // Only the side whose starting slope is larger is scaled down; with kp equal to kn, as the
    // table build passes, nothing changes.
    if (own > other)
        f *= other / own;
    return x < 0.0 ? -f : f;
}

namespace {
// Sum of Cm * Tm(x / 2048) over the first 128 Chebyshev polynomials, in single precision.
double ChebyshevSum(const float (&c)[11], double x)
{
    const float y = static_cast<float>(x / 2048.0);
    float tPrev = 1.0f;
    float t = y;
    float sum = c[0] * tPrev;
    // The recurrence T(m+1) = 2y T(m) - T(m-1) advances each step; from m = 11 on cm is 0, so only
    // T0..T10 add to the sum.
    for (int m = 1; m < 128; ++m) {
        const float cm = m < 11 ? c[m] : 0.0f;
        sum += cm * t;
        const float tNext = 2.0f * y * t - tPrev;
        tPrev = t;
        t = tNext;
    }
    return sum;
}

constexpr float kTape[11] = {0.19f, 1.0f,   0.08f,  -0.10f, -0.06f, 0.06f,
                             0.03f, -0.05f, -0.02f, 0.0f,   0.0f};
constexpr float kTube[11] = {0.34f, 1.0f, 0.10f,  0.0f, -0.08f, 0.0f,
                             0.06f, 0.0f, -0.05f, 0.0f, 0.05f};
} // namespace

void buildShaperTables()
{
    constexpr int n = CTLShapes::kSegments;
    constexpr double x0 = CTLShapes::kGridStart;
    // The grid starts at -2048 with step 1, so 4096 segments reach +2048 and Shape's index
    // trunc(X) + 2048 picks the segment.
    CTLBase::BuildTableFlatEnds([](double x) { return SoftClip(x, 0.99, 0.99); },
                                TLShapes.Curves[CTLShapes::kDistortion], n, x0, 1.0);
    CTLBase::BuildTableFlatEnds(
        [](double x) {
            const float s = static_cast<float>(std::sin(x * 3.14159265359 / 4096.0));
            // The gain falls from 1.0 at -2048 to 0.8 at +2048, so the curve ends at -1 below and
            // 0.8 above.
            const float g = 0.9f - static_cast<float>(x / 2048.0) * 0.1f;
            return static_cast<double>(s * g);
        },
        TLShapes.Curves[CTLShapes::kSoftDistortion], n, x0, 1.0);
    CTLBase::BuildTableFlatEnds([](double x) { return ChebyshevSum(kTape, x); },
                                TLShapes.Curves[CTLShapes::kTapeDistortion], n, x0, 1.0);
    CTLBase::BuildTableFlatEnds([](double x) { return ChebyshevSum(kTube, x); },
                                TLShapes.Curves[CTLShapes::kTubeDistortion], n, x0, 1.0);
}
