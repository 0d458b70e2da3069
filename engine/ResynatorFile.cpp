// The body of the analysed-spectrum (.ord) file: the header, the current body, and the readers
// of the current, 2.00 and 1.00 bodies, which check every count before anything changes.
#include "engine/ResynatorFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/Resynator.h"
#include "engine/ResynatorUnits.h"
#include "engine/SpectrumFileReader.h"
#include "platform/Endian.h"

namespace {

// Quantised cells of the file. Values are clamped first, then truncated toward zero.
std::uint8_t EncodeLevel(float level)
{
    return static_cast<std::uint8_t>((resyn::Clamp(level, -1.0, 0.0) + 1.0) * 255.0);
}
std::uint16_t EncodePitch(float pitch)
{
    return static_cast<std::uint16_t>((resyn::Clamp(pitch, -1.0, 1.0) + 1.0) * 32760.0);
}
std::uint8_t EncodePan(float pan)
{
    return static_cast<std::uint8_t>((resyn::Clamp(pan, -1.0, 1.0) + 1.0) * 255.0 * 0.5);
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

} // namespace

CResynatorFile::CResynatorFile(CResynator& set) : mSet(set) { }

// Appends little-endian values to a byte vector; with a sink, hands the bytes on whenever a frame
// row has taken them past a piece.
class CResynatorFile::BodyWriter
{
public:
    explicit BodyWriter(std::vector<std::uint8_t>& out,
                        const CResynatorFile::BodySink* sink = nullptr)
        : mOut(out), mSink(sink)
    { }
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
    void EndRow()
    {
        if (mSink != nullptr && mOut.size() >= CResynatorFile::kBodyPieceBytes)
            Drain();
    }
    void Drain()
    {
        if (mSink != nullptr && !mOut.empty()) {
            (*mSink)(std::span<const std::uint8_t>(mOut));
            mOut.clear();
        }
    }

private:
    std::vector<std::uint8_t>& mOut;
    const CResynatorFile::BodySink* mSink;
};

void CResynatorFile::WriteHeader(std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + CResynator::kHeaderSize, 0);
    std::uint8_t* h = out.data() + at;
    std::memcpy(h, "OMBREL", 6);
    std::memcpy(h + 8, "RESYN", 5);
    h[13] = CResynator::kCurrentVersion % 10;
    h[14] = (CResynator::kCurrentVersion / 10) % 10;
    h[15] = CResynator::kCurrentVersion / 100;
    std::memcpy(h + 16, "OTSR", 4);
}

void CResynatorFile::WriteBody(std::vector<std::uint8_t>& out) const
{
    const std::size_t frames = static_cast<std::size_t>(mSet.mFrameCount);
    const int half = mSet.ResidualRowLength();
    out.reserve(out.size() + CResynator::kFixedBodySize +
                frames * (4 * static_cast<std::size_t>(mSet.mPartialCount - 1) + 1 + 4 * half));
    BodyWriter w(out);
    WriteBodyTo(w);
}

void CResynatorFile::WriteBody(const BodySink& sink) const
{
    std::vector<std::uint8_t> piece;
    // A piece, and the row that takes it past the piece size.
    piece.reserve(kBodyPieceBytes + CResynator::kFixedBodySize +
                  4 * static_cast<std::size_t>(std::max(mSet.mPartialCount, mSet.mFftSize)));
    BodyWriter w(piece, &sink);
    WriteBodyTo(w);
    w.Drain();
}

void CResynatorFile::WriteBodyTo(BodyWriter& w) const
{
    const int half = mSet.ResidualRowLength();
    w.Put<std::int32_t>(1);
    w.Put<std::int32_t>(mSet.mFrameCount);
    w.Put<std::int32_t>(mSet.mPartialCount);
    w.Put<std::int32_t>(mSet.mFftSize);
    w.Put<float>(mSet.mFundamental);
    w.Put<float>(mSet.mFrameDuration);
    w.Put<float>(mSet.mReference);
    w.Put<float>(1.0f);
    w.Put<float>(mSet.mHarmonic ? 1.0f : 0.0f);
    w.Put<float>(mSet.mSampleRate);
    for (int i = 0; i < 15; ++i)
        w.Put<float>(0.0f);
    for (int k = 0; k < CResynator::kMaxPartials; ++k) {
        w.Put<float>(mSet.mBaseFrequency[k]);
        w.Put<float>(mSet.mStretchOffset[k]);
        w.Put<float>(mSet.mBasePitch[k]);
        w.Put<float>(mSet.mBaseRatio[k]);
        w.Put<float>(mSet.mSecondRatio[k]);
        w.Put<float>(mSet.mWeight[k]);
    }
    // A data set without layers (cleared) writes silent cells so the size stays what its counts say.
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f) {
        for (int k = 1; k < mSet.mPartialCount; ++k) {
            if (mSet.mLevel)
                w.PutCell(mSet.mLevel[mSet.Cell(f, k)], mSet.mPitch[mSet.Cell(f, k)],
                          mSet.mPan[mSet.Cell(f, k)]);
            else
                w.PutCell(resyn::kSilence, 0.0f, 0.0f);
        }
        w.EndRow();
    }
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f) {
        w.Put(EncodeLevel(mSet.mFrameLevel ? mSet.mFrameLevel[f] : resyn::kSilence));
        w.EndRow();
    }
    for (std::int32_t f = 0; f < mSet.mFrameCount; ++f) {
        for (int b = 0; b < half; ++b)
            w.Put<float>(mSet.mResidual ? mSet.mResidual[static_cast<std::size_t>(f) * half + b]
                                        : 0.0f);
        w.EndRow();
    }
}

