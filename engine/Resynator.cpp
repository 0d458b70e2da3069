// One part's resynthesis data set: units, allocation, writers and readers. The file body, the
// pen, the bitmap import, playback, the whole-set transformations and the undo snapshots are the
// collaborators' (Resynator*.cpp).
#include "engine/Resynator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/ResynatorUnits.h"

// ---- Construction, allocation, clearing ----

CResynator::CResynator()
{
    // One engine block (128 samples) at the data set's nominal 44000 Hz.
    mFrameDuration = 128.0f / 44000.0f;
    // Only slots 1..511 get the harmonic defaults; slot 0 keeps its zero-initialised tables, so
    // its ratio stays 0 until Allocate or Clear sets it to 1.
    InitSlotDefaults();
    ComputeWeights();
}

CResynator::~CResynator()
{
    // The data set's undo snapshots are removed on destruction, so none outlive the object.
    DeleteUndoFiles();
}

namespace {

// The slots of an empty data set: slot 0 at ratio 1, slots 1..511 a plain harmonic series
// (frequency k, pitch log2(k)/16, ratio k), and the weights of those ratios. Every clear starts
// from them (each failed read of a program's spectrum clears), so they are worked out once.
struct SlotDefaults
{
    float frequency[CResynator::kMaxPartials] = {};
    float pitch[CResynator::kMaxPartials] = {};
    float ratio[CResynator::kMaxPartials] = {};
    float weight[CResynator::kMaxPartials] = {};
};

const SlotDefaults& EmptySlotDefaults()
{
    // A function-local static is built once, on the first call, and C++ guarantees that
    // initialisation runs only once even with concurrent callers.
    static const SlotDefaults defaults = [] {
        SlotDefaults d;
        d.ratio[0] = 1.0f;
        for (int k = 1; k < CResynator::kMaxPartials; ++k) {
            d.frequency[k] = static_cast<float>(k);
            // For example, k = 2 gives 1/16 = 0.0625 and k = 4 gives 0.125; slot 0 keeps frequency
            // 0 and pitch 0.
            d.pitch[k] = static_cast<float>(std::log2(static_cast<double>(k)) / 16.0);
            d.ratio[k] = static_cast<float>(k);
        }
        // This loop starts at slot 0, so slot 0 gets the weight of ratio 1.
        for (int k = 0; k < CResynator::kMaxPartials; ++k)
            d.weight[k] = CResynatorTransform::SlotWeight(d.ratio[k]);
        return d;
    }();
    return defaults;
}

} // namespace

void CResynator::InitSlotDefaults()
{
    const SlotDefaults& d = EmptySlotDefaults();
    // Copying from +1 leaves slot 0 of each table as it was.
    std::copy(d.frequency + 1, d.frequency + kMaxPartials, mBaseFrequency + 1);
    std::copy(d.pitch + 1, d.pitch + kMaxPartials, mBasePitch + 1);
    std::copy(d.ratio + 1, d.ratio + kMaxPartials, mBaseRatio + 1);
    std::fill(mStretchOffset + 1, mStretchOffset + kMaxPartials, 0.0f);
}

void CResynator::FreeLayers()
{
    mFrameLevel.reset();
    mLevel.reset();
    mPitch.reset();
    mPan.reset();
    mBandEnvelope.reset();
    mResidual.reset();
}

// Every cell a reader can reach starts as silence: level -1, pitch and pan 0, residual 0.
void CResynator::AllocateLayers(std::int32_t frames, std::int32_t partials)
{
    // The old blocks are released before the new ones are requested, so the two sets are never
    // held at the same time.
    FreeLayers();
    const std::size_t f = static_cast<std::size_t>(frames);
    // The product is formed in size_t so that frames x partials is not computed in 32-bit int.
    const std::size_t cells = f * static_cast<std::size_t>(partials);
    mLevel.reset(new float[cells]);
    // Only levels need an explicit fill; the trailing () value-initialises every other block to 0.
    std::fill_n(mLevel.get(), cells, resyn::kSilence);
    mPitch.reset(new float[cells]());
    mPan.reset(new float[cells]());
    mFrameLevel.reset(new float[f]());
    mBandEnvelope.reset(new float[f * kBands]());
    // The residual row length comes from mFftSize, so the transform size must already be valid
    // when this runs.
    mResidual.reset(new float[f * static_cast<std::size_t>(ResidualRowLength())]());
}

