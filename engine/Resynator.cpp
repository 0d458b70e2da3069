// One part's resynthesis data set: units, allocation, writers, readers, transformations and the
// body of the analysed-spectrum (.ord) file.
#include "engine/Resynator.h"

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
// Level given to every slot of a data set without data during playback.
constexpr float kNoDataLevel = -0.9f;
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
    explicit CBodyWriter(std::vector<std::uint8_t>& out) : m_Out(out) { }
    template <class T> void Put(T value)
    {
        const std::size_t at = m_Out.size();
        m_Out.resize(at + sizeof(T));
        platform::StoreLE(std::span<std::uint8_t>(m_Out), at, value);
    }
    void PutCell(float level, float pitch, float pan)
    {
        Put(EncodeLevel(level));
        Put(EncodePitch(pitch));
        Put(EncodePan(pan));
    }

private:
    std::vector<std::uint8_t>& m_Out;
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
    : m_File(file), m_Remaining(FileLengthFrom(file))
{ }

void CSpectrumFileReader::ReadBytes(std::span<std::uint8_t> out)
{
    std::size_t got = 0;
    if (m_File && m_Remaining > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_Remaining));
        got = std::fread(out.data(), 1, want, m_File);
        // A short read means the file ended (or failed) earlier than its length said.
        m_Remaining = got < want ? 0 : m_Remaining - got;
    }
    if (got < out.size())
        std::memset(out.data() + got, 0, out.size() - got);
}

void CSpectrumFileReader::Skip(std::uint64_t count)
{
    const std::uint64_t step = std::min(count, m_Remaining);
    if (m_File && step > 0 && fseeko(m_File, static_cast<off_t>(step), SEEK_CUR) != 0) {
        m_Remaining = 0;
        return;
    }
    m_Remaining -= step;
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
    m_FrameDuration = 128.0f / 44000.0f;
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
        m_BaseFrequency[k] = static_cast<float>(k);
        m_BasePitch[k] = static_cast<float>(std::log2(static_cast<double>(k)) / 16.0);
        m_BaseRatio[k] = static_cast<float>(k);
        m_StretchOffset[k] = 0.0f;
    }
}

void CResynator::FreeLayers()
{
    m_FrameLevel.reset();
    m_Level.reset();
    m_Pitch.reset();
    m_Pan.reset();
    m_BandEnvelope.reset();
    m_Residual.reset();
}

// Every cell a reader can reach starts as silence: level -1, pitch and pan 0, residual 0.
void CResynator::AllocateLayers(std::int32_t frames, std::int32_t partials)
{
    FreeLayers();
    const std::size_t f = static_cast<std::size_t>(frames);
    const std::size_t cells = f * static_cast<std::size_t>(partials);
    m_Level.reset(new float[cells]);
    std::fill_n(m_Level.get(), cells, kSilence);
    m_Pitch.reset(new float[cells]());
    m_Pan.reset(new float[cells]());
    m_FrameLevel.reset(new float[f]());
    m_BandEnvelope.reset(new float[f * kBands]());
    m_Residual.reset(new float[f * static_cast<std::size_t>(ResidualRowLength())]());
}

