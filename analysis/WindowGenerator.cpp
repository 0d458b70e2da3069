// Window shapes, table resampling, normalisation and inversion of the window generator.
#include "analysis/WindowGenerator.h"

#include <cmath>
#include <numbers>
#include <cstdint>

namespace ODSP {

namespace {

// Writes a sample when it lies inside the buffer: a request longer than the buffer is cut
// rather than written past its end.
struct SampleWriter
{
    DataArray& buffer;
    // The buffer's size when the writer is made; an index below 0, or at or past it, is dropped.
    TSize limit;
    void operator()(TSize i, float v) const
    {
        if (i >= 0 && i < limit)
            buffer[i] = v;
    }
};

// A window symmetric about its middle from the value of each sample of its first half: sample
// i and n - 1 - i get value(i), the middle sample of an odd window value(n / 2).
template <class Value> void FillSymmetric(const SampleWriter& put, TSize n, Value value)
{
    // For n = 5, h = 2: the loop writes samples 0 and 4, then 1 and 3, and the odd check adds
    // sample 2; for n = 4 it writes 0 and 3, then 1 and 2.
    const TSize h = n / 2;
    for (TSize i = 0; i < h; ++i) {
        const float w = value(i);
        put(i, w);
        put(n - 1 - i, w);
    }
    if (n % 2 == 1)
        put(h, value(h));
}

// Modified Bessel function of the first kind, order 0, as a 50-term power series.
double BesselI0(double x)
{
    const double half = x / 2.0;
    // The k = 0 and k = 1 terms of the sum of ((x/2)^k / k!)^2; the loop adds k = 2 through 49,
    // carrying factorial as k! from step to step.
    double sum = 1.0 + half * half;
    double factorial = 1.0;
    for (int k = 2; k < 50; ++k) {
        factorial *= k;
        const double term = std::pow(half, k) / factorial;
        sum += term * term;
    }
    return sum;
}

void KaiserBessel(const SampleWriter& put, TSize n, double beta)
{
    const float alpha = static_cast<float>(beta) * 3.1415927f;
    const TSize h = n / 2;
    const float halfLength = static_cast<float>(n) * 0.5f;
    const double norm = BesselI0(alpha);
    // The middle sample (t = 0) is norm / norm.
    FillSymmetric(put, n, [&](TSize i) {
        // With an even n, t is -1 at i = 0, so the first sample is 1 / I0(alpha); with an odd n it
        // starts above -1 (for n = 5, -2 / 2.5 = -0.8).
        const double t = static_cast<double>(i - h) / static_cast<double>(halfLength);
        return static_cast<float>(BesselI0(alpha * std::sqrt(1.0 - t * t)) / norm);
    });
}

void CosineSum(const SampleWriter& put, TSize n, double a0, double a1, double a2, double a3)
{
    // Sample 0 is a0 - a1 + a2 - a3 (0.00006 for the 92 dB coefficients), and an odd window's
    // middle, where s i = π, is a0 + a1 + a2 + a3 (1 for those coefficients).
    const double s = 2.0 * std::numbers::pi / static_cast<double>(n - 1);
    FillSymmetric(put, n, [&](TSize i) {
        const double x = static_cast<double>(i);
        return static_cast<float>(a0 - a1 * std::cos(s * x) + a2 * std::cos(2.0 * s * x) -
                                  a3 * std::cos(3.0 * s * x));
    });
}

void Hamming(const SampleWriter& put, TSize n)
{
    const float last = static_cast<float>(n - 1);
    FillSymmetric(put, n, [&](TSize i) {
        // From 0.08 at both ends up to 1 at the middle sample of an odd window.
        return 0.54f - 0.46f * std::cos(6.2831855f * static_cast<float>(i) / last);
    });
}

void Triangular(const SampleWriter& put, TSize n)
{
    const float last = static_cast<float>(n - 1);
    // For n = 5: 0, 0.5, 1, 0.5, 0; for n = 4: 0, 2/3, 2/3, 0, so an even window never reaches 1.
    FillSymmetric(put, n, [&](TSize i) { return 2.0f * static_cast<float>(i) / last; });
}

// Dirichlet kernel of a 512-point transform; at 0 its limit.
double Dirichlet(float y)
{
    // At exactly 0 the quotient would be 0 / 0.
    if (y == 0.0f)
        return 512.0;
    return std::sin(256.0 * static_cast<double>(y)) / std::sin(0.5 * static_cast<double>(y));
}

void BlackmanHarris92MainLobe(DataArray& buffer, TSize limit, TSize n)
{
    const SampleWriter put{buffer, limit};
    static const float a[4] = {0.35875f, 0.48829f, 0.14128f, 0.01168f};
    float c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<float>(k) * 6.2831855f * 0.001953125f;
    // x starts at -0.049087387 and grows by 0.09817477 / n per sample, so the n samples cover that
    // span once and stop just short of +0.049087387, with sample n / 2 at or near x = 0.
    const float step = 0.09817477f / static_cast<float>(n);
    float x = -0.049087387f;
    float centre = 0.0f;
    for (TSize i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float plus = x + c[k];
            const float minus = x - c[k];
            const float gain = -a[k] * 0.5f;
            // Each term adds the kernels at x + c[k] and at x - c[k], both weighted by -a[k] / 2.
            sum += static_cast<float>(gain * (Dirichlet(plus) + Dirichlet(minus)));
        }
        put(i, sum);
        // centre is taken from the computed sum, so it is set even when sample n / 2 lies past the
        // buffer and was not written.
        if (i == n / 2)
            centre = sum;
        x += step;
    }
    // The divisor is taken before the loop, so samples after the centre are divided by the
    // centre's original value, not by the 1 it becomes.
    for (TSize i = 0; i < n && i < limit; ++i)
        buffer[i] = buffer[i] / centre;
}

void Gaussian(const SampleWriter& put, TSize n)
{
    const TSize h = n / 2;
    const float last = static_cast<float>(n - 1);
    FillSymmetric(put, n, [&](TSize i) {
        const float d =
            static_cast<float>(static_cast<double>(i) - static_cast<double>(n) * 0.5) / last;
        const double dd = static_cast<double>(d);
        // d is -(n / 2) / (n - 1) at i = 0 (for n = 5, -0.625) and moves towards 0; the sample is
        // 7.07355302630646 times exp(-d² / 0.045).
        return static_cast<float>(7.07355302630646 * std::exp(-(dd * dd) / 0.045));
    });
    // An odd window's middle sample is the curve's peak, not its value half a sample off.
    if (n % 2 == 1)
        put(h, 7.073553f);
}

void BlackmanHarrisLike(DataArray& buffer, TSize limit, TSize n)
{
    const SampleWriter put{buffer, limit};
    const double last = static_cast<double>(n - 1);
    float sum = 0.0f;
    // Unlike the symmetric shapes, every sample is computed, and the sum counts even the samples
    // that put drops past the buffer.
    for (TSize i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * 2.0 * std::numbers::pi / last;
        const float c1 = std::cos(static_cast<float>(a));
        const float c2 = std::cos(static_cast<float>(2.0 * a));
        const float c3 = std::cos(static_cast<float>(3.0 * a));
        // Sample 0 is 0.47 - 0.45 - 0.01 - 0.01 = 0, and so is sample n - 1.
        const float w = static_cast<float>(0.47 - 0.45 * c1 - 0.01 * c2 - 0.01 * c3);
        put(i, w);
        sum += w;
    }
    // Dividing by half the sum of all n samples makes them sum to 2.
    const float divisor = sum * 0.5f;
    for (TSize i = 0; i < n && i < limit; ++i)
        buffer[i] = buffer[i] / divisor;
}

void Sine(const SampleWriter& put, TSize n)
{
    const double twoN = static_cast<double>(static_cast<float>(n) * 2.0f);
    for (TSize i = 0; i < n; ++i)
        put(i,
            static_cast<float>(1.0 + static_cast<double>(n) * std::sin(static_cast<double>(i + 1) *
                                                                       std::numbers::pi / twoN)));
}

} // namespace