namespace {
// Allocate's limits: at least one frame, 1..512 partials, a power-of-two transform.
std::int32_t AllocatedFrames(std::int32_t frames)
{
    return std::max<std::int32_t>(frames, 1);
}
std::int32_t AllocatedPartials(std::int32_t partials)
{
    return std::clamp<std::int32_t>(partials, 1, CResynator::kMaxPartials);
}
bool UsableFftSize(std::int32_t fftSize)
{
    // The range test comes first, so negative sizes never reach the unsigned cast; 1 is excluded
    // even though it is a power of two.
    return fftSize >= 2 && fftSize <= CResynator::kMaxFFTSize &&
           std::has_single_bit(static_cast<std::uint32_t>(fftSize));
}
} // namespace

std::uint64_t CResynator::LayerBytes(std::int32_t frames, std::int32_t partials,
                                     std::int32_t fftSize)
{
    const auto f = static_cast<std::uint64_t>(AllocatedFrames(frames));
    const auto p = static_cast<std::uint64_t>(AllocatedPartials(partials));
    // An unusable size falls back to the default of 512, giving residual rows of 256 values.
    const auto half =
        static_cast<std::uint64_t>(UsableFftSize(fftSize) ? fftSize : kDefaultFFTSize) / 2;
    // Levels, pitches and pans; frame levels, band envelopes and residual rows; and what the
    // allocator adds to each of the six blocks.
    constexpr std::uint64_t kBlockOverhead = 16;
    // For example, 100 frames, 512 partials and a 512-point transform give (153600 + 100 + 6000 +
    // 25600) x 4 + 96 = 741296 bytes.
    return (3 * f * p + f + f * kBands + f * half) * sizeof(float) + 6 * kBlockOverhead;
}

std::uint64_t CResynator::AllocateBytes(std::int32_t frames, std::int32_t partials) const
{
    // This uses the current transform size; an unusable one is costed at the default, the same
    // fallback Allocate applies.
    return LayerBytes(frames, partials, mFftSize);
}

void CResynator::Allocate(std::int32_t frames, std::int32_t partials, float reference,
                          float frameDuration, const char* name)
{
    FreeLayers();
    // All slots, slot 0 included, are reset; base frequencies and weights keep their previous
    // values.
    for (int k = 0; k < kMaxPartials; ++k) {
        mStretchOffset[k] = 0.0f;
        mBasePitch[k] = 0.0f;
        mBaseRatio[k] = 1.0f;
        mSecondRatio[k] = 0.0f;
        mFillPosition[k] = 0;
    }
    mHasData = 0;
    mHarmonic = 0;
    mFrameCount = AllocatedFrames(frames);
    mPartialCount = AllocatedPartials(partials);
    // Order 9 matches the default size, since 2^9 = 512.
    if (!UsableFftSize(mFftSize)) {
        mFftSize = kDefaultFFTSize;
        mFftOrder = 9;
    }
    // The layers are allocated only after the transform size is fixed, so the residual rows get a
    // valid length.
    AllocateLayers(mFrameCount, mPartialCount);
    std::fill_n(mGlobalEnvelope, kBands, 0.0f);
    SetName(name);
    mFundamental = reference;
    mReference = reference;
    mFundamentalOffset = 0.0f;
    mFrameDuration = frameDuration;
    mCachedFundamental = reference;
    // Priming the cache means GetPartialFrequency does not recompute the log frequency until the
    // fundamental changes.
    mCachedFundamentalLf = static_cast<float>(HzToLogFreq(reference));

    // Root key and fine tune of the frequency, undoing the 0.3364 Hz base of UpdateReference.
    const double u = resyn::Clamp(HzToLogFreq(reference) - resyn::kReferenceOffset, -100.0, 100.0);
    // This rounds to the nearest semitone counted from kLogFreqA4, with halves rounding up.
    const double key = std::floor((u - kLogFreqA4) / kLogFreqSemitone + 0.5);
    mRootKey = static_cast<std::int32_t>(key);
    // The remainder, in cents, is truncated toward zero; for example, 2.3 semitones above A4 gives
    // key 2 and fine tune 30.
    mFineTune = static_cast<std::int32_t>((u - (key * kLogFreqSemitone + kLogFreqA4)) * 100.0 /
                                          kLogFreqSemitone);
}

void CResynator::InitPartial(int slot)
{
    // Slot 0 is refused here, although SetPartialBase accepts it.
    if (slot < 1 || slot >= kMaxPartials)
        return;
    // With no layers, the count is forced to 512 frames, and the current partial count is kept;
    // has data is not changed.
    if (!mLevel) {
        mFrameCount = 512;
        AllocateLayers(mFrameCount, mPartialCount);
    }
    mBaseFrequency[slot] = 1.0f;
    mStretchOffset[slot] = 0.0f;
    mBasePitch[slot] = 0.0f;
    mBaseRatio[slot] = 1.0f;
    mSecondRatio[slot] = 0.0f;
    mFillPosition[slot] = 0;
}

