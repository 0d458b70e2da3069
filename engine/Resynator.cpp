// One part's resynthesis data set: units, allocation, writers, readers, transformations and the
// body of the analysed-spectrum (.ord) file.
#include "engine/Resynator.h"

#include "engine/FloatVector.h"

#include "platform/Directory.h"
#include "platform/Endian.h"
#include "platform/Paths.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <sys/types.h>

namespace {

// lf(1 Hz): the stretch works on ratios, which it measures from 1 Hz.
const double kLogFreqOneHz = HzToLogFreq(1.0);
// The reference built from root key and fine tune sits on lf(0.3364 Hz) instead of lf(base):
// Allocate removes that offset again when it derives root key and fine tune from a frequency.
constexpr double kReferenceBaseHz = 0.3364;
const double kReferenceOffset = std::log2(0.9998326778628118) / 16.0;

constexpr float kSilence = -1.0f;
// Bands of the spectral envelopes start at lf 0.375 and are two semitones wide.
constexpr double kBandStart = 0.375;
constexpr double kBandsPerLf = 96.0;

double Clamp(double v, double lo, double hi)
{
    if (!(v >= lo))
        return lo; // NaN lands on the lower bound
    if (v > hi)
        return hi;
    return v;
}

// Largest magnitude a float holds; conversions from double stop there instead of overflowing.
float ToFloat(double v)
{
    if (v > FLT_MAX)
        return FLT_MAX;
    if (v < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(v);
}

// Truncates toward zero into [lo, hi]; NaN gives lo. Keeps float-to-int conversions defined
// whatever a file or an edit put into a cell.
std::int64_t TruncClamp(double v, std::int64_t lo, std::int64_t hi)
{
    if (!(v >= static_cast<double>(lo)))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<std::int64_t>(v);
}

// Quantised cells of the file. Values are clamped first, then truncated toward zero.
std::uint8_t EncodeLevel(float level)
{
    return static_cast<std::uint8_t>((Clamp(level, -1.0, 0.0) + 1.0) * 255.0);
}
std::uint16_t EncodePitch(float pitch)
{
    return static_cast<std::uint16_t>((Clamp(pitch, -1.0, 1.0) + 1.0) * 32760.0);
}
std::uint8_t EncodePan(float pan)
{
    return static_cast<std::uint8_t>((Clamp(pan, -1.0, 1.0) + 1.0) * 255.0 * 0.5);
}
float DecodeLevel(std::uint8_t b)
{
    return static_cast<float>(b / 255.0 - 1.0);
}
float DecodePitch(std::uint16_t w)
{
    return static_cast<float>(w / 32760.0 - 1.0);
}
float DecodePan(std::uint8_t b)
{
    return static_cast<float>(b * 2.0 / 255.0 - 1.0);
}

// A stored float that is not a number or infinite becomes 0: the tables feed the oscillator
// pitches directly.
float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// Appends little-endian values to a byte vector.
class CBodyWriter
{
public:
    explicit CBodyWriter(std::vector<std::uint8_t>& out) : mOut(out) { }
    template <class T> void Put(T value)
    {
        const std::size_t at = mOut.size();
        mOut.resize(at + sizeof(T));
        platform::StoreLE(std::span<std::uint8_t>(mOut), at, value);
    }
    void PutCell(float level, float pitch, float pan)
    {
        Put(EncodeLevel(level));
        Put(EncodePitch(pitch));
        Put(EncodePan(pan));
    }

private:
    std::vector<std::uint8_t>& mOut;
};

std::uint64_t FileLengthFrom(std::FILE* file)
{
    if (!file)
        return 0;
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

} // namespace

double HzToLogFreq(double hz)
{
    if (!(hz > 0.0))
        return -10.0;
    return std::log2(hz * 131072.0 / 44100.0) / 16.0;
}

double ShiftedFrequency(double a, double b)
{
    return std::exp2(16.0 * (a + HzToLogFreq(b))) * kLogFreqBaseHz;
}

float AmplitudeToLevel(double amplitude)
{
    if (!(amplitude > 0.0))
        return kSilence;
    return ToFloat(20.0 * std::log10(amplitude) / 100.0);
}

// ---------------------------------------------------------------------------------------------
// File reader

CSpectrumFileReader::CSpectrumFileReader(std::FILE* file)
    : mFile(file), mRemaining(FileLengthFrom(file))
{ }

void CSpectrumFileReader::ReadBytes(std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    if (mFile && mRemaining > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), mRemaining));
        got = std::fread(out.data(), 1, want, mFile);
        // A short read means the file ended (or failed) earlier than its length said.
        mRemaining = got < want ? 0 : mRemaining - got;
    }
    if (got < out.size())
        std::memset(out.data() + got, 0, out.size() - got);
}

void CSpectrumFileReader::Skip(std::uint64_t count)
{
    const std::uint64_t step = std::min(count, mRemaining);
    if (mFile && step > 0 && fseeko(mFile, static_cast<off_t>(step), SEEK_CUR) != 0) {
        mRemaining = 0;
        return;
    }
    mRemaining -= step;
}

std::uint8_t CSpectrumFileReader::U8()
{
    std::uint8_t b[1];
    ReadBytes(b);
    return b[0];
}

std::int32_t CSpectrumFileReader::I32()
{
    std::uint8_t b[4];
    ReadBytes(b);
    std::int32_t v = 0;
    platform::LoadLE(std::span<const std::uint8_t>(b), 0, v);
    return v;
}

