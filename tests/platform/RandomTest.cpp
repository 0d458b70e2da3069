// The generator's range, seeding and independence of owners.
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

// The default seed gives the classic sequence of this linear congruential generator.
TEST(Random, DefaultSeedGivesKnownSequence)
{
    CRandom r;
    const std::array<int, 5> expected{41, 18467, 6334, 26500, 19169};
    for (int v : expected)
        EXPECT_EQ(r.Next(), v);
}

// Every value lies in 0..kRandomMax and both ends of the range occur.
TEST(Random, ValuesCoverWholeRangeAndNoMore)
{
    static_assert(kRandomMax == 32767);
    CRandom r(12345);
    int lo = kRandomMax, hi = 0;
    std::vector<int> histogram(8, 0);
    const int n = 1 << 20;
    int outside = 0;
    for (int i = 0; i < n; ++i) {
        const int v = r.Next();
        if (v < 0 || v > kRandomMax) {
            ++outside;
            continue;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++histogram[v >> 12];
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, kRandomMax);
    // Eight equal bins stay within 2 % of their share: no bits of the range are stuck.
    for (int count : histogram)
        EXPECT_NEAR(count, n / 8, n / 8 / 50);
}

// Seeding restarts the sequence; different seeds give different sequences.
TEST(Random, SeedRestartsSequence)
{
    CRandom a(777);
    std::vector<int> first;
    for (int i = 0; i < 16; ++i)
        first.push_back(a.Next());
    a.Seed(777);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.Next(), first[i]);

    CRandom b(778);
    int same = 0;
    for (int i = 0; i < 16; ++i)
        same += (b.Next() == first[i]);
    EXPECT_LT(same, 16);

    CRandom c;
    c.Seed(CRandom::kDefaultSeed);
    EXPECT_EQ(c.Next(), 41);
}

// Each owner has its own state: drawing from one does not move another.
TEST(Random, OwnersDoNotShareState)
{
    CRandom a, b;
    for (int i = 0; i < 100; ++i)
        a.Next();
    EXPECT_EQ(b.Next(), 41);
    const uint32_t saved = a.State();
    const int next = a.Next();
    CRandom c(saved);
    EXPECT_EQ(c.Next(), next);
}
