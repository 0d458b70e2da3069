// Window generator: shapes checked against independent formulas and known values, table
// resampling, zero tails, normalisation rules and inversion.
#include "analysis/WindowGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

using namespace ODSP;

namespace {

double Sum(const DataArray& a)
{
    double s = 0;
    for (TSize i = 0; i < a.Size(); ++i)
        s += a[i];
    return s;
}

double Max(const DataArray& a)
{
    double m = -1e30;
    for (TSize i = 0; i < a.Size(); ++i)
        m = std::max(m, static_cast<double>(a[i]));
    return m;
}

DataArray Buffer(TSize n, float fill = 0.0f)
{
    DataArray a;
    a.Resize(n);
    a.SetSize(n);
    for (TSize i = 0; i < n; ++i)
        a[i] = fill;
    return a;
}

// A generator configured for one shape, computed directly at each length, unscaled.
WindowGeneratorConfig DirectConfig(int type, TSize size, int normalize = EWindowNormalize::eNone)
{
    WindowGeneratorConfig c;
    c.SetType(EWindowType(type));
    c.SetSize(size);
    c.SetUseTable(false);
    c.SetNormalize(EWindowNormalize(normalize));
    return c;
}

DataArray Window(int type, TSize n, int normalize = EWindowNormalize::eNone)
{
    WindowGenerator g;
    EXPECT_TRUE(g.Configure(DirectConfig(type, n, normalize)));
    DataArray a = Buffer(n);
    EXPECT_TRUE(g.Generate(a));
    return a;
}

} // namespace

// A new generator holds the default 4097-sample Hamming table and produces a symmetric window
// whose samples sum to 2, with edges at 0.08 of the centre.
TEST(WindowGenerator, DefaultIsNormalisedHammingTable)
{
    WindowGenerator g;
    EXPECT_STREQ(g.GetClassName(), "WindowGenerator");
    EXPECT_EQ(g.GetExecState(), Processing::Ready);
    EXPECT_FLOAT_EQ(g.GetSizeControl().GetLastValue(), 4097.0f);
    ASSERT_EQ(g.GetTable().Size(), 4097);
    EXPECT_EQ(g.GetInControls().Get("Size"), &g.GetSizeControl());
    EXPECT_NE(g.GetOutPorts().Get("Generated window function samples"), nullptr);

    const auto& config = dynamic_cast<const WindowGeneratorConfig&>(g.GetConfig());
    EXPECT_EQ(config.GetType().GetValue(), EWindowType::eHamming);
    EXPECT_TRUE(config.GetUseTable());
    EXPECT_EQ(config.GetNormalize().GetValue(), EWindowNormalize::eAnalysis);
    EXPECT_FALSE(config.GetInvert());

    DataArray w = Buffer(4097);
    ASSERT_TRUE(g.Generate(w));
    EXPECT_NEAR(Sum(w), 2.0, 1e-5);
    for (TSize i = 0; i < 2048; ++i)
        ASSERT_EQ(w[i], w[4096 - i]) << i;
    EXPECT_NEAR(w[0] / w[2048], 0.08, 1e-6);
    // The table itself stays unscaled.
    EXPECT_NEAR(g.GetTable()[0], 0.08f, 1e-6);
    EXPECT_NEAR(g.GetTable()[2048], 1.0f, 1e-6);
}

// Resampling steps through the table in 16.16 fixed point, taking the nearest lower entry.
TEST(WindowGenerator, TableResamplingStepsInFixedPoint)
{
    struct Case
    {
        TSize tableSize;
        float control;
        std::uint32_t step;
    };
    const Case cases[] = {
        {4096, 2048, 131072}, // every second entry
        {4097, 2048, 131104}, // drifts ahead of every second entry
        {4097, 1000, 268500}, // the step is truncated
        {1000, 1000, 65536},  // plain copy
        {1000, 3000, 21845},  // stretched: entries repeat
    };
    for (const Case& c : cases) {
        WindowGeneratorConfig config;
        config.SetType(EWindowType(EWindowType::eBlackmanHarris92));
        config.SetSize(c.tableSize);
        config.SetNormalize(EWindowNormalize(EWindowNormalize::eNone));
        WindowGenerator g;
        ASSERT_TRUE(g.Configure(config));
        g.GetSizeControl().DoControl(c.control);
        const TSize n = static_cast<TSize>(c.control);
        DataArray w = Buffer(n);
        g.Generate(w);
        std::uint32_t pos = 0;
        for (TSize i = 0; i < n; ++i, pos += c.step) {
            ASSERT_EQ(w[i], g.GetTable()[pos >> 16]) << c.tableSize << " " << i;
        }
    }
}

