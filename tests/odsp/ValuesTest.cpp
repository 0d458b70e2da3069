// Complex, polar and point values: polar arithmetic and text forms.
#include "odsp/BoundedAtan2.h"
#include "odsp/Point.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

using ODSP::Complex;
using ODSP::Point;
using ODSP::Polar;

TEST(Polar, SumAndDifference)
{
    // Sums and differences go through Cartesian form; negative magnitudes count as absolute.
    const float pi = std::numbers::pi_v<float>;
    struct Case
    {
        Polar a, b;
        bool sum;
        float mag, ang;
    } cases[] = {
        {{2, 0}, {-1, 0}, true, 3, 0},
        {{1, 0}, {1, 0}, false, 0, 0},
        {{1, 0}, {1, pi / 2}, true, std::sqrt(2.0f), pi / 4},
        {{1, 0}, {1, pi}, false, 2, 0},
        {{3, pi / 2}, {4, 0}, true, 5, std::atan2(3.0f, 4.0f)},
    };
    for (const Case& c : cases) {
        const Polar r = c.sum ? c.a + c.b : c.a - c.b;
        EXPECT_NEAR(r.Mag(), c.mag, 1e-6f);
        EXPECT_NEAR(r.Ang(), c.ang, 1e-6f);
    }
}

TEST(BoundedAtan2, StaysWithinItsErrorInEveryQuadrantAndRoundingMode)
{
    // Angles of points on circles of very different radii, with one side small against the
    // other as spectra have them, in the default and the analysis's truncating mode.
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (int i = 0; i < 200000; ++i) {
            const double turn = 6.283185307179586 * (i + 0.5) / 200000.0;
            const double radius = std::pow(10.0, (i % 13) - 6);
            const float y = static_cast<float>(radius * std::sin(turn));
            const float x = static_cast<float>(radius * std::cos(turn));
            const double exact = std::atan2(static_cast<double>(y), static_cast<double>(x));
            const double error = std::fabs(ODSP::BoundedAtan2(y, x) - exact);
            ASSERT_LE(error, 3e-7 * std::min(std::fabs(exact), 1.0)) << y << ", " << x;
        }
    }
    std::fesetround(saved);
}

TEST(BoundedAtan2, EdgesFollowTheLibrary)
{
    // Signed zeros, axes and infinities give std::atan2's angles; not a number stays one.
    const float inf = std::numeric_limits<float>::infinity();
    const float points[][2] = {{0.0f, 0.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-0.0f, -0.0f},
                               {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {-0.0f, -1.0f},
                               {inf, inf},   {-inf, inf},   {inf, -inf},   {-inf, -inf},
                               {1.0f, inf},  {1.0f, -inf},  {inf, 1.0f},   {1e-40f, 1.0f}};
    for (const auto& p : points) {
        const float got = ODSP::BoundedAtan2(p[0], p[1]);
        const float want = std::atan2(p[0], p[1]);
        EXPECT_NEAR(got, want, 3e-7f * std::max(std::fabs(want), 1.0f)) << p[0] << ", " << p[1];
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << p[0] << ", " << p[1];
    }
    EXPECT_TRUE(std::isnan(ODSP::BoundedAtan2(std::nanf(""), 1.0f)));
    EXPECT_TRUE(std::isnan(ODSP::BoundedAtan2(1.0f, std::nanf(""))));
}

TEST(BoundedAtan2, ManyAtOnceGiveTheSingleAnglesBitForBit)
{
    // The array form gives each point's angle exactly as the single form does: points around
    // circles of very different radii, the edges (signed zeros, infinities, not a number) and
    // tiny values, over lengths that leave 0 to 3 points after the groups of four, in place and
    // apart, in the default and the analysis's truncating mode.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> ys;
    std::vector<float> xs;
    for (int i = 0; i < 4001; ++i) {
        const double turn = 6.283185307179586 * (i + 0.5) / 4001.0;
        const double radius = std::pow(10.0, (i % 13) - 6);
        ys.push_back(static_cast<float>(radius * std::sin(turn)));
        xs.push_back(static_cast<float>(radius * std::cos(turn)));
    }
    const float edges[][2] = {{0.0f, 0.0f},  {-0.0f, 0.0f},     {0.0f, -0.0f}, {-0.0f, -0.0f},
                              {1.0f, 0.0f},  {-1.0f, 0.0f},     {0.0f, -1.0f}, {-0.0f, -1.0f},
                              {inf, inf},    {-inf, inf},       {inf, -inf},   {-inf, -inf},
                              {1.0f, inf},   {1.0f, -inf},      {inf, 1.0f},   {1e-40f, 1.0f},
                              {nan, 1.0f},   {1.0f, nan},       {-nan, -1.0f}, {2.0f, 2.0f},
                              {-3.0f, 3.0f}, {1e-45f, -1e-45f}, {5.0f, 12.0f}};
    for (const auto& e : edges) {
        ys.push_back(e[0]);
        xs.push_back(e[1]);
    }
    const auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const std::size_t skip : {0u, 1u, 2u, 3u}) {
            const std::size_t n = ys.size() - skip;
            std::vector<float> apart(n, -7.0f);
            ODSP::BoundedAtan2(ys.data(), xs.data(), apart.data(), n);
            std::vector<float> inPlace(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
            ODSP::BoundedAtan2(inPlace.data(), xs.data(), inPlace.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                const float want = ODSP::BoundedAtan2(ys[i], xs[i]);
                if (std::isnan(want)) {
                    ASSERT_TRUE(std::isnan(apart[i])) << i;
                    ASSERT_TRUE(std::isnan(inPlace[i])) << i;
                    continue;
                }
                ASSERT_EQ(bits(apart[i]), bits(want)) << ys[i] << ", " << xs[i];
                ASSERT_EQ(bits(inPlace[i]), bits(want)) << ys[i] << ", " << xs[i];
            }
        }
    }
    std::fesetround(saved);
}