void CResynator::Clear()
{
    ResetUndo();
    DeleteUndoFiles();
    // The frame count is 4 while the layers are gone; every reader checks for null layers before
    // using the count.
    mFrameCount = 4;
    mPartialCount = kMaxPartials;
    mHasData = 0;
    mHarmonic = 0;
    mSampleRate = 44000.0f;
    FreeLayers();
    mRootKey = 0;
    mFineTune = 0;
    mFrameDuration = 1.0f;
    mFundamental = 1.0f;
    mReference = 1.0f;
    mFundamentalOffset = 0.0f;
    // Slot 0 keeps its frequency; every other slot value is the empty data set's.
    const SlotDefaults& d = EmptySlotDefaults();
    std::copy(d.frequency + 1, d.frequency + kMaxPartials, mBaseFrequency + 1);
    // Pitches, ratios and weights are copied for slot 0 as well (ratio 1); only the frequency copy
    // skips slot 0.
    std::copy(std::begin(d.pitch), std::end(d.pitch), mBasePitch);
    std::copy(std::begin(d.ratio), std::end(d.ratio), mBaseRatio);
    std::copy(std::begin(d.weight), std::end(d.weight), mWeight);
    std::fill_n(mStretchOffset, kMaxPartials, 0.0f);
    std::fill_n(mSecondRatio, kMaxPartials, 0.0f);
    std::fill_n(mFillPosition, kMaxPartials, 0);
    mCachedFundamental = 1.0f;
    mCachedFundamentalLf = static_cast<float>(resyn::kLogFreqOneHz);
    // This makes the view redraw the now-empty set on its next TakeChanged.
    mChanged = 1;
}

void CResynator::SetName(const char* text)
{
    if (!text)
        text = "";
    // If the name is passed back in, nothing changes; memmove still copies correctly from any text
    // that overlaps mName.
    if (text == mName)
        return;
    // The name is cut to 127 characters so the terminator always fits.
    const std::size_t n = strnlen(text, kNameSize - 1);
    std::memmove(mName, text, n);
    mName[n] = '\0';
}

// ---- Writers ----

void CResynator::SetPartialBase(int slot, float frequency, float secondFrequency)
{
    if (slot < 0 || slot >= kMaxPartials)
        return;
    if (frequency > 0.0f) {
        mBaseFrequency[slot] = frequency;
        // The base pitch is relative to the reference, not the fundamental; for example, 80 Hz
        // over a 40 Hz reference gives ratio 2.
        mBasePitch[slot] = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(mReference));
        // A second frequency of 0 stores a second ratio of 0.
        mSecondRatio[slot] = resyn::ToFloat(static_cast<double>(secondFrequency) / frequency);
        mBaseRatio[slot] =
            mReference > 0.0f ? resyn::ToFloat(static_cast<double>(frequency) / mReference) : 1.0f;
    } else {
        // A non-positive frequency sets fixed markers and leaves mBaseFrequency untouched.
        mBasePitch[slot] = -100.0f;
        mBaseRatio[slot] = 1.0f;
        mSecondRatio[slot] = 1.0f;
    }
}

void CResynator::SetPartialPoint(float frequency, float levelDb, float pan, int slot,
                                 std::int32_t frame)
{
    if (!mLevel || !InFrame(frame) || slot < 1 || !InSlot(slot))
        return;
    // Partial pitches are stored relative to the fundamental.
    const float v = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(mFundamental));
    // The cells from the slot's fill position up to frame - 1 are silenced at the new pitch; for
    // example, fill 3 and frame 6 silence frames 3..5, write 6 and set fill to 7. A frame before
    // the fill position skips the gap and moves fill back.
    for (std::int32_t i = std::max<std::int32_t>(mFillPosition[slot], 0); i < frame; ++i) {
        mPitch[Cell(i, slot)] = v;
        mLevel[Cell(i, slot)] = resyn::kSilence;
        mPan[Cell(i, slot)] = 0.0f;
    }
    mPitch[Cell(frame, slot)] = v;
    // Dividing by 100 maps -100 dB to -1, silence, and 0 dB to 0.
    mLevel[Cell(frame, slot)] = levelDb / 100.0f;
    mPan[Cell(frame, slot)] = pan;
    mFillPosition[slot] = frame + 1;
}