// Every shape computed directly matches its formula evaluated independently here in double
// precision (Kaiser-Bessel through the library's Bessel function).
TEST(WindowGenerator, ShapesMatchTheirFormulas)
{
    static const double betas[7] = {1.7, 1.8, 1.9, 2.0, 2.5, 3.0, 3.5};
    for (int k = 0; k < 7; ++k) {
        for (TSize n : {64, 65, 513}) {
            const DataArray w = Window(k, n);
            const double alpha = static_cast<double>(static_cast<float>(betas[k]) * 3.1415927f);
            const double norm = std::cyl_bessel_i(0.0, alpha);
            for (TSize i = 0; i < n; ++i) {
                const TSize j = i < n / 2 ? i : (n % 2 == 1 && i == n / 2 ? n / 2 : n - 1 - i);
                const double t = (static_cast<double>(j) - n / 2) / (n * 0.5);
                const double expect = std::cyl_bessel_i(0.0, alpha * std::sqrt(1.0 - t * t)) / norm;
                ASSERT_NEAR(w[i], expect, 2e-6) << "kaiser " << k << " n " << n << " i " << i;
            }
        }
    }

    struct Cosine
    {
        int type;
        double a[4];
    };
    const Cosine cosines[] = {
        {EWindowType::eBlackmanHarris74, {0.40217, 0.49703, 0.09892, 0.00188}},
        {EWindowType::eBlackmanHarris62, {0.44959, 0.49364, 0.05677, 0}},
        {EWindowType::eBlackmanHarris70, {0.42323, 0.49755, 0.07922, 0}},
        {EWindowType::eBlackmanHarris92, {0.35875, 0.48829, 0.14128, 0.01168}},
        {EWindowType::eHamming, {0.54, 0.46, 0, 0}},
    };
    for (const Cosine& c : cosines) {
        for (TSize n : {8, 9, 1024, 1025}) {
            const DataArray w = Window(c.type, n);
            for (TSize i = 0; i < n; ++i) {
                const double s = 2 * std::numbers::pi * i / (n - 1);
                const double expect = c.a[0] - c.a[1] * std::cos(s) + c.a[2] * std::cos(2 * s) -
                                      c.a[3] * std::cos(3 * s);
                ASSERT_NEAR(w[i], expect, 1e-6) << "type " << c.type << " n " << n << " i " << i;
            }
        }
    }

    for (TSize n : {16, 17, 1000, 1001}) {
        const DataArray g = Window(EWindowType::eGaussian, n);
        const DataArray like = Window(EWindowType::eBlackmanHarrisLike, n);
        const DataArray sine = Window(EWindowType::eSine, n);
        double likeSum = 0;
        for (TSize i = 0; i < n; ++i)
            likeSum += 0.47 - 0.45 * std::cos(2 * std::numbers::pi * i / (n - 1)) -
                       0.01 * std::cos(4 * std::numbers::pi * i / (n - 1)) -
                       0.01 * std::cos(6 * std::numbers::pi * i / (n - 1));
        for (TSize i = 0; i < n; ++i) {
            const TSize j = (i < n / 2 || (n % 2 == 1 && i == n / 2)) ? i : n - 1 - i;
            const double d = (j - n * 0.5) / (n - 1);
            const double gauss =
                (n % 2 == 1 && i == n / 2) ? 7.073553 : 7.07355302630646 * std::exp(-d * d / 0.045);
            ASSERT_NEAR(g[i], gauss, 1e-5) << "gaussian n " << n << " i " << i;
            const double a = 2 * std::numbers::pi * i / (n - 1);
            const double bhl =
                0.47 - 0.45 * std::cos(a) - 0.01 * std::cos(2 * a) - 0.01 * std::cos(3 * a);
            ASSERT_NEAR(like[i], bhl / (likeSum * 0.5), 1e-6) << "like n " << n << " i " << i;
            ASSERT_NEAR(sine[i], 1.0 + n * std::sin((i + 1) * std::numbers::pi / (2.0 * n)),
                        1e-6 * n)
                << "sine n " << n;
        }
        EXPECT_NEAR(Sum(like), 2.0, 1e-4) << n;
        EXPECT_NEAR(sine[n - 1], n + 1.0, 1e-6 * n);
        EXPECT_NEAR(sine[0], 1.0 + std::numbers::pi / 2, 0.01);
    }
}