float CSpectrumFileReader::F32()
{
    std::uint8_t b[4];
    ReadBytes(b);
    float v = 0.0f;
    platform::LoadLE(std::span<const std::uint8_t>(b), 0, v);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Construction, allocation, clearing

CResynator::CResynator()
{
    // One engine block (128 samples) at the data set's nominal 44000 Hz.
    mFrameDuration = 128.0f / 44000.0f;
    InitSlotDefaults();
    ComputeWeights();
}

CResynator::~CResynator()
{
    DeleteUndoFiles();
}

// Slots 1..511 as a plain harmonic series: frequency k, pitch log2(k)/16, ratio k.
void CResynator::InitSlotDefaults()
{
    for (int k = 1; k < kMaxPartials; ++k) {
        mBaseFrequency[k] = static_cast<float>(k);
        mBasePitch[k] = static_cast<float>(std::log2(static_cast<double>(k)) / 16.0);
        mBaseRatio[k] = static_cast<float>(k);
        mStretchOffset[k] = 0.0f;
    }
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
    FreeLayers();
    const std::size_t f = static_cast<std::size_t>(frames);
    const std::size_t cells = f * static_cast<std::size_t>(partials);
    mLevel.reset(new float[cells]);
    std::fill_n(mLevel.get(), cells, kSilence);
    mPitch.reset(new float[cells]());
    mPan.reset(new float[cells]());
    mFrameLevel.reset(new float[f]());
    mBandEnvelope.reset(new float[f * kBands]());
    mResidual.reset(new float[f * static_cast<std::size_t>(ResidualRowLength())]());
}

void CResynator::Allocate(std::int32_t frames, std::int32_t partials, float reference,
                          float frameDuration, const char* name)
{
    FreeLayers();
    for (int k = 0; k < kMaxPartials; ++k) {
        mStretchOffset[k] = 0.0f;
        mBasePitch[k] = 0.0f;
        mBaseRatio[k] = 1.0f;
        mSecondRatio[k] = 0.0f;
        mFillPosition[k] = 0;
    }
    mHasData = 0;
    mHarmonic = 0;
    mFrameCount = std::max<std::int32_t>(frames, 1);
    mPartialCount = std::clamp<std::int32_t>(partials, 1, kMaxPartials);
    if (mFftSize < 2 || mFftSize > kMaxFFTSize ||
        !std::has_single_bit(static_cast<std::uint32_t>(mFftSize))) {
        mFftSize = kDefaultFFTSize;
        mFftOrder = 9;
    }
    AllocateLayers(mFrameCount, mPartialCount);
    std::fill_n(mGlobalEnvelope, kBands, 0.0f);
    SetName(name);
    mFundamental = reference;
    mReference = reference;
    mFundamentalOffset = 0.0f;
    mFrameDuration = frameDuration;
    mCachedFundamental = reference;
    mCachedFundamentalLf = static_cast<float>(HzToLogFreq(reference));

    // Root key and fine tune of the frequency, undoing the 0.3364 Hz base of UpdateReference.
    const double u = Clamp(HzToLogFreq(reference) - kReferenceOffset, -100.0, 100.0);
    const double key = std::floor((u - kLogFreqA4) / kLogFreqSemitone + 0.5);
    mRootKey = static_cast<std::int32_t>(key);
    mFineTune = static_cast<std::int32_t>((u - (key * kLogFreqSemitone + kLogFreqA4)) * 100.0 /
                                          kLogFreqSemitone);
}

void CResynator::InitPartial(int slot)
{
    if (slot < 1 || slot >= kMaxPartials)
        return;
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
    for (int k = 0; k < kMaxPartials; ++k) {
        mBaseRatio[k] = 1.0f;
        mStretchOffset[k] = 0.0f;
        mBasePitch[k] = 0.0f;
        mSecondRatio[k] = 0.0f;
        mFillPosition[k] = 0;
    }
    InitSlotDefaults();
    ComputeWeights();
    mCachedFundamental = 1.0f;
    mCachedFundamentalLf = static_cast<float>(kLogFreqOneHz);
    mChanged = 1;
}

void CResynator::SetName(const char* text)
{
    if (!text)
        text = "";
    if (text == mName)
        return;
    const std::size_t n = strnlen(text, kNameSize - 1);
    std::memmove(mName, text, n);
    mName[n] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Writers

void CResynator::SetPartialBase(int slot, float frequency, float secondFrequency)
{
    if (slot < 0 || slot >= kMaxPartials)
        return;
    if (frequency > 0.0f) {
        mBaseFrequency[slot] = frequency;
        mBasePitch[slot] = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(mReference));
        mSecondRatio[slot] = ToFloat(static_cast<double>(secondFrequency) / frequency);
        mBaseRatio[slot] =
            mReference > 0.0f ? ToFloat(static_cast<double>(frequency) / mReference) : 1.0f;
    } else {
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
    const float v = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(mFundamental));
    for (std::int32_t i = std::max<std::int32_t>(mFillPosition[slot], 0); i < frame; ++i) {
        mPitch[Cell(i, slot)] = v;
        mLevel[Cell(i, slot)] = kSilence;
        mPan[Cell(i, slot)] = 0.0f;
    }
    mPitch[Cell(frame, slot)] = v;
    mLevel[Cell(frame, slot)] = levelDb / 100.0f;
    mPan[Cell(frame, slot)] = pan;
    mFillPosition[slot] = frame + 1;
}

void CResynator::ClosePartial(int slot)
{
    if (!mLevel || slot < 1 || !InSlot(slot))
        return;
    const std::int32_t p = mFillPosition[slot];
    if (p >= 1 && p <= mFrameCount) {
        const float pitch = mPitch[Cell(p - 1, slot)];
        for (std::int32_t i = p; i < mFrameCount; ++i) {
            mPitch[Cell(i, slot)] = pitch;
            mLevel[Cell(i, slot)] = kSilence;
            mPan[Cell(i, slot)] = 0.0f;
        }
    }
    if (p >= 1)
        mFillPosition[slot] = mFrameCount;
}

void CResynator::SetPartialFrequency(float frequency, int slot, std::int32_t frame)
{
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

// Shifts all partial levels so that the loudest frame's summed power fits full scale.
void CResynator::Normalize()
{
    if (!mLevel || mPartialCount < 2)
        return;
    double m = -10.0;
    std::int32_t loudest = 0;
    for (std::int32_t f = 0; f < mFrameCount; ++f)
        for (int k = 1; k < mPartialCount; ++k) {
            const double c = Clamp(mLevel[Cell(f, k)], -1.0, 0.0);
            if (c > m) {
                m = c;
                loudest = f;
            }
        }
    double sum = 0.0;
    for (int k = 1; k < mPartialCount; ++k)
        sum += std::pow(10.0, (mLevel[Cell(loudest, k)] - m) * 5.0);
    if (sum > 1.0)
        m += std::log10(std::sqrt(sum)) / 5.0;
    for (std::int32_t f = 0; f < mFrameCount; ++f)
        for (int k = 1; k < mPartialCount; ++k) {
            float& c = mLevel[Cell(f, k)];
            c = static_cast<float>(Clamp(c - m, -1.0, 0.0));
        }
}

// Scales the residual so that its loudest frame sums to full scale, within -100..0 dB.
void CResynator::NormalizeResidual()
{
    if (!mResidual)
        return;
    const int half = ResidualRowLength();
    const std::size_t total = static_cast<std::size_t>(mFrameCount) * half;
    auto levelOf = [](float magnitude) {
        return magnitude > 0.0f ? 20.0 * std::log10(static_cast<double>(magnitude)) / 100.0 : -1.0;
    };
    double best = -HUGE_VAL;
    std::size_t loudestRow = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const double l = Clamp(levelOf(mResidual[i]), -1.0, 0.0);
        if (l > best) {
            best = l;
            loudestRow = i / half;
        }
    }
    double sum = 0.0;
    for (int b = 0; b < half; ++b)
        sum += std::pow(10.0, 5.0 * levelOf(mResidual[loudestRow * half + b]));
    const double c = -std::log10(sum) / 5.0;
    for (std::size_t i = 0; i < total; ++i)
        mResidual[i] =
            static_cast<float>(std::pow(10.0, 5.0 * Clamp(levelOf(mResidual[i]) + c, -1.0, 0.0)));
}

void CResynator::RebuildBandEnvelopes()
{
    if (!mBandEnvelope)
        return;
    for (std::int32_t f = 0; f < mFrameCount; ++f) {
        float* row = &mBandEnvelope[static_cast<std::size_t>(f) * kBands];
        std::fill_n(row, kBands, -10.0f);
        if (mPartialCount < 2)
            continue;
        int first = 0;
        for (int k = 1; k < mPartialCount; ++k) {
            const double p = static_cast<double>(GetPartialPitch(k, f)) + mCachedFundamentalLf;
            const int band =
                static_cast<int>(TruncClamp((p - kBandStart) * kBandsPerLf, 0, kBands - 1));
            row[band] = std::max(row[band], GetPartialLevel(k, f));
            if (k == 1)
                first = band;
        }
        for (int b = 0; b < first; ++b)
            row[b] = row[first];
        int from = first;
        while (from < kBands - 1) {
            int to = from + 1;
            while (to < kBands && !(row[to] > -10.0f))
                ++to;
            if (to >= kBands)
                break;
            for (int b = from + 1; b < to; ++b)
                row[b] = row[from] + (row[to] - row[from]) * static_cast<float>(b - from) /
                                         static_cast<float>(to - from);
            from = to;
        }
    }
    float m = -1.0f;
    for (int b = kBands - 1; b >= 0; --b) {
        for (std::int32_t f = 0; f < mFrameCount; ++f)
            m = std::max(m, mBandEnvelope[static_cast<std::size_t>(f) * kBands + b]);
        mGlobalEnvelope[b] = m;
    }
}

void CResynator::SetRootKey(int semitones)
{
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
    mReference = ToFloat(ShiftedFrequency(a, kReferenceBaseHz));
    if (!(mReference > 0.0f))
        return;
    const double lfRef = HzToLogFreq(mReference);
    for (int k = 1; k < kPlayedSlots; ++k) {
        mBasePitch[k] = static_cast<float>(HzToLogFreq(mBaseFrequency[k]) - lfRef);
        mBaseRatio[k] = ToFloat(static_cast<double>(mBaseFrequency[k]) / mReference);
    }
    mFundamentalOffset = static_cast<float>(HzToLogFreq(mFundamental) - lfRef);
}

void CResynator::ApplyStretch(float amount)
{
    const double b = amount > 0.00001f ? std::pow(10.0, 4.0 * amount) / 100000.0 : 0.0;
    for (int k = 0; k < kPlayedSlots; ++k) {
        const double q = mBaseRatio[k];
        const double r = q * std::sqrt(b * q * q + 1.0);
        mStretchOffset[k] = static_cast<float>(HzToLogFreq(r) - kLogFreqOneHz - mBasePitch[k]);
    }
}

void CResynator::ComputeWeights()
{
    for (int k = 0; k < kMaxPartials; ++k)
        mWeight[k] = mBaseRatio[k] > 0.0f
                         ? static_cast<float>(0.25 - 0.3 * std::log2(mBaseRatio[k] + 1.0))
                         : 1000.0f;
}

void CResynator::UpdatePartialBases()
{
    // The bases come from the stored pitches alone: the stretch applied on top of them is left
    // out, so bases measured again after a stretch (every reload of a program) stay where they
    // were instead of creeping by the stretch each time.
    if (!mHasData || !mPitch)
        return;
    const float fundamentalLf = static_cast<float>(HzToLogFreq(mFundamental));
    for (int k = 1; k < mPartialCount; ++k) {
        double sum = 0.0;
        std::int32_t count = 0;
        for (std::int32_t f = 0; f < mFrameCount; ++f) {
            const double e = static_cast<double>(mPitch[Cell(f, k)]);
            const float hz = ToFloat(std::exp2(16.0 * (e + fundamentalLf)) * kLogFreqBaseHz);
            if (hz > 0.0f) {
                sum += hz;
                ++count;
            }
        }
        if (count > 0)
            SetPartialBase(k, static_cast<float>(sum / count), 0.0f);
    }
}

void CResynator::MakeHarmonic(CResynator* target)
{
    Transform(target, false);
}
void CResynator::MakeWavetable(CResynator* target)
{
    Transform(target, true);
}

// Rebuilds this data set into the target, frame by frame: as harmonics of slot 1's frequency, or
// on the fixed grid of the reference with each cell taking the loudest source partial inside it.
// The residual becomes the loudest point level per bin of a 512-point transform.
void CResynator::Transform(CResynator* target, bool wavetable)
{
    if (!target || target == this)
        return;
    const std::int32_t frames = mFrameCount;
    const int partials = mPartialCount;
    target->Allocate(frames, partials, mReference, mFrameDuration, mName);
    target->mHarmonic = 0;
    for (int k = 1; k < partials; ++k)
        target->InitPartial(k);

    std::vector<double> sum(static_cast<std::size_t>(partials), 0.0);
    std::vector<std::int32_t> points(static_cast<std::size_t>(partials), 0);
    std::vector<float> freq(static_cast<std::size_t>(partials), 0.0f);
    std::vector<float> level(static_cast<std::size_t>(partials), 0.0f);
    const int rowLength = std::min(256, target->ResidualRowLength());
    const double rate = target->mSampleRate;
    const double reference = mReference;

    for (std::int32_t f = 0; f < frames; ++f) {
        target->mFrameLevel[f] = 0.0f;
        double accumulator[256];
        std::fill_n(accumulator, 256, -120.0);
        auto addPoint = [&](int slot, double hz, double db) {
            target->SetPartialPoint(static_cast<float>(hz), static_cast<float>(db), 0.0f, slot, f);
            sum[slot] += hz;
            ++points[slot];
            const double x = std::trunc(hz * 512.0 / rate);
            if (std::isfinite(x) && x >= 0.0) {
                const int bin = static_cast<int>(std::fmod(x, 256.0));
                accumulator[bin] = std::max(accumulator[bin], db);
            }
        };
        for (int k = 1; k < partials; ++k) {
            freq[k] = GetPartialFrequency(k, f);
            level[k] = GetPartialLevel(k, f);
        }
        if (!wavetable) {
            const double f1 = GetPartialFrequency(1, f);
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
                    if (g > lo && (g < hi || !taken)) {
                        db = std::max(db, level[k] * 100.0);
                        taken = true;
                    }
                }
                addPoint(e, centre, db);
            }
        }
        float* row = &target->mResidual[static_cast<std::size_t>(f) * target->ResidualRowLength()];
        for (int b = 0; b < rowLength; ++b)
            row[b] = static_cast<float>(std::pow(10.0, accumulator[b] / 20.0));
    }
    for (int k = 1; k < partials; ++k) {
        target->ClosePartial(k);
        if (points[k] > 0)
            target->SetPartialBase(k, static_cast<float>(sum[k] / points[k]), 0.0f);
    }
    target->SetName(mName);
    target->mHasData = 1;
    target->mChanged = 1;
}