TEST(Values, TextFormsWritten)
{
    // Values are written in braces with six significant digits.
    std::ostringstream os;
    os << Complex(1, 2) << Polar(2, 0.5f) << Point(0.1f, 1234567.0f) << Complex(-0.5f, 0);
    EXPECT_EQ(os.str(), "{1 2i}{2 0.5}{0.1 1.23457e+06}{-0.5 0i}");
}

TEST(Complex, TextReadAcceptsOnlyTheFullForm)
{
    // Well-formed texts set the value; malformed ones leave it as it was.
    struct Case
    {
        const char* text;
        bool changes;
        std::string rest; // what a later string read finds
    } cases[] = {
        {"{1 2i}", true, ""}, {" { 1 2 i } tail", true, "tail"},
        {"{1 2}", false, ""}, {"1 2i", false, "1"},
        {"{1 2i", false, ""}, {"{a 2i}", false, ""},
    };
    for (const Case& c : cases) {
        std::istringstream is(c.text);
        Complex v(7, 8);
        is >> v;
        if (c.changes)
            EXPECT_EQ(v, Complex(1, 2)) << c.text;
        else
            EXPECT_EQ(v, Complex(7, 8)) << c.text;
        if (!c.rest.empty()) {
            std::string rest;
            is.clear();
            is >> rest;
            EXPECT_EQ(rest, c.rest) << c.text;
        }
    }
}

TEST(Polar, TextReadAcceptsOnlyTheFullForm)
{
    // Polar and point values read "{a b}"; an unclosed or foreign text changes nothing.
    struct Case
    {
        const char* text;
        bool changes;
    } cases[] = {{"{3 4}", true}, {" {  3   4 } ", true}, {"{3 4", false},
                 {"3 4}", false}, {"{3 4i}", false},      {"", false}};
    for (const Case& c : cases) {
        std::istringstream is(c.text);
        Polar p(9, 9);
        is >> p;
        EXPECT_EQ(p, c.changes ? Polar(3, 4) : Polar(9, 9)) << c.text;
        std::istringstream is2(c.text);
        Point q(9, 9);
        is2 >> q;
        EXPECT_EQ(q, c.changes ? Point(3, 4) : Point(9, 9)) << c.text;
    }
}

TEST(Values, RoundTripThroughText)
{
    // What is written reads back equal (for values exact in six digits).
    std::stringstream s;
    s << Complex(-1.5f, 2.25f) << ' ' << Polar(0.125f, -3) << ' ' << Point(440, -60);
    Complex c;
    Polar p;
    Point q;
    s >> c >> p >> q;
    EXPECT_EQ(c, Complex(-1.5f, 2.25f));
    EXPECT_EQ(p, Polar(0.125f, -3));
    EXPECT_EQ(q, Point(440, -60));
}

} // namespace
