// Whole-set transformations of a data set: normalising, band envelopes, stretch, weights, the
// partials' bases, and the rebuilds into harmonics or a wavetable.
#include "engine/ResynatorTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Resynator.h"
#include "engine/ResynatorUnits.h"

CResynatorTransform::CResynatorTransform(CResynator& set) : mSet(set) { }

// Shifts all partial levels so that the loudest frame's summed power fits full scale.
void CResynatorTransform::Normalize()
{
    // This needs levels and at least one partial besides slot 0. m starts below the clamped range,
    // so the first cell always replaces it; m ends as the highest single level, and that cell's
    // frame is the one summed.
    if (!mSet.mLevel || mSet.mPartialCount < 2)
        return;
    double m = -10.0;
    std::int32_t loudest = 0;
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f)
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            const double c = resyn::Clamp(mSet.mLevel[mSet.Cell(f, k)], -1.0, 0.0);
            if (c > m) {
                m = c;
                loudest = f;
            }
        }
    double sum = 0.0;
    // Each partial of that frame adds 10^(5·(level - m)), so the peak itself adds 1. If the sum
    // exceeds 1, the shift grows by log10(√sum)/5. Four partials at the peak give a sum of 4, √4 =
    // 2, and m rises by about 0.06.
    for (int k = 1; k < mSet.mPartialCount; ++k)
        sum += std::pow(10.0, (mSet.mLevel[mSet.Cell(loudest, k)] - m) * 5.0);
    if (sum > 1.0)
        m += std::log10(std::sqrt(sum)) / 5.0;
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f)
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            float& c = mSet.mLevel[mSet.Cell(f, k)];
            // Every level moves down by m and stays within -1..0, so without the extra shift the
            // peak cell lands at 0.
            c = static_cast<float>(resyn::Clamp(c - m, -1.0, 0.0));
        }
}

// Scales the residual so that its loudest frame sums to full scale, within -100..0 dB.
void CResynatorTransform::NormalizeResidual()
{
    if (!mSet.mResidual)
        return;
    const int half = mSet.ResidualRowLength();
    const std::size_t total = static_cast<std::size_t>(mSet.mFrameCount) * half;
    // Converts a magnitude to dB divided by 100; a zero or negative magnitude counts as -1, that
    // is -100 dB.
    auto levelOf = [](float magnitude) {
        return magnitude > 0.0f ? 20.0 * std::log10(static_cast<double>(magnitude)) / 100.0 : -1.0;
    };
    double best = -HUGE_VAL;
    std::size_t loudestRow = 0;
    // The row holding the loudest single bin is the one summed; on ties the first such bin wins.
    for (std::size_t i = 0; i < total; ++i) {
        const double l = resyn::Clamp(levelOf(mSet.mResidual[i]), -1.0, 0.0);
        if (l > best) {
            best = l;
            loudestRow = i / half;
        }
    }
    double sum = 0.0;
    // 10^(5·level) gives the magnitude back, raised to at least 1e-5 for empty bins, so sum is the
    // row's total magnitude.
    for (int b = 0; b < half; ++b)
        sum += std::pow(10.0, 5.0 * levelOf(mSet.mResidual[loudestRow * half + b]));
    // c shifts every level so that this row's total becomes 1. A total of 2 gives c ≈ -0.06 and
    // halves every magnitude. Results stay within 1e-5..1.
    const double c = -std::log10(sum) / 5.0;
    for (std::size_t i = 0; i < total; ++i)
        mSet.mResidual[i] = static_cast<float>(
            std::pow(10.0, 5.0 * resyn::Clamp(levelOf(mSet.mResidual[i]) + c, -1.0, 0.0)));
}