void CResynator::Allocate(std::int32_t frames, std::int32_t partials, float reference,
                          float frameDuration, const char* name)
{
    FreeLayers();
    for (int k = 0; k < kMaxPartials; ++k) {
        m_StretchOffset[k] = 0.0f;
        m_BasePitch[k] = 0.0f;
        m_BaseRatio[k] = 1.0f;
        m_SecondRatio[k] = 0.0f;
        m_FillPosition[k] = 0;
    }
    m_HasData = 0;
    m_Harmonic = 0;
    m_FrameCount = std::max<std::int32_t>(frames, 1);
    m_PartialCount = std::clamp<std::int32_t>(partials, 1, kMaxPartials);
    if (m_FFTSize < 2 || m_FFTSize > kMaxFFTSize ||
        !std::has_single_bit(static_cast<std::uint32_t>(m_FFTSize))) {
        m_FFTSize = kDefaultFFTSize;
        m_FFTOrder = 9;
    }
    AllocateLayers(m_FrameCount, m_PartialCount);
    std::fill_n(m_GlobalEnvelope, kBands, 0.0f);
    SetName(name);
    m_Fundamental = reference;
    m_Reference = reference;
    m_FundamentalOffset = 0.0f;
    m_FrameDuration = frameDuration;
    m_CachedFundamental = reference;
    m_CachedFundamentalLf = static_cast<float>(HzToLogFreq(reference));

    // Root key and fine tune of the frequency, undoing the 0.3364 Hz base of UpdateReference.
    const double u = Clamp(HzToLogFreq(reference) - kReferenceOffset, -100.0, 100.0);
    const double key = std::floor((u - kLogFreqA4) / kLogFreqSemitone + 0.5);
    m_RootKey = static_cast<std::int32_t>(key);
    m_FineTune = static_cast<std::int32_t>((u - (key * kLogFreqSemitone + kLogFreqA4)) * 100.0 /
                                           kLogFreqSemitone);
}

void CResynator::InitPartial(int slot)
{
    if (slot < 1 || slot >= kMaxPartials)
        return;
    if (!m_Level) {
        m_FrameCount = 512;
        AllocateLayers(m_FrameCount, m_PartialCount);
    }
    m_BaseFrequency[slot] = 1.0f;
    m_StretchOffset[slot] = 0.0f;
    m_BasePitch[slot] = 0.0f;
    m_BaseRatio[slot] = 1.0f;
    m_SecondRatio[slot] = 0.0f;
    m_FillPosition[slot] = 0;
}

void CResynator::Clear()
{
    ResetUndo();
    DeleteUndoFiles();
    m_FrameCount = 4;
    m_PartialCount = kMaxPartials;
    m_HasData = 0;
    m_Harmonic = 0;
    m_SampleRate = 44000.0f;
    FreeLayers();
    m_RootKey = 0;
    m_FineTune = 0;
    m_FrameDuration = 1.0f;
    m_Fundamental = 1.0f;
    m_Reference = 1.0f;
    m_FundamentalOffset = 0.0f;
    for (int k = 0; k < kMaxPartials; ++k) {
        m_BaseRatio[k] = 1.0f;
        m_StretchOffset[k] = 0.0f;
        m_BasePitch[k] = 0.0f;
        m_SecondRatio[k] = 0.0f;
        m_FillPosition[k] = 0;
    }
    InitSlotDefaults();
    ComputeWeights();
    m_CachedFundamental = 1.0f;
    m_CachedFundamentalLf = static_cast<float>(kLogFreqOneHz);
    m_Changed = 1;
}

void CResynator::SetName(const char* text)
{
    if (!text)
        text = "";
    if (text == m_Name)
        return;
    const std::size_t n = strnlen(text, kNameSize - 1);
    std::memmove(m_Name, text, n);
    m_Name[n] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Writers

void CResynator::SetPartialBase(int slot, float frequency, float secondFrequency)
{
    if (slot < 0 || slot >= kMaxPartials)
        return;
    if (frequency > 0.0f) {
        m_BaseFrequency[slot] = frequency;
        m_BasePitch[slot] = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(m_Reference));
        m_SecondRatio[slot] = ToFloat(static_cast<double>(secondFrequency) / frequency);
        m_BaseRatio[slot] =
            m_Reference > 0.0f ? ToFloat(static_cast<double>(frequency) / m_Reference) : 1.0f;
    } else {
        m_BasePitch[slot] = -100.0f;
        m_BaseRatio[slot] = 1.0f;
        m_SecondRatio[slot] = 1.0f;
    }
}