WindowGenerator::WindowGenerator()
{
    Configure(WindowGeneratorConfig());
}

int WindowGenerator::ConfiguredType() const
{
    // With no type set, the Hamming window.
    return mConfig.HasType() ? mConfig.GetType().GetValue()
                             : static_cast<int>(EWindowType::eHamming);
}

bool WindowGenerator::ConcreteConfigure(const ProcessingConfig& config)
{
    // A configuration of another class leaves the held one in force.
    CopyConfigAs(config, mConfig);
    // The size goes to the Size control, which Generate reads as the window's length; an unset
    // size gives 0.
    const TSize size = mConfig.HasSize() ? mConfig.GetSize() : 0;
    mSizeControl.DoControl(static_cast<TData>(size));
    // Outside table mode, each Generate computes the shape afresh at the control's length.
    if (!TableMode())
        return true;
    // The shape is computed once here at the configured size; ResampleTable later reads it for
    // whatever length the Size control holds when Generate runs.
    mTable.Resize(size);
    mTable.SetSize(size > 0 ? size : 0);
    mSizeControl.DoControl(static_cast<TData>(size));
    Compute(mTable, ConfiguredType(), size);
    return true;
}

void WindowGenerator::Compute(DataArray& buffer, int type, TSize n)
{
    const TSize limit = buffer.Size();
    const SampleWriter put{buffer, limit};
    // A length of 0 or below writes nothing.
    if (n <= 0)
        return;
    switch (type) {
    case EWindowType::eKaiserBessel17: KaiserBessel(put, n, 1.7); break;
    case EWindowType::eKaiserBessel18: KaiserBessel(put, n, 1.8); break;
    case EWindowType::eKaiserBessel19: KaiserBessel(put, n, 1.9); break;
    case EWindowType::eKaiserBessel20: KaiserBessel(put, n, 2.0); break;
    case EWindowType::eKaiserBessel25: KaiserBessel(put, n, 2.5); break;
    case EWindowType::eKaiserBessel30: KaiserBessel(put, n, 3.0); break;
    case EWindowType::eKaiserBessel35: KaiserBessel(put, n, 3.5); break;
    case EWindowType::eBlackmanHarris74:
        CosineSum(put, n, 0.40217, 0.49703, 0.09892, 0.00188);
        break;
    case EWindowType::eBlackmanHarris62: CosineSum(put, n, 0.44959, 0.49364, 0.05677, 0.0); break;
    case EWindowType::eBlackmanHarris70: CosineSum(put, n, 0.42323, 0.49755, 0.07922, 0.0); break;
    case EWindowType::eBlackmanHarris92:
        CosineSum(put, n, 0.35875, 0.48829, 0.14128, 0.01168);
        break;
    case EWindowType::eHamming: Hamming(put, n); break;
    case EWindowType::eTriangular: Triangular(put, n); break;
    case EWindowType::eBlackmanHarris92MainLobe: BlackmanHarris92MainLobe(buffer, limit, n); break;
    case EWindowType::eGaussian: Gaussian(put, n); break;
    case EWindowType::eBlackmanHarrisLike: BlackmanHarrisLike(buffer, limit, n); break;
    case EWindowType::eSine: Sine(put, n); break;
    // A type not listed leaves the buffer as it was.
    default: break;
    }
}

