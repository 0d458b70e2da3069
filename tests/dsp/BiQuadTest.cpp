// Biquad filter: every design's measured magnitude response against the analytic response of the
// cookbook transfer function, and the history and coefficient rules.
#include "engine/BiQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kRate = 44100.0;

// Analytic |H(e^jw)| of a design, from the cookbook's analog-prototype formulas in double.
double AnalyticMagnitude(int type, double gainDb, double f0, double bw, double f)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * f0 / kRate;
    const double s = std::sin(w0), c = std::cos(w0);
    const double alpha = s * std::sinh(std::log(2.0) / 2.0 * bw * w0 / s);
    const double bs = std::sqrt(2.0 * A) * s;
    double b[3] = {}, a[3] = {};
    switch (type) {
    case 0:
        b[0] = (1 - c) / 2;
        b[1] = 1 - c;
        b[2] = (1 - c) / 2;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 1:
        b[0] = (1 + c) / 2;
        b[1] = -(1 + c);
        b[2] = (1 + c) / 2;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 2:
        b[0] = alpha;
        b[1] = 0;
        b[2] = -alpha;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 3:
        b[0] = 1;
        b[1] = -2 * c;
        b[2] = 1;
        a[0] = 1 + alpha;
        a[1] = -2 * c;
        a[2] = 1 - alpha;
        break;
    case 4:
        b[0] = 1 + alpha * A;
        b[1] = -2 * c;
        b[2] = 1 - alpha * A;
        a[0] = 1 + alpha / A;
        a[1] = -2 * c;
        a[2] = 1 - alpha / A;
        break;
    case 5:
        b[0] = A * ((A + 1) - (A - 1) * c + bs);
        b[1] = 2 * A * ((A - 1) - (A + 1) * c);
        b[2] = A * ((A + 1) - (A - 1) * c - bs);
        a[0] = (A + 1) + (A - 1) * c + bs;
        a[1] = -2 * ((A - 1) + (A + 1) * c);
        a[2] = (A + 1) + (A - 1) * c - bs;
        break;
    case 6:
        b[0] = A * ((A + 1) + (A - 1) * c + bs);
        b[1] = -2 * A * ((A - 1) + (A + 1) * c);
        b[2] = A * ((A + 1) + (A - 1) * c - bs);
        a[0] = (A + 1) - (A - 1) * c + bs;
        a[1] = 2 * ((A - 1) - (A + 1) * c);
        a[2] = (A + 1) - (A - 1) * c - bs;
        break;
    }
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / kRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2));
}

// |H| measured from the filter's impulse response (DFT at f), with the constant the filter adds
// to every output removed by differencing against the response to silence.
double MeasuredMagnitude(CBiQuad filter, double f)
{
    constexpr int n = 1 << 15;
    CBiQuad silent = filter;
    filter.Clear();
    silent.Clear();
    std::complex<double> sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double h = static_cast<double>(filter.Process(i == 0 ? 1.0f : 0.0f)) -
                         static_cast<double>(silent.Process(0.0f));
        sum += h * std::polar(1.0, -2.0 * kPi * f * i / kRate);
    }
    return std::abs(sum);
}

struct Design
{
    int type;
    float gainDb;
    float f0;
    float bandwidth;
};
} // namespace

// Each design's magnitude at a table of frequencies matches its analytic response.
TEST(BiQuad, MagnitudeResponseMatchesAnalyticResponse)
{
    const Design designs[] = {
        {CBiQuad::kLowPass, 0.0f, 1000.0f, 1.0f},    {CBiQuad::kLowPass, 0.0f, 8000.0f, 0.5f},
        {CBiQuad::kHighPass, 0.0f, 1000.0f, 1.0f},   {CBiQuad::kHighPass, 0.0f, 300.0f, 2.0f},
        {CBiQuad::kBandPass, 0.0f, 2000.0f, 1.0f},   {CBiQuad::kNotch, 0.0f, 2000.0f, 1.0f},
        {CBiQuad::kPeaking, 12.0f, 1500.0f, 1.0f},   {CBiQuad::kPeaking, -9.0f, 5000.0f, 2.0f},
        {CBiQuad::kLowShelf, 12.0f, 200.0f, 1.0f},   {CBiQuad::kLowShelf, -15.0f, 500.0f, 1.0f},
        {CBiQuad::kHighShelf, 12.0f, 4000.0f, 1.0f}, {CBiQuad::kHighShelf, -6.0f, 8000.0f, 1.0f},
    };
    const double probes[] = {20.0,   100.0,  300.0,  707.0,  1000.0,  1500.0,
                             2000.0, 3000.0, 5000.0, 8000.0, 12000.0, 20000.0};
    for (const Design& d : designs) {
        CBiQuad filter;
        filter.Design(d.type, d.gainDb, d.f0, static_cast<float>(kRate), d.bandwidth);
        for (double f : probes) {
            const double expected = AnalyticMagnitude(d.type, d.gainDb, d.f0, d.bandwidth, f);
            const double measured = MeasuredMagnitude(filter, f);
            EXPECT_NEAR(measured, expected, 2e-3 * expected + 2e-4)
                << "type " << d.type << " f0 " << d.f0 << " at " << f << " Hz";
        }
    }
}