void CResynator::SetPartialPoint(float frequency, float levelDb, float pan, int slot,
                                 std::int32_t frame)
{
    if (!m_Level || !InFrame(frame) || slot < 1 || !InSlot(slot))
        return;
    const float v = static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(m_Fundamental));
    for (std::int32_t i = std::max<std::int32_t>(m_FillPosition[slot], 0); i < frame; ++i) {
        m_Pitch[Cell(i, slot)] = v;
        m_Level[Cell(i, slot)] = kSilence;
        m_Pan[Cell(i, slot)] = 0.0f;
    }
    m_Pitch[Cell(frame, slot)] = v;
    m_Level[Cell(frame, slot)] = levelDb / 100.0f;
    m_Pan[Cell(frame, slot)] = pan;
    m_FillPosition[slot] = frame + 1;
}

void CResynator::ClosePartial(int slot)
{
    if (!m_Level || slot < 1 || !InSlot(slot))
        return;
    const std::int32_t p = m_FillPosition[slot];
    if (p >= 1 && p <= m_FrameCount) {
        const float pitch = m_Pitch[Cell(p - 1, slot)];
        for (std::int32_t i = p; i < m_FrameCount; ++i) {
            m_Pitch[Cell(i, slot)] = pitch;
            m_Level[Cell(i, slot)] = kSilence;
            m_Pan[Cell(i, slot)] = 0.0f;
        }
    }
    if (p >= 1)
        m_FillPosition[slot] = m_FrameCount;
}

void CResynator::SetPartialFrequency(float frequency, int slot, std::int32_t frame)
{
    if (!m_Pitch || !InFrame(frame) || !InSlot(slot) || !(m_Fundamental > 0.0f))
        return;
    if (frequency > 0.0f)
        m_Pitch[Cell(frame, slot)] =
            static_cast<float>(HzToLogFreq(frequency) - HzToLogFreq(m_Fundamental));
    else
        m_Pitch[Cell(frame, slot)] = frame == 0 ? 0.0f : m_Pitch[Cell(frame - 1, slot)];
}

void CResynator::SetPartialLevel(float amplitude, int slot, std::int32_t frame)
{
    if (!m_Level || !InFrame(frame) || !InSlot(slot))
        return;
    m_Level[Cell(frame, slot)] = AmplitudeToLevel(amplitude);
}

void CResynator::SetPartialPan(float pan, int slot, std::int32_t frame)
{
    if (!m_Pan || !InFrame(frame) || !InSlot(slot))
        return;
    m_Pan[Cell(frame, slot)] = pan;
}

void CResynator::SetFrameLevel(float amplitude, std::int32_t frame)
{
    if (!m_FrameLevel || !InFrame(frame))
        return;
    m_FrameLevel[frame] = AmplitudeToLevel(amplitude);
}

void CResynator::SetResidualValue(float magnitude, int bin, std::int32_t frame)
{
    if (!m_Residual || !InFrame(frame) || bin < 0 || bin >= ResidualRowLength())
        return;
    m_Residual[static_cast<std::size_t>(frame) * ResidualRowLength() + bin] = magnitude;
}

void CResynator::ClearResidual()
{
    if (m_Residual)
        std::fill_n(m_Residual.get(), static_cast<std::size_t>(m_FrameCount) * ResidualRowLength(),
                    0.0f);
}

// Shifts all partial levels so that the loudest frame's summed power fits full scale.
void CResynator::Normalize()
{
    if (!m_Level || m_PartialCount < 2)
        return;
    double m = -10.0;
    std::int32_t loudest = 0;
    for (std::int32_t f = 0; f < m_FrameCount; ++f)
        for (int k = 1; k < m_PartialCount; ++k) {
            const double c = Clamp(m_Level[Cell(f, k)], -1.0, 0.0);
            if (c > m) {
                m = c;
                loudest = f;
            }
        }
    double sum = 0.0;
    for (int k = 1; k < m_PartialCount; ++k)
        sum += std::pow(10.0, (m_Level[Cell(loudest, k)] - m) * 5.0);
    if (sum > 1.0)
        m += std::log10(std::sqrt(sum)) / 5.0;
    for (std::int32_t f = 0; f < m_FrameCount; ++f)
        for (int k = 1; k < m_PartialCount; ++k) {
            float& c = m_Level[Cell(f, k)];
            c = static_cast<float>(Clamp(c - m, -1.0, 0.0));
        }
}

