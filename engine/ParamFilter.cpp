// The three-section smoother: gains chosen from the poles' logarithms.
#include "engine/ParamFilter.h"

#include <cmath>

// The logarithms need a and the poles positive, so time must exceed 2.4; a equal to 1 makes the
// gain denominators zero.
void CParamFilter::Setup(double a, double time)
{
    mA = a;
    mP = 1.0 - 2.4 / time;
    const double l1 = std::log(a);
    const double l2 = std::log(mP);
    const double l3 = std::log(mP * a);
    const double l4 = std::log(mP * a * a);
    mG1 = 1.0 / (2.0 / (l1 + l2) - 1.0 / (2.0 * l1 + l2) - 1.0 / l2);
    mG3 = -((l2 - l3) / (l4 - l3)) * mG1;
    mG2 = (l4 * (l2 - l3) / ((l4 - l3) * l3) - l2 / l3) * mG1;
    mS1 = mS2 = mS3 = 0.0;
}

// Setup must come first: until then every gain is 0 and each step returns 0.
float CParamFilter::Step(double x)
{
    mS1 = mP * mS1 + x;
    mS2 = mP * mA * mS2 + x;
    mS3 = mP * mA * mA * mS3 + x;
    return static_cast<float>(mG1 * mS1 + mG2 * mS2 + mG3 * mS3);
}