void CResynator::ClosePartial(int slot)
{
    if (!mLevel || slot < 1 || !InSlot(slot))
        return;
    const std::int32_t p = mFillPosition[slot];
    // The last written pitch is carried to the end as silent cells; a slot never written (p < 1)
    // is left untouched.
    if (p >= 1 && p <= mFrameCount) {
        const float pitch = mPitch[Cell(p - 1, slot)];
        for (std::int32_t i = p; i < mFrameCount; ++i) {
            mPitch[Cell(i, slot)] = pitch;
            mLevel[Cell(i, slot)] = resyn::kSilence;
            mPan[Cell(i, slot)] = 0.0f;
        }
    }
    if (p >= 1)
        mFillPosition[slot] = mFrameCount;
}

void CResynator::SetPartialFrequency(float frequency, int slot, std::int32_t frame)
{
    // A non-positive fundamental would make the log difference meaningless, so nothing is written.
    if (!mPitch || !InFrame(frame) || !InSlot(slot) || !(mFundamental > 0.0f))
        return;
    if (frequency > 0.0f)
        mPitch[Cell(frame, slot)] =
            static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(mFundamental));
    else
        mPitch[Cell(frame, slot)] = frame == 0 ? 0.0f : mPitch[Cell(frame - 1, slot)];
}

void CResynator::SetPartialLevel(float amplitude, int slot, std::int32_t frame)
{
    if (!mLevel || !InFrame(frame) || !InSlot(slot))
        return;
    mLevel[Cell(frame, slot)] = AmplitudeToLevel(amplitude);
}

void CResynator::SetPartialPan(float pan, int slot, std::int32_t frame)
{
    if (!mPan || !InFrame(frame) || !InSlot(slot))
        return;
    mPan[Cell(frame, slot)] = pan;
}

void CResynator::SetFrameLevel(float amplitude, std::int32_t frame)
{
    if (!mFrameLevel || !InFrame(frame))
        return;
    mFrameLevel[frame] = AmplitudeToLevel(amplitude);
}

void CResynator::SetResidualValue(float magnitude, int bin, std::int32_t frame)
{
    if (!mResidual || !InFrame(frame) || bin < 0 || bin >= ResidualRowLength())
        return;
    mResidual[static_cast<std::size_t>(frame) * ResidualRowLength() + bin] = magnitude;
}

void CResynator::ClearResidual()
{
    if (mResidual)
        std::fill_n(mResidual.get(), static_cast<std::size_t>(mFrameCount) * ResidualRowLength(),
                    0.0f);
}

void CResynator::SetRootKey(int semitones)
{
    // Without data, root key and fine tune stay as Allocate derived them.
    if (!mHasData)
        return;
    mRootKey = semitones;
    UpdateReference();
}

void CResynator::SetFineTune(int cents)
{
    if (!mHasData)
        return;
    mFineTune = cents;
    UpdateReference();
}

void CResynator::UpdateReference()
{
    const double a = kLogFreqA4 + (mRootKey + mFineTune / 100.0) * kLogFreqSemitone;
    mReference = resyn::ToFloat(ShiftedFrequency(a, resyn::kReferenceBaseHz));
    // mReference is already stored even when it is non-positive or NaN; only the table update is
    // skipped.
    if (!(mReference > 0.0f))
        return;
    const double lfRef = HzToLogFreq(mReference);
    // Only slots 1..510 are rebased; slots 0 and 511 keep their pitches and ratios.
    for (int k = 1; k < kPlayedSlots; ++k) {
        mBasePitch[k] = static_cast<float>(HzToLogFreq(mBaseFrequency[k]) - lfRef);
        mBaseRatio[k] = resyn::ToFloat(static_cast<double>(mBaseFrequency[k]) / mReference);
    }
    mFundamentalOffset = static_cast<float>(HzToLogFreq(mFundamental) - lfRef);
}

// ---- Readers ----

