// Fast sine, cosine and logarithm: exact points and the error bound their coefficients allow.
#include "engine/FastMath.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The polynomials in double precision on the folded angle: their own approximation error,
// which the float versions may exceed only by float rounding.
double SinPolynomial(double x)
{
    const double y = x * x;
    return x *
           (((((-2.39e-8 * y + 2.7526e-6) * y - 1.98409e-4) * y + 0.008333332) * y - 0.16666667) *
                y +
            1.0);
}
double CosPolynomial(double a)
{
    const double y = a * a;
    return (((((-2.605e-7 * y + 2.47609e-5) * y - 0.0013888397) * y + 0.04166664) * y - 0.5) * y +
            1.0);
}

constexpr float kRounding = 4e-7f; // a few float ulps of results below 1

double ExactSin(double x)
{
    return std::sin(x);
}
double ExactCos(double x)
{
    return std::cos(x);
}

// The polynomial's largest error against the exact function over -pi/2..pi/2.
double PolynomialError(double (*polynomial)(double), double (*exact)(double))
{
    double error = 0.0;
    for (int i = 0; i <= 100000; ++i) {
        const double x = -std::numbers::pi / 2 + std::numbers::pi * i / 100000.0;
        error = std::max(error, std::fabs(polynomial(x) - exact(x)));
    }
    return error;
}

// The fast function's largest error against the exact one over three pi from `start`.
float FastError(float (*fast)(float), double (*exact)(double), double start)
{
    float worst = 0.0f;
    for (int i = 0; i <= 300000; ++i) {
        const float x = static_cast<float>(start + 3.0 * std::numbers::pi * i / 300000.0);
        worst =
            std::max(worst, static_cast<float>(std::fabs(fast(x) - exact(static_cast<double>(x)))));
    }
    return worst;
}
} // namespace

// Over -3pi/2..3pi/2 the fast sine stays within the polynomial's error of the true sine.
TEST(FastMath, SineWithinPolynomialErrorOverItsRange)
{
    const double polyError = PolynomialError(SinPolynomial, ExactSin);
    ASSERT_LT(polyError, 1e-6); // the coefficients are good to about 20 bits
    EXPECT_LE(FastError(FastSin, ExactSin, -1.5 * std::numbers::pi), polyError + kRounding);
    EXPECT_EQ(FastSin(0.0f), 0.0f);
    EXPECT_NEAR(FastSin(static_cast<float>(std::numbers::pi / 2)), 1.0f, 1e-6f);
    EXPECT_NEAR(FastSin(static_cast<float>(-std::numbers::pi / 2)), -1.0f, 1e-6f);
}

// Over -pi/2..5pi/2 the fast cosine stays within the polynomial's error of the true cosine.
TEST(FastMath, CosineWithinPolynomialErrorOverItsRange)
{
    const double polyError = PolynomialError(CosPolynomial, ExactCos);
    ASSERT_LT(polyError, 1e-6);
    EXPECT_LE(FastError(FastCos, ExactCos, -0.5 * std::numbers::pi), polyError + kRounding);
    EXPECT_NEAR(FastCos(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(FastCos(static_cast<float>(std::numbers::pi)), -1.0f, 1e-6f);
    EXPECT_NEAR(FastCos(static_cast<float>(2 * std::numbers::pi)), 1.0f, 1e-6f);
}

// The logarithm at its documented points: exponent * 0.30103 plus the mantissa table.
TEST(FastMath, Log10AtKnownPoints)
{
    EXPECT_EQ(FastLog10(1.0f), 0.0f);
    EXPECT_NEAR(FastLog10(10.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(FastLog10(100.0f), 2.0f, 0.007f);
    EXPECT_NEAR(FastLog10(0.0f), -127.0f * 0.30103f, 1e-4f);
    EXPECT_NEAR(FastLog10(0.0f), -38.23f, 0.01f);
    EXPECT_EQ(FastLog10(-10.0f), FastLog10(10.0f));
    EXPECT_EQ(kFastLog10Table[0], 0.0f);
    EXPECT_FLOAT_EQ(kFastLog10Table[1], 0.006733383f);
    EXPECT_FLOAT_EQ(kFastLog10Table[63], 0.297623754f);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(kFastLog10Table[i], std::log10(1.0 + i / 64.0), 3e-8) << i;
}

// Across many decades the logarithm errs only by the truncated mantissa: at most log10(1 + 1/64)
// below the true value, never above it (beyond float rounding and the 0.30103 of log10 2).
TEST(FastMath, Log10ErrorIsTheMantissaTruncation)
{
    const double maxBelow = std::log10(1.0 + 1.0 / 64.0);
    for (double x = 1e-30; x < 1e30; x *= 1.0137) {
        const float xf = static_cast<float>(x);
        const double error = FastLog10(xf) - std::log10(static_cast<double>(xf));
        const double e = std::fabs(std::floor(std::log2(static_cast<double>(xf))));
        const double log2Slack = e * 1e-6 + 1e-5; // 0.30103 versus log10(2)
        ASSERT_LE(error, log2Slack) << x;
        ASSERT_GE(error, -maxBelow - log2Slack) << x;
    }
}

// The four-lane 2^x stays within 3e-7 of the C runtime's exp2 from -126 to 126, in every lane
// and in the truncating rounding mode the resynthesis stage runs in; NaN stays NaN.
TEST(FastMath, FourLaneExp2FollowsTheRuntimesWithinItsBound)
{
    for (RoundingMode mode : {RoundingMode::Nearest, RoundingMode::TowardZero}) {
        const ScopedRoundingMode rounding(mode);
        double worst = 0.0;
        for (int i = -126000; i <= 126000; i += 7) {
            const float x = static_cast<float>(i) * 0.001f;
            const Float4 v = {x, -x, x * 0.5f, x + 0.25f};
            const Float4 y = FastExp2(v);
            for (int l = 0; l < 4; ++l) {
                if (!(v[l] >= -126.0f && v[l] <= 126.0f))
                    continue;
                const double e = std::exp2(static_cast<double>(v[l]));
                worst = std::max(worst, std::fabs(y[l] - e) / e);
            }
        }
        EXPECT_LT(worst, 3e-7);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Float4 y = FastExp2(Float4{nan, 0.0f, -200.0f, 200.0f});
    EXPECT_TRUE(std::isnan(y[0]));
    EXPECT_EQ(y[1], 1.0f);
    EXPECT_GT(y[2], 0.0f); // limited to 2^-126
    EXPECT_LE(y[2], 2e-38f);
    EXPECT_TRUE(std::isfinite(y[3])); // limited to 2^126
}