bool CResynatorFile::AcceptHeader(std::span<const std::uint8_t> header)
{
    return header.size() >= static_cast<std::size_t>(CResynator::kHeaderSize) &&
           std::memcmp(header.data() + 8, "RESY", 4) == 0 && header[12] == 'N';
}

int CResynatorFile::HeaderVersion(std::span<const std::uint8_t> header)
{
    if (header.size() < 16)
        return 0;
    return header[13] + 10 * header[14] + 100 * header[15];
}

// Counts and scalars a body declares before its tables.
struct CResynatorFile::BodyCounts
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

void CResynatorFile::ReadSlotTables(CSpectrumFileReader& in)
{
    std::vector<std::uint8_t> bytes(CResynator::kSlotTableFloats * 4);
    in.ReadBytes(bytes);
    float values[CResynator::kSlotTableFloats];
    platform::LoadLEArray(std::span<const std::uint8_t>(bytes), 0, std::span<float>(values));
    // Stored values are held to what the voices can compute with: a pitch offset beyond 64 octaves
    // (4 in the log-frequency unit) or a frequency, ratio or weight beyond a million makes the
    // partial arithmetic infinite, and an infinite level minus another NaN. Our own tables stay
    // far inside (pitch offsets within about 1.2, ratios and frequencies below 100,000).
    constexpr float kPitchLimit = 4.0f;
    constexpr float kValueLimit = 1.0e6f;
    std::size_t at = 0;
    auto next = [&](float limit) { return std::clamp(Finite(values[at++]), -limit, limit); };
    for (int k = 0; k < CResynator::kMaxPartials; ++k) {
        mSet.mBaseFrequency[k] = next(kValueLimit);
        mSet.mStretchOffset[k] = next(kPitchLimit);
        mSet.mBasePitch[k] = next(kPitchLimit);
        mSet.mBaseRatio[k] = next(kValueLimit);
        mSet.mSecondRatio[k] = next(kValueLimit);
        mSet.mWeight[k] = next(kValueLimit);
    }
}

bool CResynatorFile::ReadCurrent(CSpectrumFileReader& in, const char* name)
{
    return ReadCountsAndBody(in, name, false);
}

bool CResynatorFile::ReadV200(CSpectrumFileReader& in, const char* name)
{
    return ReadCountsAndBody(in, name, true);
}

// The current and version-200 bodies open with the same ten fields. Version 200 takes the
// reference for the fundamental, keeps its cells slot by slot, stores no frame levels and has
// its partial bases worked out after the read.
bool CResynatorFile::ReadCountsAndBody(CSpectrumFileReader& in, const char* name, bool version200)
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
    if (version200) {
        c.fundamental = c.reference;
        c.slotMajor = true;
        c.frameLevels = false;
    }
    if (c.frames < 1 || c.partials < 1 || c.fftSize < 2)
        return false;
    const std::uint64_t frameLevelBytes = c.frameLevels ? 1 : 0;
    const std::uint64_t declared =
        CResynator::kFixedBodySize - 40 +
        static_cast<std::uint64_t>(c.frames) *
            (4 * static_cast<std::uint64_t>(c.partials - 1) + frameLevelBytes +
             2 * static_cast<std::uint64_t>(c.fftSize));
    if (!CountsAcceptable(c.frames, c.partials, c.fftSize, c.frameDuration, c.reference,
                          c.fundamental, declared, in.Remaining()))
        return false;
    mSet.ResetUndo();
    mSet.DeleteUndoFiles();
    ReadBody(in, name, c);
    if (version200)
        mSet.UpdatePartialBases();
    else
        mSet.NormalizeResidual();
    mSet.RebuildBandEnvelopes();
    return true;
}