// The triangle peaks at exactly 1 for odd lengths; for even lengths its two centre samples
// are equal and below 1.
TEST(WindowGenerator, TriangularCentre)
{
    for (TSize n : {5, 101, 4097}) {
        const DataArray w = Window(EWindowType::eTriangular, n);
        EXPECT_EQ(w[n / 2], 1.0f) << n;
        EXPECT_EQ(w[0], 0.0f);
        EXPECT_EQ(w[n - 1], 0.0f);
        EXPECT_NEAR(w[1], 2.0 / (n - 1), 1e-7);
    }
    for (TSize n : {4, 100, 4096}) {
        const DataArray w = Window(EWindowType::eTriangular, n);
        EXPECT_EQ(w[n / 2 - 1], w[n / 2]) << n;
        EXPECT_LT(w[n / 2], 1.0f);
        EXPECT_FLOAT_EQ(w[n / 2], 2.0f * (n / 2 - 1) / (n - 1));
    }
}

// The main lobe of the 92 dB Blackman-Harris transform is 1 at its centre, symmetric, and
// falls to about zero at +-4 bins; at lengths whose centre lands exactly on 0 (powers of two)
// the centre still comes out finite.
TEST(WindowGenerator, MainLobeIsOneAtCentre)
{
    for (TSize n : {100, 512, 513, 4096}) {
        const DataArray w = Window(EWindowType::eBlackmanHarris92MainLobe, n);
        EXPECT_FLOAT_EQ(w[n / 2], 1.0f) << n;
        EXPECT_NEAR(w[0], 0.0, 1e-3) << n;
        for (TSize i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(w[i])) << n << " " << i;
            ASSERT_LE(w[i], 1.0f + 1e-6f) << n << " " << i;
        }
        // Even lengths put the centre sample on the lobe's peak: symmetric about it, up to the
        // single-precision stepping of the position.
        for (TSize k = 1; n % 2 == 0 && k < n / 2; ++k)
            ASSERT_NEAR(w[n / 2 - k], w[n / 2 + k], 2e-3) << n << " " << k;
    }
}

// Normalisation rules over a buffer longer than the window: the zero tail counts in the sum,
// and the energy rule multiplies by the buffer's length.
TEST(WindowGenerator, NormalisationRulesOverZeroTail)
{
    struct Case
    {
        int type;
        int rule;
        TSize n, m;
        double sum;  // expected sum, or < 0 when not checked
        double peak; // expected maximum, or < 0 when not checked
    };
    const Case cases[] = {
        {EWindowType::eHamming, EWindowNormalize::eAnalysis, 500, 600, 2.0, -1},
        {EWindowType::eHamming, EWindowNormalize::eAnalysis, 500, 500, 2.0, -1},
        {EWindowType::eHamming, EWindowNormalize::eEnergy, 500, 600, 1200.0, -1},
        {EWindowType::eHamming, EWindowNormalize::eEnergy, 500, 800, 1600.0, -1},
        {EWindowType::eGaussian, EWindowNormalize::eMax, 501, 501, -1, 1.0},
        {EWindowType::eGaussian, EWindowNormalize::eNone, 501, 501, -1, 7.073553},
        {EWindowType::eBlackmanHarris92, 7, 257, 300, -1, 1.0}, // unknown rule: factor 1
    };
    for (const Case& c : cases) {
        WindowGenerator g;
        ASSERT_TRUE(g.Configure(DirectConfig(c.type, c.n, c.rule)));
        DataArray w = Buffer(c.m, 5.0f);
        g.Generate(w);
        for (TSize i = c.n; i < c.m; ++i)
            ASSERT_EQ(w[i], 0.0f) << i;
        if (c.sum >= 0) {
            EXPECT_NEAR(Sum(w), c.sum, c.sum * 1e-5) << c.rule << " " << c.m;
        }
        if (c.peak >= 0) {
            EXPECT_NEAR(Max(w), c.peak, 1e-5) << c.rule;
        }
    }
}

