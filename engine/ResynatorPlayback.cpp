// What voices read from a data set on the audio thread: playback positions, blended frames, the
// residual's bands and the spectral envelopes. Nothing here allocates.
#include "engine/ResynatorPlayback.h"

#include <algorithm>

#include "engine/FloatVector.h"
#include "engine/Resynator.h"
#include "engine/ResynatorUnits.h"

CResynatorPlayback::CResynatorPlayback(const CResynator& set) : mSet(set) { }

// Maps the output bin to the source span from bin·scale to (bin+0.9)·scale of a residual row, with
// both ends truncated into 0..half. A span narrower than one source bin interpolates rows A and B
// at x. A wider span returns the loudest blended bin in it. With scale 0.5, bin 3 gives x 1.5 and
// lo = hi = 1, so the result is half of bin 1 plus half of bin 2. With scale 4 it takes the
// maximum over bins 12..15.
float CResynatorPlayback::GetResidualBand(float scale, int bin, float w0, std::int32_t frameA,
                                          float w1) const
{
    // Without data or a residual, every band reads 0.
    if (!mSet.mHasData || !mSet.mResidual)
        return 0.0f;
    const std::int32_t last = mSet.mFrameCount - 1;
    const std::int32_t a = std::clamp(frameA, 0, last);
    // Row B is the next frame, or the last frame again, so a voice on the final frame blends a row
    // with itself.
    const std::int32_t b = std::clamp(frameA < last ? frameA + 1 : last, 0, last);
    const int half = mSet.ResidualRowLength();
    const float* rowA = &mSet.mResidual[static_cast<std::size_t>(a) * half];
    const float* rowB = &mSet.mResidual[static_cast<std::size_t>(b) * half];
    const double x = static_cast<double>(bin) * scale;
    const int lo = static_cast<int>(resyn::TruncClamp(x, 0, half));
    const int hi = static_cast<int>(resyn::TruncClamp((bin + 0.9) * scale, 0, half));
    if (lo >= hi) {
        float va, vb;
        // At the top of the row there is no lo + 1 to blend towards, so the last bin stands alone.
        if (lo + 1 >= half) {
            va = rowA[half - 1];
            vb = rowB[half - 1];
        } else if (x < 0.5) {
            va = rowA[lo];
            vb = rowB[lo];
        } else {
            const float f = static_cast<float>(x - lo);
            va = rowA[lo] * (1.0f - f) + rowA[lo + 1] * f;
            vb = rowB[lo] * (1.0f - f) + rowB[lo + 1] * f;
        }
        return va * w0 + vb * w1;
    }
    // Because best starts at 0, a span whose blends are all negative yields 0.
    float best = 0.0f;
    for (int k = lo; k <= hi; ++k) {
        // The loop stops at half - 1 because hi may equal half.
        const bool end = k + 1 >= half;
        const int at = end ? half - 1 : k;
        best = std::max(best, w0 * rowA[at] + w1 * rowB[at]);
        if (end)
            break;
    }
    return best;
}

namespace {
// Position of a pitch among the bands: the band index and the fraction towards the next band.
void BandPosition(float logFreq, int& index, float& fraction)
{
    // Clamping to ±1000 keeps the cast to int in range for any log frequency; the cast truncates
    // towards zero.
    const double x =
        resyn::Clamp((logFreq - resyn::kBandStart) * resyn::kBandsPerLf, -1000.0, 1000.0);
    index = static_cast<int>(x);
    fraction = static_cast<float>(x - index);
}
} // namespace

// Values between bands blend linearly: a position of 3.25 gives 0.75 of band 3 plus 0.25 of band
// 4. Positions below or above the bands take the end band. A missing envelope or a frame outside
// the set gives kSilence.
float CResynatorPlayback::GetBandEnvelope(std::int32_t frame, float logFreq) const
{
    if (!mSet.mBandEnvelope || !mSet.InFrame(frame))
        return resyn::kSilence;
    const float* row = &mSet.mBandEnvelope[static_cast<std::size_t>(frame) * CResynator::kBands];
    int i;
    float x;
    BandPosition(logFreq, i, x);
    if (i < 0)
        return row[0];
    if (i > CResynator::kBands - 2)
        return row[CResynator::kBands - 1];
    return row[i] * (1.0f - x) + row[i + 1] * x;
}