void CResynatorTransform::RebuildBandEnvelopes()
{
    if (!mSet.mBandEnvelope)
        return;
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f) {
        float* row = &mSet.mBandEnvelope[static_cast<std::size_t>(f) * CResynator::kBands];
        // -10 lies below the -1..0 range the transforms here keep levels in, and marks a band no
        // partial reached.
        std::fill_n(row, CResynator::kBands, -10.0f);
        if (mSet.mPartialCount < 2)
            continue;
        int first = 0;
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            // Each partial's pitch plus the cached fundamental picks a band, and a band keeps its
            // loudest partial.
            const double p =
                static_cast<double>(mSet.GetPartialPitch(k, f)) + mSet.mCachedFundamentalLf;
            const int band = static_cast<int>(resyn::TruncClamp(
                (p - resyn::kBandStart) * resyn::kBandsPerLf, 0, CResynator::kBands - 1));
            row[band] = std::max(row[band], mSet.GetPartialLevel(k, f));
            if (k == 1)
                first = band;
        }
        // Bands below slot 1's band copy its value.
        for (int b = 0; b < first; ++b)
            row[b] = row[first];
        int from = first;
        // Empty bands between filled ones are interpolated linearly from their filled neighbours.
        // Bands above the last filled one stay at -10. With band 4 at -0.5 and band 7 at -0.2,
        // bands 5 and 6 get -0.4 and -0.3.
        while (from < CResynator::kBands - 1) {
            int to = from + 1;
            while (to < CResynator::kBands && !(row[to] > -10.0f))
                ++to;
            if (to >= CResynator::kBands)
                break;
            for (int b = from + 1; b < to; ++b)
                row[b] = row[from] + (row[to] - row[from]) * static_cast<float>(b - from) /
                                         static_cast<float>(to - from);
            from = to;
        }
    }
    // Scanning from the top band down, m is the running maximum over all frames and all higher
    // bands, starting at -1, so the global envelope never rises with band index.
    float m = -1.0f;
    for (int b = CResynator::kBands - 1; b >= 0; --b) {
        for (std::int32_t f = 0; f < mSet.mFrameCount; ++f)
            m = std::max(m,
                         mSet.mBandEnvelope[static_cast<std::size_t>(f) * CResynator::kBands + b]);
        mSet.mGlobalEnvelope[b] = m;
    }
}

void CResynatorTransform::ApplyStretch(float amount)
{
    // amount maps to b = 10^(4·amount)/100000: 1 gives 0.1, 0.5 gives 0.001, and amounts up to
    // 0.00001 give b = 0.
    const double b = amount > 0.00001f ? std::pow(10.0, 4.0 * amount) / 100000.0 : 0.0;
    for (int k = 0; k < CResynator::kPlayedSlots; ++k) {
        const double q = mSet.mBaseRatio[k];
        // Ratio q becomes q·√(b·q²+1), which bends high ratios more: q = 10 with b = 0.001 gives
        // about 10.49. The offset is that ratio's log frequency minus the slot's base pitch.
        const double r = q * std::sqrt(b * q * q + 1.0);
        mSet.mStretchOffset[k] =
            static_cast<float>(HzToLogFreq(r) - resyn::kLogFreqOneHz - mSet.mBasePitch[k]);
    }
}

float CResynatorTransform::SlotWeight(float ratio)
{
    // Ratio 1 gives -0.05 and ratio 3 gives -0.35; a ratio of zero or below gives 1000.
    return ratio > 0.0f ? static_cast<float>(0.25 - 0.3 * std::log2(ratio + 1.0)) : 1000.0f;
}

void CResynatorTransform::ComputeWeights()
{
    // All kMaxPartials slots get a weight, while ApplyStretch covers only the kPlayedSlots.
    for (int k = 0; k < CResynator::kMaxPartials; ++k)
        mSet.mWeight[k] = SlotWeight(mSet.mBaseRatio[k]);
}

void CResynatorTransform::UpdatePartialBases()
{
    // The bases come from the stored pitches alone: the stretch applied on top of them is left
    // out, so bases measured again after a stretch (every reload of a program) stay where they
    // were instead of creeping by the stretch each time.
    if (!mSet.mHasData || !mSet.mPitch)
        return;
    const float fundamentalLf = static_cast<float>(HzToLogFreq(mSet.mFundamental));
    for (int k = 1; k < mSet.mPartialCount; ++k) {
        double sum = 0.0;
        std::int32_t count = 0;
        for (std::int32_t f = 0; f < mSet.mFrameCount; ++f) {
            const double e = static_cast<double>(mSet.mPitch[mSet.Cell(f, k)]);
            // The stored pitch plus the fundamental's log frequency, passed through 2^(16x) times
            // kLogFreqBaseHz, gives Hz, so the average is taken in Hz rather than in pitch. Frames
            // without a positive frequency are left out, and a partial with no such frame keeps
            // its base.
            const float hz = resyn::ToFloat(std::exp2(16.0 * (e + fundamentalLf)) * kLogFreqBaseHz);
            if (hz > 0.0f) {
                sum += hz;
                ++count;
            }
        }
        if (count > 0)
            mSet.SetPartialBase(k, static_cast<float>(sum / count), 0.0f);
    }
}