// Inversion replaces non-zero samples by reciprocals mirrored from the first half, keeps zeros,
// and always clears the last sample.
TEST(WindowGenerator, InversionKeepsZerosAndClearsLast)
{
    struct Case
    {
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {{0, 2, 4, 8, 4, 2, 0}, {0, 0.5f, 0.25f, 0.125f, 0.25f, 0.5f, 0}},
        {{1, 2, 2, 3}, {1, 0.5f, 0.5f, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{4}, {0}},
        // Treated as symmetric: the first half decides both halves.
        {{2, 5, 7, 9}, {0.5f, 0.2f, 0.2f, 0}},
    };
    for (const Case& c : cases) {
        DataArray a = Buffer(static_cast<TSize>(c.in.size()));
        for (std::size_t i = 0; i < c.in.size(); ++i)
            a[static_cast<TSize>(i)] = c.in[i];
        WindowGenerator::InvertSamples(a);
        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_FLOAT_EQ(a[static_cast<TSize>(i)], c.out[i]) << c.in.size() << " " << i;
    }

    // Through the generator: a triangle's zero edge stays 0 and the centre becomes 1/1.
    WindowGeneratorConfig config = DirectConfig(EWindowType::eTriangular, 9);
    config.SetInvert(true);
    WindowGenerator g;
    g.Configure(config);
    DataArray w = Buffer(9);
    g.Generate(w);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_EQ(w[8], 0.0f);
    EXPECT_FLOAT_EQ(w[4], 1.0f);
    EXPECT_FLOAT_EQ(w[1], 4.0f); // 1 / (2/8)
    EXPECT_FLOAT_EQ(w[7], 4.0f);
}

// Without the table the shape is computed at whatever length the control asks; the earlier
// table stays but is not used. An unknown type leaves the samples it would write untouched.
TEST(WindowGenerator, DirectModeFollowsControlAndKeepsOldTable)
{
    WindowGenerator g;
    ASSERT_EQ(g.GetTable().Size(), 4097);
    g.Configure(DirectConfig(EWindowType::eTriangular, 9));
    EXPECT_EQ(g.GetTable().Size(), 4097);
    g.GetSizeControl().DoControl(5.9f); // truncated to 5
    DataArray w = Buffer(7, 3.0f);
    g.Generate(w);
    const float expect[7] = {0, 0.5f, 1, 0.5f, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(w[i], expect[i]) << i;

    for (int type : {17, -1, 1000}) {
        WindowGenerator u;
        u.Configure(DirectConfig(type, 4));
        DataArray v = Buffer(6, 3.0f);
        u.Generate(v);
        const float kept[6] = {3, 3, 3, 3, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v[i], kept[i]) << type << " " << i;
    }
}

// A control longer than the buffer fills the buffer and writes nothing past its end, in both
// modes (a view over a larger array shows the guard samples untouched).
TEST(WindowGenerator, NeverWritesPastTheBuffer)
{
    for (bool table : {true, false}) {
        for (int type : {EWindowType::eHamming, EWindowType::eBlackmanHarris92MainLobe,
                         EWindowType::eBlackmanHarrisLike, EWindowType::eSine}) {
            std::vector<float> storage(200, -7.0f);
            DataArray view(storage.data(), 100);
            WindowGeneratorConfig config = DirectConfig(type, 150);
            config.SetUseTable(table);
            WindowGenerator g;
            g.Configure(config);
            g.Generate(view);
            for (std::size_t i = 100; i < storage.size(); ++i)
                ASSERT_EQ(storage[i], -7.0f) << table << " " << type << " " << i;
        }
    }
}

// The data form writes into the audio's buffer; the port form writes the port's current
// block and moves the port on by one hop.
TEST(WindowGenerator, DoFormsWriteAudio)
{
    WindowGeneratorConfig config = DirectConfig(EWindowType::eHamming, 512, EWindowNormalize::eMax);
    WindowGenerator g;
    g.Configure(config);
    Audio audio;
    audio.SetSize(512);
    ASSERT_TRUE(g.Do(audio));
    EXPECT_NEAR(Max(audio.GetBuffer()), 1.0, 1e-6);

    const TIndex before = g.GetOutput().GetRegion().GetPos();
    ASSERT_TRUE(g.Do());
    EXPECT_EQ(g.GetOutput().GetRegion().GetPos(), before + g.GetOutput().GetHop());
    const float* last = GetLastWrittenData<TData>(g.GetOutput());
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last[0], 0.08f, 1e-6);
    EXPECT_NEAR(last[255], 1.0f, 1e-3);
}

// A window of zeros (length 0 asked) is not divided by its zero sum: it stays zero, never NaN.
TEST(WindowGenerator, ZeroWindowStaysZero)
{
    for (int rule :
         {EWindowNormalize::eAnalysis, EWindowNormalize::eEnergy, EWindowNormalize::eMax}) {
        WindowGenerator g;
        g.Configure(DirectConfig(EWindowType::eHamming, 16, rule));
        g.GetSizeControl().DoControl(0);
        DataArray w = Buffer(16, 1.0f);
        g.Generate(w);
        for (TSize i = 0; i < 16; ++i)
            ASSERT_EQ(w[i], 0.0f) << rule;
    }
}