// This is interpolated like GetBandEnvelope, over the set's global envelope, but the result is
// negated.
float CResynatorPlayback::GetGlobalEnvelope(float logFreq) const
{
    int i;
    float x;
    BandPosition(logFreq, i, x);
    if (i < 0)
        return -mSet.mGlobalEnvelope[0];
    if (i >= CResynator::kBands - 1)
        return -mSet.mGlobalEnvelope[CResynator::kBands - 1];
    return -(mSet.mGlobalEnvelope[i] * (1.0f - x) + mSet.mGlobalEnvelope[i + 1] * x);
}

// Seconds are clamped to the set's length and turned into a fractional frame p; frame A is its
// whole part and w1 its fraction. Landing on the last frame moves A back one and sets w1 to 1, so
// the last frame is reached in full. With 10 frames of 0.01 s, 0.095 s gives p 9.5, then A 8, B 9
// and w1 1. A zero frame duration reads from frame 0.
CResynatorPlayback::PlaybackPosition CResynatorPlayback::GetPlaybackPosition(double seconds) const
{
    PlaybackPosition at;
    const double end = static_cast<double>(mSet.mFrameCount) * mSet.mFrameDuration;
    const double t = resyn::Clamp(seconds, 0.0, end);
    const double p = mSet.mFrameDuration > 0.0f ? t / mSet.mFrameDuration : 0.0;
    std::int32_t a = static_cast<std::int32_t>(resyn::TruncClamp(p, 0, mSet.mFrameCount));
    double w1 = p - a;
    if (a + 1 >= mSet.mFrameCount) {
        a = mSet.mFrameCount - 2;
        w1 = 1.0;
    }
    // These clamps put both A and B on frame 0 for a one-frame set.
    at.frameA = std::max<std::int32_t>(a, 0);
    at.frameB = std::min<std::int32_t>(a + 1, std::max<std::int32_t>(mSet.mFrameCount - 1, 0));
    at.w1 = static_cast<float>(w1);
    at.w0 = static_cast<float>(1.0 - w1);
    return at;
}

// Output slots run from 1 to n - 1, with n capped at kPlayedSlots.
void CResynatorPlayback::BlendFrame(const PlaybackPosition& at, float* pitch, float* level,
                                    float* pan, int count) const
{
    const int n = std::min(count, CResynator::kPlayedSlots);
    // Both frames must lie inside the set before any row is read. Otherwise every slot gets its
    // base pitch plus stretch, kNoDataLevel and centre pan.
    const bool data =
        mSet.mHasData && mSet.mLevel && mSet.InFrame(at.frameA) && mSet.InFrame(at.frameB);
    const float* pa = data ? mSet.GetPitchRow(at.frameA) : nullptr;
    const float* pb = data ? mSet.GetPitchRow(at.frameB) : nullptr;
    const float* la = data ? mSet.GetLevelRow(at.frameA) : nullptr;
    const float* lb = data ? mSet.GetLevelRow(at.frameB) : nullptr;
    const float* na = data ? mSet.GetPanRow(at.frameA) : nullptr;
    const float* nb = data ? mSet.GetPanRow(at.frameB) : nullptr;
    if (!data) {
        for (int k = 1; k < n; ++k) {
            pitch[k] = mSet.mBasePitch[k] + mSet.mStretchOffset[k];
            level[k] = CResynator::kNoDataLevel;
            pan[k] = 0.0f;
        }
        return;
    }
    // The partials the frames hold, four at a time, then the slots above them.
    const int held = std::max(1, std::min(n, mSet.mPartialCount));
    const float fundamental = mSet.mFundamentalOffset;
    const float w0 = at.w0;
    const float w1 = at.w1;
    const float* stretch = mSet.mStretchOffset;
    fvec::ForEach(1, held, [&]<typename V>(int k) {
        const V a = fvec::Set<V>(w0);
        const V b = fvec::Set<V>(w1);
        // Stored pitches are blended, then shifted by the slot's stretch and the fundamental
        // offset; level and pan blend with the same weights.
        fvec::Store(pitch + k, fvec::Load<V>(stretch + k) + fvec::Set<V>(fundamental) +
                                   a * fvec::Load<V>(pa + k) + b * fvec::Load<V>(pb + k));
        fvec::Store(level + k, a * fvec::Load<V>(la + k) + b * fvec::Load<V>(lb + k));
        fvec::Store(pan + k, a * fvec::Load<V>(na + k) + b * fvec::Load<V>(nb + k));
    });
    // Slots the frames do not hold get kSilence on their base pitch, with stretch and fundamental
    // offset added as for held slots.
    for (int k = held; k < n; ++k) {
        pitch[k] = mSet.mStretchOffset[k] + mSet.mFundamentalOffset + mSet.mBasePitch[k];
        level[k] = resyn::kSilence;
        pan[k] = 0.0f;
    }
}