void CResynatorTransform::MakeHarmonic(CResynator* target)
{
    Transform(target, false);
}
void CResynatorTransform::MakeWavetable(CResynator* target)
{
    Transform(target, true);
}

// Rebuilds this data set into the target, frame by frame: as harmonics of slot 1's frequency, or
// on the fixed grid of the reference with each cell taking the loudest source partial inside it.
// The residual becomes the loudest point level per bin of a 512-point transform.
void CResynatorTransform::Transform(CResynator* target, bool wavetable)
{
    // A null target, or this set itself as target, does nothing.
    if (!target || target == &mSet)
        return;
    const std::int32_t frames = mSet.mFrameCount;
    const int partials = mSet.mPartialCount;
    // The target takes this set's frame count, slot count, reference, frame duration and name.
    target->Allocate(frames, partials, mSet.mReference, mSet.mFrameDuration, mSet.mName);
    target->mHarmonic = 0;
    for (int k = 1; k < partials; ++k)
        target->InitPartial(k);

    std::vector<double> sum(static_cast<std::size_t>(partials), 0.0);
    std::vector<std::int32_t> points(static_cast<std::size_t>(partials), 0);
    std::vector<float> freq(static_cast<std::size_t>(partials), 0.0f);
    std::vector<float> level(static_cast<std::size_t>(partials), 0.0f);
    // The accumulator holds 256 bins, so no more than that are written to a residual row.
    const int rowLength = std::min(256, target->ResidualRowLength());
    const double rate = target->mSampleRate;
    const double reference = mSet.mReference;

    for (std::int32_t f = 0; f < frames; ++f) {
        target->mFrameLevel[f] = 0.0f;
        double accumulator[256];
        std::fill_n(accumulator, 256, -120.0);
        auto addPoint = [&](int slot, double hz, double db) {
            target->SetPartialPoint(static_cast<float>(hz), static_cast<float>(db), 0.0f, slot, f);
            sum[slot] += hz;
            ++points[slot];
            // A point's bin is trunc(hz·512/rate), folded into 256 bins: at 48000 Hz, 1000 Hz goes
            // to bin 10, and 30000 Hz goes to 320, folded to 64. Non-finite or negative positions
            // are skipped, and each bin keeps its loudest dB.
            const double x = std::trunc(hz * 512.0 / rate);
            if (std::isfinite(x) && x >= 0.0) {
                const int bin = static_cast<int>(std::fmod(x, 256.0));
                accumulator[bin] = std::max(accumulator[bin], db);
            }
        };
        for (int k = 1; k < partials; ++k) {
            freq[k] = mSet.GetPartialFrequency(k, f);
            level[k] = mSet.GetPartialLevel(k, f);
        }
        if (!wavetable) {
            // Slot k takes k times slot 1's frequency in this frame, keeping its own level scaled
            // to dB (level × 100).
            const double f1 = mSet.GetPartialFrequency(1, f);
            for (int k = 1; k < partials; ++k)
                addPoint(k, k * f1, level[k] * 100.0);
        } else {
            for (int e = 1; e < partials; ++e) {
                const double centre = e * reference;
                const double lo = centre - reference / 2.0;
                const double hi = centre + reference / 2.0;
                double db = -120.0;
                bool taken = false;
                for (int k = 1; k < partials; ++k) {
                    const double g = freq[k];
                    // Slot e covers e·reference ± reference/2. Source slots are scanned in order:
                    // the first one above the window's lower edge counts even beyond its upper
                    // edge, and later ones count only inside it. With none, the cell stays at -120
                    // dB.
                    if (g > lo && (g < hi || !taken)) {
                        db = std::max(db, level[k] * 100.0);
                        taken = true;
                    }
                }
                addPoint(e, centre, db);
            }
        }
        float* row = &target->mResidual[static_cast<std::size_t>(f) * target->ResidualRowLength()];
        // Converts dB back to magnitude; bins no point reached stay at -120 dB, a magnitude of
        // 0.000001.
        for (int b = 0; b < rowLength; ++b)
            row[b] = static_cast<float>(std::pow(10.0, accumulator[b] / 20.0));
    }
    for (int k = 1; k < partials; ++k) {
        // Each slot received one point per frame, so its base is its mean frequency in Hz over all
        // frames.
        target->ClosePartial(k);
        if (points[k] > 0)
            target->SetPartialBase(k, static_cast<float>(sum[k] / points[k]), 0.0f);
    }
    // The data and changed flags are raised only after every frame and base is in place.
    target->SetName(mSet.mName);
    target->mHasData = 1;
    target->mChanged = 1;
}