const float* CResynator::GetPitchRow(std::int32_t frame) const
{
    // The row holds mPartialCount floats, starting at slot 0.
    return mPitch && InFrame(frame) ? &mPitch[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetLevelRow(std::int32_t frame) const
{
    return mLevel && InFrame(frame) ? &mLevel[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetPanRow(std::int32_t frame) const
{
    return mPan && InFrame(frame) ? &mPan[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetResidualRow(std::int32_t frame) const
{
    return mResidual && InFrame(frame)
               ? &mResidual[static_cast<std::size_t>(frame) * ResidualRowLength()]
               : nullptr;
}

std::int32_t CResynator::FrameAtTime(double seconds) const
{
    const double x = seconds / mFrameDuration;
    return static_cast<std::int32_t>(
        resyn::TruncClamp(x, 0, std::max<std::int32_t>(mFrameCount - 1, 0)));
}

float CResynator::GetPartialPitch(int slot, std::int32_t frame) const
{
    // An out-of-range slot reads as the fundamental offset, or 0 without data.
    if (slot < 0 || slot >= kMaxPartials)
        return mHasData ? mFundamentalOffset : 0.0f;
    // Without data, the base pitch is returned with no fundamental offset.
    if (!mHasData || !mPitch)
        return mBasePitch[slot] + mStretchOffset[slot];
    if (slot >= mPartialCount || !InFrame(frame))
        return mStretchOffset[slot] + mFundamentalOffset + mBasePitch[slot];
    // Cells are clamped to -1..1 here, unlike GetPartialFrequency, which uses out-of-range cells
    // raw.
    const float c = std::clamp(mPitch[Cell(frame, slot)], -1.0f, 1.0f);
    return mStretchOffset[slot] + mFundamentalOffset + c;
}

float CResynator::GetPartialFrequency(int slot, std::int32_t frame)
{
    if (mCachedFundamental != mFundamental) {
        mCachedFundamental = mFundamental;
        mCachedFundamentalLf = static_cast<float>(HzToLogFreq(mFundamental));
    }
    double e = 0.0;
    if (slot >= 0 && slot < kMaxPartials) {
        if (mHasData && mPitch && slot < mPartialCount && InFrame(frame)) {
            const float c = mPitch[Cell(frame, slot)];
            // A cell outside -1..1 is used as is, without the stretch offset.
            e = (c >= -1.0f && c <= 1.0f) ? static_cast<double>(c) + mStretchOffset[slot] : c;
        } else {
            e = static_cast<double>(mBasePitch[slot]) + mStretchOffset[slot];
        }
    }
    // Each 1/16 of e doubles the frequency; for example, e = 0.0625 gives twice the e = 0 value,
    // and an out-of-range slot gives e = 0.
    return resyn::ToFloat(std::exp2(16.0 * (e + mCachedFundamentalLf)) * kLogFreqBaseHz);
}

float CResynator::GetPartialLevel(int slot, std::int32_t frame) const
{
    // Missing data or a negative slot read as 0, while a slot or frame out of range reads as
    // silence.
    if (!mHasData || !mLevel || slot < 0)
        return 0.0f;
    if (slot >= mPartialCount || !InFrame(frame))
        return resyn::kSilence;
    const float c = mLevel[Cell(frame, slot)];
    // Levels are limited to -1..0: at or below -1 is silence, and anything above 0 is 0.
    if (c <= -1.0f)
        return resyn::kSilence;
    if (c > 0.0f)
        return 0.0f;
    return c;
}

float CResynator::GetPartialPan(int slot, std::int32_t frame) const
{
    if (!mHasData || !mPan || !InSlot(slot) || !InFrame(frame))
        return 0.0f;
    return std::clamp(mPan[Cell(frame, slot)], -1.0f, 1.0f);
}

float CResynator::GetFrameLevel(std::int32_t frame) const
{
    // A missing layer or an out-of-range frame reads as silence, not 0.
    return mFrameLevel && InFrame(frame) ? mFrameLevel[frame] : resyn::kSilence;
}

float CResynator::GetResidualValue(int bin, std::int32_t frame) const
{
    if (!mResidual || !InFrame(frame) || bin < 0 || bin >= ResidualRowLength())
        return 0.0f;
    return mResidual[static_cast<std::size_t>(frame) * ResidualRowLength() + bin];
}

float CResynator::GetResidualLevel(int bin, std::int32_t frame) const
{
    if (!mHasData)
        return resyn::kSilence;
    const float magnitude = GetResidualValue(bin, frame);
    if (!(magnitude > 0.0f))
        return resyn::kSilence;
    // The magnitude is turned into dB divided by 100; for example, magnitude 0.1 is -20 dB, which
    // gives -0.2, and 1 gives 0. Magnitudes above 1 give positive values.
    return static_cast<float>(20.0 * std::log10(static_cast<double>(magnitude)) / 100.0);
}

bool CResynator::TakeChanged()
{
    // Reading and clearing happen together, so each change is reported once.
    const bool was = mChanged != 0;
    mChanged = 0;
    return was;
}
