// Break-point functions: interpolations, cached search and position finding.
#include "odsp/BPF.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ODSP;

BPF Make(std::initializer_list<std::pair<float, float>> points,
         int interpolation = EInterpolation::eLinear)
{
    BPF f;
    f.SetSize(static_cast<TSize>(points.size()));
    TIndex i = 0;
    for (auto [x, y] : points)
        f.SetValue(i++, x, y);
    f.SetIntpType(interpolation);
    return f;
}

TEST(BPF, ValuesByInterpolation)
{
    // Values between, on and beyond the points, per interpolation.
    struct Case
    {
        int interpolation;
        float x, y;
    } cases[] = {
        {EInterpolation::eLinear, 1.5f, 15},    {EInterpolation::eLinear, 1, 10},
        {EInterpolation::eLinear, -1, 0},       {EInterpolation::eLinear, 3, 20},
        {EInterpolation::eLinear, 0.25f, 2.5f}, {EInterpolation::eStep, 1.5f, 10},
        {EInterpolation::eRound, 1.5f, 10},     {EInterpolation::ePolynomial2, 1.5f, 15},
        {EInterpolation::eSpline, 1.5f, 15},    {99, 1.5f, 0},
    };
    for (const Case& c : cases) {
        BPF f = Make({{0, 0}, {1, 10}, {2, 20}}, c.interpolation);
        EXPECT_NEAR(f.GetValue(c.x), c.y, 1e-5f) << c.interpolation << " @ " << c.x;
    }
    BPF parabola = Make({{0, 0}, {1, 1}, {2, 4}, {3, 9}}, EInterpolation::ePolynomial2);
    EXPECT_NEAR(parabola.GetValue(1.5f), 2.25f, 1e-5f);
    BPF empty;
    EXPECT_EQ(empty.GetValue(1), 0.0f);
    EXPECT_STREQ(empty.GetClassName(), "BPF");
}

TEST(BPF, EvaluationInBothOrders)
{
    // Ascending evaluation walks forward from the cache; a smaller x restarts the search.
    BPF f = Make({{0, 0}, {0.5f, 5}, {1, 10}, {1.5f, 15}, {2, 20}});
    for (int k = 1; k <= 9; ++k) {
        const float x = 0.2f * static_cast<float>(k);
        EXPECT_NEAR(f.GetValue(x), 10 * x, 1e-4f) << x;
    }
    EXPECT_NEAR(f.GetValue(0.5f), 5, 1e-6f);
    for (int k = 9; k >= 1; --k) {
        const float x = 0.2f * static_cast<float>(k);
        EXPECT_NEAR(f.GetValue(x), 10 * x, 1e-4f) << x;
    }
    BPF copy(f);
    EXPECT_NEAR(copy.GetValue(0.3f), 3, 1e-5f);
}

TEST(BPF, FindPositionFromEveryStart)
{
    // From any start the answer is the last point at or below x, or -1 outside the points.
    BPF f = Make({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
    const float xs[] = {-1, 0, 0.5f, 1, 2.5f, 4.99f, 7, 8.5f, 9, 12};
    for (TIndex start = -1; start <= 10; ++start) {
        for (float x : xs) {
            TIndex want = x < 0 ? -1 : static_cast<TIndex>(std::floor(x));
            if (x >= 9)
                want = -1; // at or beyond the last point
            const TIndex got = f.FindPosition(x, start);
            // An unbounded start uses plain bisection, which answers the last point itself.
            if ((start < 0 || start >= 10) && x == 9)
                EXPECT_EQ(got, 9);
            else
                EXPECT_EQ(got, want) << "x " << x << " start " << start;
        }
    }
}

} // namespace