// ---------------------------------------------------------------------------------------------
// Readers

const float* CResynator::GetPitchRow(std::int32_t frame) const
{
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
    return static_cast<std::int32_t>(TruncClamp(x, 0, std::max<std::int32_t>(mFrameCount - 1, 0)));
}

float CResynator::GetPartialPitch(int slot, std::int32_t frame) const
{
    if (slot < 0 || slot >= kMaxPartials)
        return mHasData ? mFundamentalOffset : 0.0f;
    if (!mHasData || !mPitch)
        return mBasePitch[slot] + mStretchOffset[slot];
    if (slot >= mPartialCount || !InFrame(frame))
        return mStretchOffset[slot] + mFundamentalOffset + mBasePitch[slot];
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
            e = (c >= -1.0f && c <= 1.0f) ? static_cast<double>(c) + mStretchOffset[slot] : c;
        } else {
            e = static_cast<double>(mBasePitch[slot]) + mStretchOffset[slot];
        }
    }
    return ToFloat(std::exp2(16.0 * (e + mCachedFundamentalLf)) * kLogFreqBaseHz);
}

float CResynator::GetPartialLevel(int slot, std::int32_t frame) const
{
    if (!mHasData || !mLevel || slot < 0)
        return 0.0f;
    if (slot >= mPartialCount || !InFrame(frame))
        return kSilence;
    const float c = mLevel[Cell(frame, slot)];
    if (c <= -1.0f)
        return kSilence;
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
    return mFrameLevel && InFrame(frame) ? mFrameLevel[frame] : kSilence;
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
        return kSilence;
    const float magnitude = GetResidualValue(bin, frame);
    if (!(magnitude > 0.0f))
        return kSilence;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(magnitude)) / 100.0);
}