void WindowGenerator::ResampleTable(DataArray& buffer, TSize n) const
{
    const TSize tableSize = mTable.Size();
    if (n <= 0 || tableSize <= 0)
        return;
    // 16.16 fixed-point stepping through the table, nearest lower entry.
    const double ratio =
        static_cast<double>(tableSize) * 65536.0 / static_cast<double>(mSizeControl.GetLastValue());
    const auto step = static_cast<std::uint32_t>(static_cast<std::int64_t>(ratio));
    std::uint32_t position = 0;
    const TSize count = n < buffer.Size() ? n : buffer.Size();
    for (TSize i = 0; i < count; ++i) {
        TSize entry = static_cast<TSize>(position >> 16);
        if (entry >= tableSize)
            entry = tableSize - 1;
        buffer[i] = mTable[entry];
        position += step;
    }
}

bool WindowGenerator::Generate(DataArray& buffer)
{
    // The control's value, truncated, is the window's length.
    const TSize n = static_cast<TSize>(mSizeControl.GetLastValue());
    const TSize m = buffer.Size();
    if (TableMode())
        ResampleTable(buffer, n);
    else
        Compute(buffer, ConfiguredType(), n);
    // Zeroes from n to the buffer's end; a length of 0 or below zeroes the whole buffer.
    for (TSize i = n > 0 ? n : 0; i < m; ++i)
        buffer[i] = 0.0f;
    ApplyNormalization(buffer, mConfig.HasNormalize()
                                   ? mConfig.GetNormalize().GetValue()
                                   : static_cast<int>(EWindowNormalize::eAnalysis));
    if (mConfig.HasInvert() && mConfig.GetInvert())
        InvertSamples(buffer);
    return true;
}