// Shared by the current and version-200 bodies, from field 11 on.
bool CResynatorFile::ReadBody(CSpectrumFileReader& in, const char* name, const BodyCounts& c)
{
    const std::int32_t frames = static_cast<std::int32_t>(c.frames);
    const int partials = static_cast<int>(c.partials);
    mSet.mFftSize = static_cast<std::int32_t>(c.fftSize);
    mSet.mFftOrder = std::countr_zero(static_cast<std::uint32_t>(mSet.mFftSize));
    mSet.mSampleRate =
        (std::isfinite(c.sampleRate) && c.sampleRate >= 1.0f) ? c.sampleRate : 44100.0f;
    // The name may be this data set's own name buffer; Allocate copies it in place.
    const std::string keep(name ? name : "");
    mSet.Allocate(frames, partials, c.reference, c.frameDuration, keep.c_str());
    mSet.mFundamental = c.fundamental;
    for (int k = 1; k <= std::min(partials - 1, CResynator::kMaxPartials - 1); ++k)
        mSet.InitPartial(k);
    in.Skip(15 * 4);
    ReadSlotTables(in);

    const std::size_t slots = static_cast<std::size_t>(partials - 1);
    const auto decodeCell = [&](const std::uint8_t* cell, std::int32_t f, std::size_t s) {
        const std::size_t at = mSet.Cell(f, static_cast<int>(s + 1));
        mSet.mLevel[at] = DecodeLevel(cell[0]);
        mSet.mPitch[at] = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
        mSet.mPan[at] = DecodePan(cell[3]);
    };
    if (!c.slotMajor) {
        std::vector<std::uint8_t> row(slots * 4);
        for (std::int32_t f = 0; f < frames; ++f) {
            in.ReadBytes(row);
            for (std::size_t s = 0; s < slots; ++s)
                decodeCell(&row[s * 4], f, s);
        }
    } else {
        std::vector<std::uint8_t> column(static_cast<std::size_t>(frames) * 4);
        for (std::size_t s = 0; s < slots; ++s) {
            in.ReadBytes(column);
            for (std::int32_t f = 0; f < frames; ++f)
                decodeCell(&column[static_cast<std::size_t>(f) * 4], f, s);
        }
    }
    if (c.frameLevels) {
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(frames));
        in.ReadBytes(levels);
        for (std::int32_t f = 0; f < frames; ++f)
            mSet.mFrameLevel[f] = DecodeLevel(levels[f]);
    }
    const int half = mSet.ResidualRowLength();
    std::vector<std::uint8_t> residual(static_cast<std::size_t>(half) * 4);
    for (std::int32_t f = 0; f < frames; ++f) {
        in.ReadBytes(residual);
        float* row = &mSet.mResidual[static_cast<std::size_t>(f) * half];
        platform::LoadLEArray(std::span<const std::uint8_t>(residual), 0,
                              std::span<float>(row, static_cast<std::size_t>(half)));
        for (int b = 0; b < half; ++b)
            row[b] = Finite(row[b]);
    }
    mSet.mChanged = 1;
    mSet.mHasData = 1;
    return true;
}

bool CResynatorFile::ReadV100(CSpectrumFileReader& in, const char* name, std::int32_t quads,
                              std::int32_t partials)
{
    in.F32(); // fundamental: the reference takes its place
    const float frameDuration = in.F32();
    const float reference = in.F32();
    in.F32(); // harmonic flag: not restored
    if (quads < 1 || quads > CResynator::kMaxFrames / 4 || partials < 1)
        return false;
    const int storedSlots = std::min<int>(partials, CResynator::kMaxPartials - 1) - 1;
    const std::uint64_t declared = CResynator::kSlotTableFloats * 4 +
                                   static_cast<std::uint64_t>(std::max(storedSlots, 0)) * quads * 4;
    if (!CountsAcceptable(std::int64_t{quads} * 4, partials, CResynator::kDefaultFFTSize,
                          frameDuration, reference, reference, declared, in.Remaining()))
        return false;
    mSet.ResetUndo();
    mSet.DeleteUndoFiles();
    const std::int32_t frames = quads * 4;
    mSet.mFftSize = CResynator::kDefaultFFTSize;
    mSet.mFftOrder = 9;
    mSet.mSampleRate = 44100.0f;
    const std::string keep(name ? name : "");
    mSet.Allocate(frames, partials, reference, frameDuration, keep.c_str());
    for (int k = 1; k <= std::min(partials - 1, CResynator::kMaxPartials - 1); ++k)
        mSet.InitPartial(k);
    ReadSlotTables(in);

    std::vector<std::uint8_t> column(static_cast<std::size_t>(quads) * 4);
    for (int s = 1; s <= storedSlots; ++s) {
        in.ReadBytes(column);
        bool sounds = false;
        for (std::int32_t q = 0; q < quads; ++q) {
            const std::uint8_t* cell = &column[static_cast<std::size_t>(q) * 4];
            float level = DecodeLevel(cell[0]);
            if (level < -0.9f)
                level = resyn::kSilence;
            if (level > resyn::kSilence)
                sounds = true;
            const float pitch = DecodePitch(static_cast<std::uint16_t>(cell[1] | (cell[2] << 8)));
            const float pan = DecodePan(cell[3]);
            for (int i = 0; i < 4; ++i) {
                const std::size_t at = mSet.Cell(q * 4 + i, s);
                mSet.mLevel[at] = level;
                mSet.mPitch[at] = pitch;
                mSet.mPan[at] = pan;
            }
        }
        // A slot that never sounds is parked at the top of the pitch range.
        if (!sounds)
            for (std::int32_t f = 0; f < frames; ++f)
                mSet.mPitch[mSet.Cell(f, s)] = 1.0f;
    }
    mSet.mChanged = 1;
    mSet.mHasData = 1;
    mSet.UpdatePartialBases();
    mSet.RebuildBandEnvelopes();
    return true;
}