// The defining points of the designs: unity pass bands, a zero of the notch, A^2 at the centre of
// the peak, A^2 and 1 at the ends of the shelves, A (half the gain in dB) at their corner.
TEST(BiQuad, DesignsMeetTheirDefiningPoints)
{
    struct Case
    {
        Design d;
        double f;
        double magnitude;
        double tolerance;
    };
    const double a12 = std::pow(10.0, 12.0 / 40.0);
    const Case cases[] = {
        {{CBiQuad::kLowPass, 0, 1000, 1}, 0.5, 1.0, 1e-3},
        {{CBiQuad::kHighPass, 0, 1000, 1}, 22050.0, 1.0, 1e-3},
        {{CBiQuad::kBandPass, 0, 2000, 1}, 2000.0, 1.0, 1e-3},
        {{CBiQuad::kNotch, 0, 2000, 1}, 2000.0, 0.0, 2e-3},
        {{CBiQuad::kNotch, 0, 2000, 1}, 0.5, 1.0, 1e-3},
        {{CBiQuad::kPeaking, 12, 1500, 1}, 1500.0, a12 * a12, 5e-3},
        {{CBiQuad::kPeaking, 12, 1500, 1}, 0.5, 1.0, 1e-3},
        {{CBiQuad::kLowShelf, 12, 200, 1}, 0.5, a12 * a12, 5e-3},
        {{CBiQuad::kLowShelf, 12, 200, 1}, 200.0, a12, 5e-3},
        {{CBiQuad::kLowShelf, 12, 200, 1}, 22050.0, 1.0, 1e-3},
        {{CBiQuad::kHighShelf, 12, 4000, 1}, 22050.0, a12 * a12, 5e-3},
        {{CBiQuad::kHighShelf, 12, 4000, 1}, 4000.0, a12, 5e-3},
        {{CBiQuad::kHighShelf, 12, 4000, 1}, 0.5, 1.0, 1e-3},
    };
    for (const Case& c : cases) {
        CBiQuad filter;
        filter.Design(c.d.type, c.d.gainDb, c.d.f0, static_cast<float>(kRate), c.d.bandwidth);
        EXPECT_NEAR(MeasuredMagnitude(filter, c.f), c.magnitude, c.tolerance)
            << "type " << c.d.type << " at " << c.f << " Hz";
    }
}

// A type outside 0..6 leaves every coefficient as it was (also the 2.0 of a new filter).
TEST(BiQuad, UnknownTypeChangesNothing)
{
    CBiQuad fresh;
    for (int type : {7, -1, 100}) {
        fresh.Design(type, 6.0f, 1000.0f, 44100.0f, 1.0f);
        EXPECT_EQ(fresh.b0, 1.0f);
        EXPECT_EQ(fresh.b1, 0.0f);
        EXPECT_EQ(fresh.b2, 0.0f);
        EXPECT_EQ(fresh.a1, 0.0f);
        EXPECT_EQ(fresh.a2, 0.0f);
    }
    CBiQuad designed;
    designed.Design(CBiQuad::kLowShelf, 6.0f, 300.0f, 44100.0f, 1.0f);
    const CBiQuad before = designed;
    designed.Design(7, -6.0f, 3000.0f, 44100.0f, 2.0f);
    EXPECT_EQ(designed.b0, before.b0);
    EXPECT_EQ(designed.a2, before.a2);
}