void WindowGenerator::ApplyNormalization(DataArray& buffer, int rule)
{
    const TSize m = buffer.Size();
    double sum = 0.0;
    // max starts at 0, so a buffer with no positive sample gives the max rule a 0 divisor and
    // stays unscaled.
    double max = 0.0;
    for (TSize i = 0; i < m; ++i) {
        sum += buffer[i];
        if (buffer[i] > max)
            max = buffer[i];
    }
    double divisor;
    double numerator = 1.0;
    switch (rule) {
    case EWindowNormalize::eNone: return;
    // The samples then sum to 2: {1, 1, 1, 1} sums to 4, is divided by 2 and becomes {0.5, 0.5,
    // 0.5, 0.5}.
    case EWindowNormalize::eAnalysis: divisor = 0.5 * sum; break;
    case EWindowNormalize::eEnergy:
        // The analysis scaling times the buffer's size, so the samples sum to 2m.
        numerator = static_cast<double>(m);
        divisor = 0.5 * sum;
        break;
    // The largest sample becomes 1.
    case EWindowNormalize::eMax: divisor = max; break;
    default: return;
    }
    // A buffer that sums (or peaks) at zero has no scale to correct; dividing by zero would
    // fill it with infinities and NaNs, so it is left as it is.
    if (divisor == 0.0)
        return;
    const float factor = static_cast<float>(numerator / divisor);
    for (TSize i = 0; i < m; ++i)
        buffer[i] *= factor;
}

void WindowGenerator::InvertSamples(DataArray& buffer)
{
    const TSize m = buffer.Size();
    if (m <= 0)
        return;
    if (m % 2 == 1 && buffer[m / 2] != 0.0f)
        buffer[m / 2] = 1.0f / buffer[m / 2];
    for (TSize i = 0; i < m / 2; ++i) {
        // Each non-zero first-half sample's reciprocal goes to it and to its mirror, so the
        // mirror's own value is never read; a zero sample leaves both as they were. {0.5, 2, 2,
        // 0.5} becomes {2, 0.5, 0.5, 0}.
        if (buffer[i] != 0.0f) {
            const float v = static_cast<float>(1.0 / static_cast<double>(buffer[i]));
            buffer[i] = v;
            buffer[m - 1 - i] = v;
        }
    }
    // Runs after the loop, so it overwrites the mirror of sample 0 and, in a one-sample buffer,
    // the inverted middle.
    buffer[m - 1] = 0.0f;
}

bool WindowGenerator::Do(Audio& audio)
{
    return Generate(audio.GetBuffer());
}

bool WindowGenerator::Do()
{
    const bool result = Generate(mOutput.GetAudio().GetBuffer());
    // Produce comes after generating, so the frame the port passes on holds the new window.
    mOutput.Produce();
    return result;
}

} // namespace ODSP