float CResynator::GetResidualBand(float scale, int bin, float w0, std::int32_t frameA,
                                  float w1) const
{
    if (!mHasData || !mResidual)
        return 0.0f;
    const std::int32_t last = mFrameCount - 1;
    const std::int32_t a = std::clamp(frameA, 0, last);
    const std::int32_t b = std::clamp(frameA < last ? frameA + 1 : last, 0, last);
    const int half = ResidualRowLength();
    const float* rowA = &mResidual[static_cast<std::size_t>(a) * half];
    const float* rowB = &mResidual[static_cast<std::size_t>(b) * half];
    const double x = static_cast<double>(bin) * scale;
    const int lo = static_cast<int>(TruncClamp(x, 0, half));
    const int hi = static_cast<int>(TruncClamp((bin + 0.9) * scale, 0, half));
    if (lo >= hi) {
        float va, vb;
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
    float best = 0.0f;
    for (int k = lo; k <= hi; ++k) {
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
    const double x = Clamp((logFreq - kBandStart) * kBandsPerLf, -1000.0, 1000.0);
    index = static_cast<int>(x);
    fraction = static_cast<float>(x - index);
}
} // namespace

float CResynator::GetBandEnvelope(std::int32_t frame, float logFreq) const
{
    if (!mBandEnvelope || !InFrame(frame))
        return kSilence;
    const float* row = &mBandEnvelope[static_cast<std::size_t>(frame) * kBands];
    int i;
    float x;
    BandPosition(logFreq, i, x);
    if (i < 0)
        return row[0];
    if (i > kBands - 2)
        return row[kBands - 1];
    return row[i] * (1.0f - x) + row[i + 1] * x;
}

float CResynator::GetGlobalEnvelope(float logFreq) const
{
    int i;
    float x;
    BandPosition(logFreq, i, x);
    if (i < 0)
        return -mGlobalEnvelope[0];
    if (i >= kBands - 1)
        return -mGlobalEnvelope[kBands - 1];
    return -(mGlobalEnvelope[i] * (1.0f - x) + mGlobalEnvelope[i + 1] * x);
}

bool CResynator::TakeChanged()
{
    const bool was = mChanged != 0;
    mChanged = 0;
    return was;
}

CResynator::PlaybackPosition CResynator::GetPlaybackPosition(double seconds) const
{
    PlaybackPosition at;
    const double end = static_cast<double>(mFrameCount) * mFrameDuration;
    const double t = Clamp(seconds, 0.0, end);
    const double p = mFrameDuration > 0.0f ? t / mFrameDuration : 0.0;
    std::int32_t a = static_cast<std::int32_t>(TruncClamp(p, 0, mFrameCount));
    double w1 = p - a;
    if (a + 1 >= mFrameCount) {
        a = mFrameCount - 2;
        w1 = 1.0;
    }
    at.frameA = std::max<std::int32_t>(a, 0);
    at.frameB = std::min<std::int32_t>(a + 1, std::max<std::int32_t>(mFrameCount - 1, 0));
    at.w1 = static_cast<float>(w1);
    at.w0 = static_cast<float>(1.0 - w1);
    return at;
}

void CResynator::BlendFrame(const PlaybackPosition& at, float* pitch, float* level, float* pan,
                            int count) const
{
    const int n = std::min(count, kPlayedSlots);
    const bool data = mHasData && mLevel && InFrame(at.frameA) && InFrame(at.frameB);
    const float* pa = data ? GetPitchRow(at.frameA) : nullptr;
    const float* pb = data ? GetPitchRow(at.frameB) : nullptr;
    const float* la = data ? GetLevelRow(at.frameA) : nullptr;
    const float* lb = data ? GetLevelRow(at.frameB) : nullptr;
    const float* na = data ? GetPanRow(at.frameA) : nullptr;
    const float* nb = data ? GetPanRow(at.frameB) : nullptr;
    if (!data) {
        for (int k = 1; k < n; ++k) {
            pitch[k] = mBasePitch[k] + mStretchOffset[k];
            level[k] = kNoDataLevel;
            pan[k] = 0.0f;
        }
        return;
    }
    // The partials the frames hold, four at a time, then the slots above them.
    const int held = std::max(1, std::min(n, mPartialCount));
    const float fundamental = mFundamentalOffset;
    const float w0 = at.w0;
    const float w1 = at.w1;
    const float* stretch = mStretchOffset;
    fvec::ForEach(1, held, [&]<typename V>(int k) {
        const V a = fvec::Set<V>(w0);
        const V b = fvec::Set<V>(w1);
        fvec::Store(pitch + k, fvec::Load<V>(stretch + k) + fvec::Set<V>(fundamental) +
                                   a * fvec::Load<V>(pa + k) + b * fvec::Load<V>(pb + k));
        fvec::Store(level + k, a * fvec::Load<V>(la + k) + b * fvec::Load<V>(lb + k));
        fvec::Store(pan + k, a * fvec::Load<V>(na + k) + b * fvec::Load<V>(nb + k));
    });
    for (int k = held; k < n; ++k) {
        pitch[k] = mStretchOffset[k] + mFundamentalOffset + mBasePitch[k];
        level[k] = kSilence;
        pan[k] = 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// The .ord file

void CResynator::WriteHeader(std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + kHeaderSize, 0);
    std::uint8_t* h = out.data() + at;
    std::memcpy(h, "OMBREL", 6);
    std::memcpy(h + 8, "RESYN", 5);
    h[13] = kCurrentVersion % 10;
    h[14] = (kCurrentVersion / 10) % 10;
    h[15] = kCurrentVersion / 100;
    std::memcpy(h + 16, "OTSR", 4);
}

void CResynator::WriteBody(std::vector<std::uint8_t>& out) const
{
    const std::size_t frames = static_cast<std::size_t>(mFrameCount);
    const int half = ResidualRowLength();
    out.reserve(out.size() + kFixedBodySize +
                frames * (4 * static_cast<std::size_t>(mPartialCount - 1) + 1 + 4 * half));
    CBodyWriter w(out);
    w.Put<std::int32_t>(1);
    w.Put<std::int32_t>(mFrameCount);
    w.Put<std::int32_t>(mPartialCount);
    w.Put<std::int32_t>(mFftSize);
    w.Put<float>(mFundamental);
    w.Put<float>(mFrameDuration);
    w.Put<float>(mReference);
    w.Put<float>(1.0f);
    w.Put<float>(mHarmonic ? 1.0f : 0.0f);
    w.Put<float>(mSampleRate);
    for (int i = 0; i < 15; ++i)
        w.Put<float>(0.0f);
    for (int k = 0; k < kMaxPartials; ++k) {
        w.Put<float>(mBaseFrequency[k]);
        w.Put<float>(mStretchOffset[k]);
        w.Put<float>(mBasePitch[k]);
        w.Put<float>(mBaseRatio[k]);
        w.Put<float>(mSecondRatio[k]);
        w.Put<float>(mWeight[k]);
    }
    // A data set without layers (cleared) writes silent cells so the size stays what its counts say.
    for (std::int32_t f = 0; f < mFrameCount; ++f)
        for (int k = 1; k < mPartialCount; ++k) {
            if (mLevel)
                w.PutCell(mLevel[Cell(f, k)], mPitch[Cell(f, k)], mPan[Cell(f, k)]);
            else
                w.PutCell(kSilence, 0.0f, 0.0f);
        }
    for (std::int32_t f = 0; f < mFrameCount; ++f)
        w.Put(EncodeLevel(mFrameLevel ? mFrameLevel[f] : kSilence));
    for (std::int32_t f = 0; f < mFrameCount; ++f)
        for (int b = 0; b < half; ++b)
            w.Put<float>(mResidual ? mResidual[static_cast<std::size_t>(f) * half + b] : 0.0f);
}

bool CResynator::AcceptHeader(std::span<const std::uint8_t> header)
{
    return header.size() >= static_cast<std::size_t>(kHeaderSize) &&
           std::memcmp(header.data() + 8, "RESY", 4) == 0 && header[12] == 'N';
}

int CResynator::HeaderVersion(std::span<const std::uint8_t> header)
{
    if (header.size() < 16)
        return 0;
    return header[13] + 10 * header[14] + 100 * header[15];
}

// Counts and scalars a body declares before its tables.
struct CResynator::BodyCounts
{
    std::int64_t frames = 0;
    std::int64_t partials = 0;
    std::int64_t fftSize = 0;
    float fundamental = 0.0f;
    float frameDuration = 0.0f;
    float reference = 0.0f;
    float sampleRate = 0.0f;
    bool slotMajor = false;  // version 200: cells slot by slot
    bool frameLevels = true; // version 200 stores none
};

namespace {

// The tables a data set allocates beyond the bytes its file holds: a current or version-200 file,
// even cut to half, stays far below this (about 104 times at worst: one partial, the smallest
// transform); only a version-100 file, whose residual and band envelopes are not stored, can claim
// more, when it stores almost no cells for very many frames.
constexpr std::uint64_t kMaxTableBytesPerFileByte = 128;

// The counts a body declares must fit the fixed limits, and the file must hold at least half of
// the body they declare: a file cut short keeps its zero fill, but a count that promises far more
// than the file holds is a damaged or foreign header, refused before anything is allocated. The
// tables the counts make the data set allocate are bounded by the file's size too, so that the
// work of a read follows what the file holds.
bool CountsAcceptable(std::int64_t frames, std::int64_t partials, std::int64_t fftSize,
                      float frameDuration, float reference, float fundamental,
                      std::uint64_t declaredRest, std::uint64_t remaining)
{
    if (frames < 1 || frames > CResynator::kMaxFrames)
        return false;
    if (partials < 1 || partials > CResynator::kMaxPartials)
        return false;
    if (fftSize < 2 || fftSize > CResynator::kMaxFFTSize ||
        !std::has_single_bit(static_cast<std::uint64_t>(fftSize)))
        return false;
    if (!std::isfinite(frameDuration) || !(frameDuration > 0.0f))
        return false;
    if (!std::isfinite(reference) || !std::isfinite(fundamental))
        return false;
    // Levels, pitches and pans, frame level, band envelopes and residual of every frame.
    const std::uint64_t tableBytes =
        static_cast<std::uint64_t>(frames) *
        (3 * static_cast<std::uint64_t>(partials) + 1 + CResynator::kBands +
         static_cast<std::uint64_t>(fftSize) / 2) *
        sizeof(float);
    if (tableBytes > kMaxTableBytesPerFileByte * remaining)
        return false;
    return declaredRest <= 2 * remaining;
}

} // namespace

void CResynator::ReadSlotTables(CSpectrumFileReader& in)
{
    std::vector<std::uint8_t> bytes(kSlotTableFloats * 4);
    in.ReadBytes(bytes);
    float values[kSlotTableFloats];
    platform::LoadLEArray(std::span<const std::uint8_t>(bytes), 0, std::span<float>(values));
    // Stored values are held to what the voices can compute with: a pitch offset beyond 64 octaves
    // (4 in the log-frequency unit) or a frequency, ratio or weight beyond a million makes the
    // partial arithmetic infinite, and an infinite level minus another NaN. Our own tables stay
    // far inside (pitch offsets within about 1.2, ratios and frequencies below 100,000).
    constexpr float kPitchLimit = 4.0f;
    constexpr float kValueLimit = 1.0e6f;
    std::size_t at = 0;
    auto next = [&](float limit) { return std::clamp(Finite(values[at++]), -limit, limit); };
    for (int k = 0; k < kMaxPartials; ++k) {
        mBaseFrequency[k] = next(kValueLimit);
        mStretchOffset[k] = next(kPitchLimit);
        mBasePitch[k] = next(kPitchLimit);
        mBaseRatio[k] = next(kValueLimit);
        mSecondRatio[k] = next(kValueLimit);
        mWeight[k] = next(kValueLimit);
    }
}

bool CResynator::ReadCurrent(CSpectrumFileReader& in, const char* name)
{
    BodyCounts c;
    in.I32(); // reserved
    c.frames = in.I32();
    c.partials = in.I32();
    c.fftSize = in.I32();
    c.fundamental = in.F32();
    c.frameDuration = in.F32();
    c.reference = in.F32();
    in.F32(); // reserved
    in.F32(); // harmonic flag: not restored
    c.sampleRate = in.F32();
    if (c.frames < 1 || c.partials < 1 || c.fftSize < 2)
        return false;
    const std::uint64_t declared =
        kFixedBodySize - 40 +
        static_cast<std::uint64_t>(c.frames) * (4 * static_cast<std::uint64_t>(c.partials - 1) + 1 +
                                                2 * static_cast<std::uint64_t>(c.fftSize));
    if (!CountsAcceptable(c.frames, c.partials, c.fftSize, c.frameDuration, c.reference,
                          c.fundamental, declared, in.Remaining()))
        return false;
    ResetUndo();
    DeleteUndoFiles();
    ReadBody(in, name, c);
    NormalizeResidual();
    RebuildBandEnvelopes();
    return true;
}

bool CResynator::ReadV200(CSpectrumFileReader& in, const char* name)
{
    BodyCounts c;
    in.I32();
    c.frames = in.I32();
    c.partials = in.I32();
    c.fftSize = in.I32();
    in.F32(); // fundamental: the reference takes its place
    c.frameDuration = in.F32();
    c.reference = in.F32();
    c.fundamental = c.reference;
    in.F32();
    in.F32();
    c.sampleRate = in.F32();
    c.slotMajor = true;
    c.frameLevels = false;
    if (c.frames < 1 || c.partials < 1 || c.fftSize < 2)
        return false;
    const std::uint64_t declared =
        kFixedBodySize - 40 +
        static_cast<std::uint64_t>(c.frames) * (4 * static_cast<std::uint64_t>(c.partials - 1) +
                                                2 * static_cast<std::uint64_t>(c.fftSize));
    if (!CountsAcceptable(c.frames, c.partials, c.fftSize, c.frameDuration, c.reference,
                          c.fundamental, declared, in.Remaining()))
        return false;
    ResetUndo();
    DeleteUndoFiles();
    ReadBody(in, name, c);
    UpdatePartialBases();
    RebuildBandEnvelopes();
    return true;
}

// Shared by the current and version-200 bodies, from field 11 on.
bool CResynator::ReadBody(CSpectrumFileReader& in, const char* name, const BodyCounts& c)
{
    const std::int32_t frames = static_cast<std::int32_t>(c.frames);
    const int partials = static_cast<int>(c.partials);
    mFftSize = static_cast<std::int32_t>(c.fftSize);
    mFftOrder = std::countr_zero(static_cast<std::uint32_t>(mFftSize));
    mSampleRate = (std::isfinite(c.sampleRate) && c.sampleRate >= 1.0f) ? c.sampleRate : 44100.0f;
    // The name may be this data set's own name buffer; Allocate copies it in place.
    const std::string keep(name ? name : "");
    Allocate(frames, partials, c.reference, c.frameDuration, keep.c_str());
    mFundamental = c.fundamental;
    for (int k = 1; k <= std::min(partials - 1, kMaxPartials - 1); ++k)
        InitPartial(k);
    in.Skip(15 * 4);
    ReadSlotTables(in);

    const std::size_t slots = static_cast<std::size_t>(partials - 1);
    if (!c.slotMajor) {
        std::vector<std::uint8_t> row(slots * 4);
        for (std::int32_t f = 0; f < frames; ++f) {
            in.ReadBytes(row);
            for (std::size_t s = 0; s < slots; ++s) {
                const std::uint8_t* cell = &row[s * 4];
                const std::size_t at = Cell(f, static_cast<int>(s + 1));
                mLevel[at] = DecodeLevel(cell[0]);
                mPitch[at] = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
                mPan[at] = DecodePan(cell[3]);
            }
        }
    } else {
        std::vector<std::uint8_t> column(static_cast<std::size_t>(frames) * 4);
        for (std::size_t s = 0; s < slots; ++s) {
            in.ReadBytes(column);
            for (std::int32_t f = 0; f < frames; ++f) {
                const std::uint8_t* cell = &column[static_cast<std::size_t>(f) * 4];
                const std::size_t at = Cell(f, static_cast<int>(s + 1));
                mLevel[at] = DecodeLevel(cell[0]);
                mPitch[at] = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
                mPan[at] = DecodePan(cell[3]);
            }
        }
    }
    if (c.frameLevels) {
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(frames));
        in.ReadBytes(levels);
        for (std::int32_t f = 0; f < frames; ++f)
            mFrameLevel[f] = DecodeLevel(levels[f]);
    }
    const int half = ResidualRowLength();
    std::vector<std::uint8_t> residual(static_cast<std::size_t>(half) * 4);
    for (std::int32_t f = 0; f < frames; ++f) {
        in.ReadBytes(residual);
        float* row = &mResidual[static_cast<std::size_t>(f) * half];
        platform::LoadLEArray(std::span<const std::uint8_t>(residual), 0,
                              std::span<float>(row, static_cast<std::size_t>(half)));
        for (int b = 0; b < half; ++b)
            row[b] = Finite(row[b]);
    }
    mChanged = 1;
    mHasData = 1;
    return true;
}

bool CResynator::ReadV100(CSpectrumFileReader& in, const char* name, std::int32_t quads,
                          std::int32_t partials)
{
    in.F32(); // fundamental: the reference takes its place
    const float frameDuration = in.F32();
    const float reference = in.F32();
    in.F32(); // harmonic flag: not restored
    if (quads < 1 || quads > kMaxFrames / 4 || partials < 1)
        return false;
    const int storedSlots = std::min<int>(partials, kMaxPartials - 1) - 1;
    const std::uint64_t declared =
        kSlotTableFloats * 4 + static_cast<std::uint64_t>(std::max(storedSlots, 0)) * quads * 4;
    if (!CountsAcceptable(std::int64_t{quads} * 4, partials, kDefaultFFTSize, frameDuration,
                          reference, reference, declared, in.Remaining()))
        return false;
    ResetUndo();
    DeleteUndoFiles();
    const std::int32_t frames = quads * 4;
    mFftSize = kDefaultFFTSize;
    mFftOrder = 9;
    mSampleRate = 44100.0f;
    const std::string keep(name ? name : "");
    Allocate(frames, partials, reference, frameDuration, keep.c_str());
    for (int k = 1; k <= std::min(partials - 1, kMaxPartials - 1); ++k)
        InitPartial(k);
    ReadSlotTables(in);

    std::vector<std::uint8_t> column(static_cast<std::size_t>(quads) * 4);
    for (int s = 1; s <= storedSlots; ++s) {
        in.ReadBytes(column);
        bool sounds = false;
        for (std::int32_t q = 0; q < quads; ++q) {
            const std::uint8_t* cell = &column[static_cast<std::size_t>(q) * 4];
            float level = DecodeLevel(cell[0]);
            if (level < -0.9f)
                level = kSilence;
            if (level > kSilence)
                sounds = true;
            const float pitch = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
            const float pan = DecodePan(cell[3]);
            for (int i = 0; i < 4; ++i) {
                const std::size_t at = Cell(q * 4 + i, s);
                mLevel[at] = level;
                mPitch[at] = pitch;
                mPan[at] = pan;
            }
        }
        // A slot that never sounds is parked at the top of the pitch range.
        if (!sounds)
            for (std::int32_t f = 0; f < frames; ++f)
                mPitch[Cell(f, s)] = 1.0f;
    }
    mChanged = 1;
    mHasData = 1;
    UpdatePartialBases();
    RebuildBandEnvelopes();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Undo snapshots

void CResynator::ResetUndo()
{
    mUndoOldest = 0;
    mUndoNext = 0;
}

namespace {

// The snapshot "Undo\<name><nn>" below the data folder; nullopt when the data set's name could
// leave its folder (absolute, a drive letter, a ".." component) or there is no data folder.
std::optional<std::string> UndoFilePath(const char* name, int index)
{
    if (name[0] != '\0' && !platform::ConfineStoredName(name))
        return std::nullopt;
    const std::string folder = platform::DataFolderFromEnvironment();
    char text[CResynator::kNameSize + 16];
    std::snprintf(text, sizeof text, "Undo\\%s%02d", name, index);
    return platform::PathInFolder(folder, text);
}

} // namespace

// Writes the body of the current version (no header) to "Undo\<name><next>" and advances the
// ring. Data set names are relative paths such as "User\Pad.ord", so the folders below "Undo"
// are made as needed. A file that cannot be created is skipped; the ring advances all the same.
void CResynator::SaveUndo()
{
    if (const auto path = UndoFilePath(mName, mUndoNext)) {
        platform::EnsureFolder(platform::FolderPart(*path));
        if (std::FILE* file = std::fopen(path->c_str(), "wb")) {
            std::vector<std::uint8_t> body;
            WriteBody(body);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        }
    }
    mUndoNext = (mUndoNext + 1) % 100;
    if (mUndoNext == 0 || mUndoOldest > 0)
        mUndoOldest = (mUndoNext + 1) % 100;
}

// Removes "Undo\<name><nn>" for nn = 00..99 below the data folder; missing files are ignored and
// a name that would leave the folder removes nothing.
void CResynator::DeleteUndoFiles()
{
    // Every read of a file and every clear lands here: one listing of the snapshots' folder finds
    // the few that exist instead of a hundred removals of files that mostly do not. The names to
    // go are the first snapshot's with any two digits in place of "00".
    const auto first = UndoFilePath(mName, 0);
    if (!first)
        return;
    const std::string folder = platform::FolderPart(*first);
    const std::string stem =
        platform::FileNamePart(*first).substr(0, platform::FileNamePart(*first).size() - 2);
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::ListFolder(folder, entries))
        return;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (const platform::DirectoryEntry& e : entries)
        if (e.name.size() == stem.size() + 2 && e.name.compare(0, stem.size(), stem) == 0 &&
            digit(e.name[stem.size()]) && digit(e.name[stem.size() + 1]))
            std::remove((folder + e.name).c_str());
}