// Shelves: 0 dB passes the signal unchanged (but for the added 1e-11), and the bandwidth has no
// effect on their coefficients.
TEST(BiQuad, ShelvesIgnoreBandwidthAndPassAtZeroGain)
{
    for (int type : {CBiQuad::kLowShelf, CBiQuad::kHighShelf}) {
        CBiQuad flat;
        flat.Design(type, 0.0f, 1000.0f, 44100.0f, 1.0f);
        flat.Clear();
        for (int i = 0; i < 200; ++i) {
            const float x = std::sin(i * 0.3f) * 0.7f;
            EXPECT_NEAR(flat.Process(x), x, 1e-5f) << "type " << type << " sample " << i;
        }
        CBiQuad narrow, wide;
        narrow.Design(type, 9.0f, 1000.0f, 44100.0f, 0.0f);
        wide.Design(type, 9.0f, 1000.0f, 44100.0f, 2.0f);
        EXPECT_EQ(narrow.b0, wide.b0);
        EXPECT_EQ(narrow.b1, wide.b1);
        EXPECT_EQ(narrow.b2, wide.b2);
        EXPECT_EQ(narrow.a1, wide.a1);
        EXPECT_EQ(narrow.a2, wide.a2);
    }
}

// Clear forgets the history: the next output is b0 * x + 1e-11.
TEST(BiQuad, ClearForgetsHistoryButKeepsCoefficients)
{
    CBiQuad filter;
    filter.Design(CBiQuad::kPeaking, 10.0f, 500.0f, 44100.0f, 1.0f);
    for (int i = 0; i < 100; ++i)
        filter.Process(i % 2 ? 1.0f : -1.0f);
    filter.Clear();
    const float expected = static_cast<float>(static_cast<double>(filter.b0 * 0.5f) + 1e-11);
    EXPECT_EQ(filter.Process(0.5f), expected);
}

// Copied coefficients: the target continues from its own past samples.
TEST(BiQuad, CopyCoefficientsKeepsTargetHistory)
{
    CBiQuad left, right, reference;
    left.Design(CBiQuad::kHighShelf, 6.0f, 5000.0f, 44100.0f, 1.0f);
    right.Design(CBiQuad::kLowShelf, -6.0f, 100.0f, 44100.0f, 1.0f);
    for (int i = 0; i < 10; ++i)
        right.Process(0.1f * i);
    reference = right;
    right.CopyCoefficients(left);
    EXPECT_EQ(right.x1, reference.x1);
    EXPECT_EQ(right.y2, reference.y2);
    reference.CopyCoefficients(left);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(right.Process(0.3f), reference.Process(0.3f));
    EXPECT_EQ(right.b0, left.b0);
}

// Silence after a cleared history does not give 0 but settles at 1e-11 / (1 + a1 + a2).
TEST(BiQuad, SilenceSettlesAtTheAddedConstant)
{
    CBiQuad filter;
    filter.Design(CBiQuad::kHighShelf, 6.0f, 3000.0f, 44100.0f, 1.0f);
    filter.Clear();
    float y = 0.0f;
    for (int i = 0; i < 5000; ++i)
        y = filter.Process(0.0f);
    EXPECT_GT(y, 0.0f);
    EXPECT_NEAR(y, 1e-11 / (1.0 + filter.a1 + filter.a2), 1e-13);
}

// A design at 0 Hz keeps finite coefficients (sin(w0) = 0 would otherwise give NaN).
TEST(BiQuad, ZeroFrequencyGivesFiniteCoefficients)
{
    for (int type = 0; type <= 6; ++type) {
        CBiQuad filter;
        filter.Design(type, 3.0f, 0.0f, 44100.0f, 1.0f);
        EXPECT_TRUE(std::isfinite(filter.b0) && std::isfinite(filter.b1) &&
                    std::isfinite(filter.b2) && std::isfinite(filter.a1) &&
                    std::isfinite(filter.a2))
            << "type " << type;
    }
}

TEST(BiQuad, AFilterNeverDesignedPassesItsInputThrough)
{
    // Before its first design a filter is pass-through (plus the constant every output carries),
    // as is one that copied such coefficients; a designed one no longer is.
    CBiQuad fresh;
    CBiQuad copied;
    copied.Design(CBiQuad::kLowPass, 0.0f, 500.0f, 44100.0f, 1.0f);
    copied.CopyCoefficients(fresh);
    for (CBiQuad* filter : {&fresh, &copied}) {
        for (int i = 0; i < 64; ++i) {
            const float x = std::sin(0.3f * static_cast<float>(i)) * 0.8f;
            ASSERT_NEAR(filter->Process(x), x, 1e-7f) << i;
        }
    }
    CBiQuad designed;
    designed.Design(CBiQuad::kLowPass, 0.0f, 500.0f, 44100.0f, 1.0f);
    EXPECT_LT(std::fabs(designed.Process(1.0f)), 0.01f);
}