// Scales the residual so that its loudest frame sums to full scale, within -100..0 dB.
void CResynator::NormalizeResidual()
{
    if (!m_Residual)
        return;
    const int half = ResidualRowLength();
    const std::size_t total = static_cast<std::size_t>(m_FrameCount) * half;
    auto levelOf = [](float magnitude) {
        return magnitude > 0.0f ? 20.0 * std::log10(static_cast<double>(magnitude)) / 100.0 : -1.0;
    };
    double best = -HUGE_VAL;
    std::size_t loudestRow = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const double l = Clamp(levelOf(m_Residual[i]), -1.0, 0.0);
        if (l > best) {
            best = l;
            loudestRow = i / half;
        }
    }
    double sum = 0.0;
    for (int b = 0; b < half; ++b)
        sum += std::pow(10.0, 5.0 * levelOf(m_Residual[loudestRow * half + b]));
    const double c = -std::log10(sum) / 5.0;
    for (std::size_t i = 0; i < total; ++i)
        m_Residual[i] =
            static_cast<float>(std::pow(10.0, 5.0 * Clamp(levelOf(m_Residual[i]) + c, -1.0, 0.0)));
}

void CResynator::RebuildBandEnvelopes()
{
    if (!m_BandEnvelope)
        return;
    for (std::int32_t f = 0; f < m_FrameCount; ++f) {
        float* row = &m_BandEnvelope[static_cast<std::size_t>(f) * kBands];
        std::fill_n(row, kBands, -10.0f);
        if (m_PartialCount < 2)
            continue;
        int first = 0;
        for (int k = 1; k < m_PartialCount; ++k) {
            const double p = static_cast<double>(GetPartialPitch(k, f)) + m_CachedFundamentalLf;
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
        for (std::int32_t f = 0; f < m_FrameCount; ++f)
            m = std::max(m, m_BandEnvelope[static_cast<std::size_t>(f) * kBands + b]);
        m_GlobalEnvelope[b] = m;
    }
}

void CResynator::SetRootKey(int semitones)
{
    if (!m_HasData)
        return;
    m_RootKey = semitones;
    UpdateReference();
}

void CResynator::SetFineTune(int cents)
{
    if (!m_HasData)
        return;
    m_FineTune = cents;
    UpdateReference();
}

void CResynator::UpdateReference()
{
    const double a = kLogFreqA4 + (m_RootKey + m_FineTune / 100.0) * kLogFreqSemitone;
    m_Reference = ToFloat(ShiftedFrequency(a, kReferenceBaseHz));
    if (!(m_Reference > 0.0f))
        return;
    const double lfRef = HzToLogFreq(m_Reference);
    for (int k = 1; k < kPlayedSlots; ++k) {
        m_BasePitch[k] = static_cast<float>(HzToLogFreq(m_BaseFrequency[k]) - lfRef);
        m_BaseRatio[k] = ToFloat(static_cast<double>(m_BaseFrequency[k]) / m_Reference);
    }
    m_FundamentalOffset = static_cast<float>(HzToLogFreq(m_Fundamental) - lfRef);
}

void CResynator::ApplyStretch(float amount)
{
    const double b = amount > 0.00001f ? std::pow(10.0, 4.0 * amount) / 100000.0 : 0.0;
    for (int k = 0; k < kPlayedSlots; ++k) {
        const double q = m_BaseRatio[k];
        const double r = q * std::sqrt(b * q * q + 1.0);
        m_StretchOffset[k] = static_cast<float>(HzToLogFreq(r) - kLogFreqOneHz - m_BasePitch[k]);
    }
}

void CResynator::ComputeWeights()
{
    for (int k = 0; k < kMaxPartials; ++k)
        m_Weight[k] = m_BaseRatio[k] > 0.0f
                          ? static_cast<float>(0.25 - 0.3 * std::log2(m_BaseRatio[k] + 1.0))
                          : 1000.0f;
}

void CResynator::UpdatePartialBases()
{
    for (int k = 1; k < m_PartialCount; ++k) {
        double sum = 0.0;
        std::int32_t count = 0;
        for (std::int32_t f = 0; f < m_FrameCount; ++f) {
            const float hz = GetPartialFrequency(k, f);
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
    const std::int32_t frames = m_FrameCount;
    const int partials = m_PartialCount;
    target->Allocate(frames, partials, m_Reference, m_FrameDuration, m_Name);
    target->m_Harmonic = 0;
    for (int k = 1; k < partials; ++k)
        target->InitPartial(k);

    std::vector<double> sum(static_cast<std::size_t>(partials), 0.0);
    std::vector<std::int32_t> points(static_cast<std::size_t>(partials), 0);
    std::vector<float> freq(static_cast<std::size_t>(partials), 0.0f);
    std::vector<float> level(static_cast<std::size_t>(partials), 0.0f);
    const int rowLength = std::min(256, target->ResidualRowLength());
    const double rate = target->m_SampleRate;
    const double reference = m_Reference;

    for (std::int32_t f = 0; f < frames; ++f) {
        target->m_FrameLevel[f] = 0.0f;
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
        float* row = &target->m_Residual[static_cast<std::size_t>(f) * target->ResidualRowLength()];
        for (int b = 0; b < rowLength; ++b)
            row[b] = static_cast<float>(std::pow(10.0, accumulator[b] / 20.0));
    }
    for (int k = 1; k < partials; ++k) {
        target->ClosePartial(k);
        if (points[k] > 0)
            target->SetPartialBase(k, static_cast<float>(sum[k] / points[k]), 0.0f);
    }
    target->SetName(m_Name);
    target->m_HasData = 1;
    target->m_Changed = 1;
}

// ---------------------------------------------------------------------------------------------
// Readers

const float* CResynator::GetPitchRow(std::int32_t frame) const
{
    return m_Pitch && InFrame(frame) ? &m_Pitch[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetLevelRow(std::int32_t frame) const
{
    return m_Level && InFrame(frame) ? &m_Level[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetPanRow(std::int32_t frame) const
{
    return m_Pan && InFrame(frame) ? &m_Pan[Cell(frame, 0)] : nullptr;
}
const float* CResynator::GetResidualRow(std::int32_t frame) const
{
    return m_Residual && InFrame(frame)
               ? &m_Residual[static_cast<std::size_t>(frame) * ResidualRowLength()]
               : nullptr;
}

std::int32_t CResynator::FrameAtTime(double seconds) const
{
    const double x = seconds / m_FrameDuration;
    return static_cast<std::int32_t>(TruncClamp(x, 0, std::max<std::int32_t>(m_FrameCount - 1, 0)));
}

float CResynator::GetPartialPitch(int slot, std::int32_t frame) const
{
    if (slot < 0 || slot >= kMaxPartials)
        return m_HasData ? m_FundamentalOffset : 0.0f;
    if (!m_HasData || !m_Pitch)
        return m_BasePitch[slot] + m_StretchOffset[slot];
    if (slot >= m_PartialCount || !InFrame(frame))
        return m_StretchOffset[slot] + m_FundamentalOffset + m_BasePitch[slot];
    const float c = std::clamp(m_Pitch[Cell(frame, slot)], -1.0f, 1.0f);
    return m_StretchOffset[slot] + m_FundamentalOffset + c;
}

float CResynator::GetPartialFrequency(int slot, std::int32_t frame)
{
    if (m_CachedFundamental != m_Fundamental) {
        m_CachedFundamental = m_Fundamental;
        m_CachedFundamentalLf = static_cast<float>(HzToLogFreq(m_Fundamental));
    }
    double e = 0.0;
    if (slot >= 0 && slot < kMaxPartials) {
        if (m_HasData && m_Pitch && slot < m_PartialCount && InFrame(frame)) {
            const float c = m_Pitch[Cell(frame, slot)];
            e = (c >= -1.0f && c <= 1.0f) ? static_cast<double>(c) + m_StretchOffset[slot] : c;
        } else {
            e = static_cast<double>(m_BasePitch[slot]) + m_StretchOffset[slot];
        }
    }
    return ToFloat(std::exp2(16.0 * (e + m_CachedFundamentalLf)) * kLogFreqBaseHz);
}

float CResynator::GetPartialLevel(int slot, std::int32_t frame) const
{
    if (!m_HasData || !m_Level || slot < 0)
        return 0.0f;
    if (slot >= m_PartialCount || !InFrame(frame))
        return kSilence;
    const float c = m_Level[Cell(frame, slot)];
    if (c <= -1.0f)
        return kSilence;
    if (c > 0.0f)
        return 0.0f;
    return c;
}

float CResynator::GetPartialPan(int slot, std::int32_t frame) const
{
    if (!m_HasData || !m_Pan || !InSlot(slot) || !InFrame(frame))
        return 0.0f;
    return std::clamp(m_Pan[Cell(frame, slot)], -1.0f, 1.0f);
}

float CResynator::GetFrameLevel(std::int32_t frame) const
{
    return m_FrameLevel && InFrame(frame) ? m_FrameLevel[frame] : kSilence;
}

float CResynator::GetResidualValue(int bin, std::int32_t frame) const
{
    if (!m_Residual || !InFrame(frame) || bin < 0 || bin >= ResidualRowLength())
        return 0.0f;
    return m_Residual[static_cast<std::size_t>(frame) * ResidualRowLength() + bin];
}

float CResynator::GetResidualLevel(int bin, std::int32_t frame) const
{
    if (!m_HasData)
        return kSilence;
    const float magnitude = GetResidualValue(bin, frame);
    if (!(magnitude > 0.0f))
        return kSilence;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(magnitude)) / 100.0);
}

float CResynator::GetResidualBand(float scale, int bin, float w0, std::int32_t frameA,
                                  float w1) const
{
    if (!m_HasData || !m_Residual)
        return 0.0f;
    const std::int32_t last = m_FrameCount - 1;
    const std::int32_t a = std::clamp(frameA, 0, last);
    const std::int32_t b = std::clamp(frameA < last ? frameA + 1 : last, 0, last);
    const int half = ResidualRowLength();
    const float* rowA = &m_Residual[static_cast<std::size_t>(a) * half];
    const float* rowB = &m_Residual[static_cast<std::size_t>(b) * half];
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
    if (!m_BandEnvelope || !InFrame(frame))
        return kSilence;
    const float* row = &m_BandEnvelope[static_cast<std::size_t>(frame) * kBands];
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
        return -m_GlobalEnvelope[0];
    if (i >= kBands - 1)
        return -m_GlobalEnvelope[kBands - 1];
    return -(m_GlobalEnvelope[i] * (1.0f - x) + m_GlobalEnvelope[i + 1] * x);
}

bool CResynator::TakeChanged()
{
    const bool was = m_Changed != 0;
    m_Changed = 0;
    return was;
}

CResynator::PlaybackPosition CResynator::GetPlaybackPosition(double seconds) const
{
    PlaybackPosition at;
    const double end = static_cast<double>(m_FrameCount) * m_FrameDuration;
    const double t = Clamp(seconds, 0.0, end);
    const double p = m_FrameDuration > 0.0f ? t / m_FrameDuration : 0.0;
    std::int32_t a = static_cast<std::int32_t>(TruncClamp(p, 0, m_FrameCount));
    double w1 = p - a;
    if (a + 1 >= m_FrameCount) {
        a = m_FrameCount - 2;
        w1 = 1.0;
    }
    at.frameA = std::max<std::int32_t>(a, 0);
    at.frameB = std::min<std::int32_t>(a + 1, std::max<std::int32_t>(m_FrameCount - 1, 0));
    at.w1 = static_cast<float>(w1);
    at.w0 = static_cast<float>(1.0 - w1);
    return at;
}

void CResynator::BlendFrame(const PlaybackPosition& at, float* pitch, float* level, float* pan,
                            int count) const
{
    const int n = std::min(count, kPlayedSlots);
    const bool data = m_HasData && m_Level && InFrame(at.frameA) && InFrame(at.frameB);
    const float* pa = data ? GetPitchRow(at.frameA) : nullptr;
    const float* pb = data ? GetPitchRow(at.frameB) : nullptr;
    const float* la = data ? GetLevelRow(at.frameA) : nullptr;
    const float* lb = data ? GetLevelRow(at.frameB) : nullptr;
    const float* na = data ? GetPanRow(at.frameA) : nullptr;
    const float* nb = data ? GetPanRow(at.frameB) : nullptr;
    for (int k = 1; k < n; ++k) {
        if (!data) {
            pitch[k] = m_BasePitch[k] + m_StretchOffset[k];
            level[k] = kNoDataLevel;
            pan[k] = 0.0f;
        } else if (k < m_PartialCount) {
            pitch[k] = m_StretchOffset[k] + m_FundamentalOffset + at.w0 * pa[k] + at.w1 * pb[k];
            level[k] = at.w0 * la[k] + at.w1 * lb[k];
            pan[k] = at.w0 * na[k] + at.w1 * nb[k];
        } else {
            pitch[k] = m_StretchOffset[k] + m_FundamentalOffset + m_BasePitch[k];
            level[k] = kSilence;
            pan[k] = 0.0f;
        }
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
    const std::size_t frames = static_cast<std::size_t>(m_FrameCount);
    const int half = ResidualRowLength();
    out.reserve(out.size() + kFixedBodySize +
                frames * (4 * static_cast<std::size_t>(m_PartialCount - 1) + 1 + 4 * half));
    CBodyWriter w(out);
    w.Put<std::int32_t>(1);
    w.Put<std::int32_t>(m_FrameCount);
    w.Put<std::int32_t>(m_PartialCount);
    w.Put<std::int32_t>(m_FFTSize);
    w.Put<float>(m_Fundamental);
    w.Put<float>(m_FrameDuration);
    w.Put<float>(m_Reference);
    w.Put<float>(1.0f);
    w.Put<float>(m_Harmonic ? 1.0f : 0.0f);
    w.Put<float>(m_SampleRate);
    for (int i = 0; i < 15; ++i)
        w.Put<float>(0.0f);
    for (int k = 0; k < kMaxPartials; ++k) {
        w.Put<float>(m_BaseFrequency[k]);
        w.Put<float>(m_StretchOffset[k]);
        w.Put<float>(m_BasePitch[k]);
        w.Put<float>(m_BaseRatio[k]);
        w.Put<float>(m_SecondRatio[k]);
        w.Put<float>(m_Weight[k]);
    }
    // A data set without layers (cleared) writes silent cells so the size stays what its counts say.
    for (std::int32_t f = 0; f < m_FrameCount; ++f)
        for (int k = 1; k < m_PartialCount; ++k) {
            if (m_Level)
                w.PutCell(m_Level[Cell(f, k)], m_Pitch[Cell(f, k)], m_Pan[Cell(f, k)]);
            else
                w.PutCell(kSilence, 0.0f, 0.0f);
        }
    for (std::int32_t f = 0; f < m_FrameCount; ++f)
        w.Put(EncodeLevel(m_FrameLevel ? m_FrameLevel[f] : kSilence));
    for (std::int32_t f = 0; f < m_FrameCount; ++f)
        for (int b = 0; b < half; ++b)
            w.Put<float>(m_Residual ? m_Residual[static_cast<std::size_t>(f) * half + b] : 0.0f);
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
        m_BaseFrequency[k] = next(kValueLimit);
        m_StretchOffset[k] = next(kPitchLimit);
        m_BasePitch[k] = next(kPitchLimit);
        m_BaseRatio[k] = next(kValueLimit);
        m_SecondRatio[k] = next(kValueLimit);
        m_Weight[k] = next(kValueLimit);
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
    m_FFTSize = static_cast<std::int32_t>(c.fftSize);
    m_FFTOrder = std::countr_zero(static_cast<std::uint32_t>(m_FFTSize));
    m_SampleRate = (std::isfinite(c.sampleRate) && c.sampleRate >= 1.0f) ? c.sampleRate : 44100.0f;
    // The name may be this data set's own name buffer; Allocate copies it in place.
    const std::string keep(name ? name : "");
    Allocate(frames, partials, c.reference, c.frameDuration, keep.c_str());
    m_Fundamental = c.fundamental;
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
                m_Level[at] = DecodeLevel(cell[0]);
                m_Pitch[at] = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
                m_Pan[at] = DecodePan(cell[3]);
            }
        }
    } else {
        std::vector<std::uint8_t> column(static_cast<std::size_t>(frames) * 4);
        for (std::size_t s = 0; s < slots; ++s) {
            in.ReadBytes(column);
            for (std::int32_t f = 0; f < frames; ++f) {
                const std::uint8_t* cell = &column[static_cast<std::size_t>(f) * 4];
                const std::size_t at = Cell(f, static_cast<int>(s + 1));
                m_Level[at] = DecodeLevel(cell[0]);
                m_Pitch[at] = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
                m_Pan[at] = DecodePan(cell[3]);
            }
        }
    }
    if (c.frameLevels) {
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(frames));
        in.ReadBytes(levels);
        for (std::int32_t f = 0; f < frames; ++f)
            m_FrameLevel[f] = DecodeLevel(levels[f]);
    }
    const int half = ResidualRowLength();
    std::vector<std::uint8_t> residual(static_cast<std::size_t>(half) * 4);
    for (std::int32_t f = 0; f < frames; ++f) {
        in.ReadBytes(residual);
        float* row = &m_Residual[static_cast<std::size_t>(f) * half];
        platform::LoadLEArray(std::span<const std::uint8_t>(residual), 0,
                              std::span<float>(row, static_cast<std::size_t>(half)));
        for (int b = 0; b < half; ++b)
            row[b] = Finite(row[b]);
    }
    m_Changed = 1;
    m_HasData = 1;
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
    m_FFTSize = kDefaultFFTSize;
    m_FFTOrder = 9;
    m_SampleRate = 44100.0f;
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
                m_Level[at] = level;
                m_Pitch[at] = pitch;
                m_Pan[at] = pan;
            }
        }
        // A slot that never sounds is parked at the top of the pitch range.
        if (!sounds)
            for (std::int32_t f = 0; f < frames; ++f)
                m_Pitch[Cell(f, s)] = 1.0f;
    }
    m_Changed = 1;
    m_HasData = 1;
    UpdatePartialBases();
    RebuildBandEnvelopes();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Undo snapshots

void CResynator::ResetUndo()
{
    m_UndoOldest = 0;
    m_UndoNext = 0;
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
    if (const auto path = UndoFilePath(m_Name, m_UndoNext)) {
        platform::EnsureFolder(platform::FolderPart(*path));
        if (std::FILE* file = std::fopen(path->c_str(), "wb")) {
            std::vector<std::uint8_t> body;
            WriteBody(body);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        }
    }
    m_UndoNext = (m_UndoNext + 1) % 100;
    if (m_UndoNext == 0 || m_UndoOldest > 0)
        m_UndoOldest = (m_UndoNext + 1) % 100;
}

// Removes "Undo\<name><nn>" for nn = 00..99 below the data folder; missing files are ignored and
// a name that would leave the folder removes nothing.
void CResynator::DeleteUndoFiles()
{
    // Every read of a file and every clear lands here: one listing of the snapshots' folder finds
    // the few that exist instead of a hundred removals of files that mostly do not. The names to
    // go are the first snapshot's with any two digits in place of "00".
    const auto first = UndoFilePath(m_Name, 0);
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
