// Wave files: the record file writer and the windowed PCM reader.
#include "common/sys/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/Endian.h"

namespace {

constexpr uint32_t kTagWave = CRiffReader::Tag("WAVE");
constexpr uint32_t kTagRiff = CRiffReader::Tag("RIFF");
constexpr uint32_t kTagFmt = CRiffReader::Tag("fmt ");
constexpr uint32_t kTagData = CRiffReader::Tag("data");

// Windows beyond this many bytes are refused rather than allocated: the analyser asks for a few
// thousand frames; this only guards the size computation.
constexpr int64_t kMaxWindowBytes = int64_t{1} << 28;

} // namespace

CWaveFile::~CWaveFile()
{
    CloseWrite();
    Close();
}

// --- Record file -----------------------------------------------------------------------------

bool CWaveFile::Create(const char* path, int sampleRate, int bits, int channels)
{
    if (!path || sampleRate <= 0 || bits <= 0 || bits % 8 != 0 || channels <= 0)
        return false;
    FILE* file = std::fopen(path, "w+b");
    if (!file)
        return false;
    // Unbuffered: the recorder hands over whole pieces already, and every byte counted in the
    // header has then really reached the file; a failing write is seen at once, not at close.
    std::setvbuf(file, nullptr, _IONBF, 0);
    mRecordFile = file;
    mRecordRate = sampleRate;
    mRecordBits = bits;
    mRecordChannels = channels;
    mDataBytes = 0;
    mWriteFailed = false;
    if (!WriteHeader()) {
        std::fclose(mRecordFile);
        mRecordFile = nullptr;
        return false;
    }
    return true;
}

bool CWaveFile::Write(const void* bytes, uint32_t count)
{
    if (!mRecordFile)
        return false;
    if (count == 0)
        return true;
    if (count > kMaxDataBytes - mDataBytes) {
        mWriteFailed = true;
        return false;
    }
    const size_t written = std::fwrite(bytes, 1, count, mRecordFile);
    // Only the bytes that reached the file are counted, so the header never claims more.
    mDataBytes += static_cast<uint32_t>(written);
    if (written != count) {
        mWriteFailed = true;
        return false;
    }
    return true;
}

bool CWaveFile::WriteHeader()
{
    if (!mRecordFile)
        return false;
    const uint16_t blockAlign = static_cast<uint16_t>(mRecordChannels * mRecordBits / 8);
    uint8_t header[kHeaderBytes];
    platform::ByteWriter out(header, sizeof header);
    out.WriteLE(kTagRiff);
    out.WriteLE(static_cast<uint32_t>(mDataBytes + 36u));
    out.WriteLE(kTagWave);
    out.WriteLE(kTagFmt);
    out.WriteLE(uint32_t{16});
    out.WriteLE(uint16_t{1});
    out.WriteLE(static_cast<uint16_t>(mRecordChannels));
    out.WriteLE(static_cast<uint32_t>(mRecordRate));
    out.WriteLE(static_cast<uint32_t>(mRecordRate) * blockAlign);
    out.WriteLE(blockAlign);
    out.WriteLE(static_cast<uint16_t>(mRecordBits));
    out.WriteLE(kTagData);
    out.WriteLE(mDataBytes);

    bool ok = out.Ok() && std::fseek(mRecordFile, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, mRecordFile) == sizeof header &&
              std::fseek(mRecordFile, 0, SEEK_END) == 0;
    if (!ok)
        mWriteFailed = true;
    return ok;
}

bool CWaveFile::CloseWrite()
{
    if (!mRecordFile)
        return false;
    WriteHeader();
    if (std::fflush(mRecordFile) != 0 || std::ferror(mRecordFile))
        mWriteFailed = true;
    if (std::fclose(mRecordFile) != 0)
        mWriteFailed = true;
    mRecordFile = nullptr;
    return !mWriteFailed;
}

// --- Reading in windows --------------------------------------------------------------------

int CWaveFile::FailRiff(int code)
{
    mRiff.Close();
    mHasFormat = false;
    mFormatExtra.clear();
    mFormatExtra.shrink_to_fit();
    mLastResult = code;
    return code;
}

int CWaveFile::OpenRiff(const char* path)
{
    Close();
    if (!mRiff.Open(path))
        return FailRiff(kWaveCannotOpen);

    CRiffReader::Chunk riff;
    if (mRiff.Descend(riff) != CRiffReader::kOk || riff.id != kTagRiff || riff.formType != kTagWave)
        return FailRiff(kWaveNotWave);

    CRiffReader::Chunk fmt;
    const int found = mRiff.Descend(fmt, &riff, kTagFmt);
    if (found != CRiffReader::kOk)
        return FailRiff(found);
    if (fmt.size < 16)
        return FailRiff(kWaveNotWave);

    uint8_t bytes[16];
    if (mRiff.Read(bytes, sizeof bytes) != sizeof bytes)
        return FailRiff(kWaveBadFormat);
    WaveFormat format;
    platform::ByteReader in(bytes, sizeof bytes);
    in.ReadLE(format.formatTag);
    in.ReadLE(format.channels);
    in.ReadLE(format.samplesPerSec);
    in.ReadLE(format.avgBytesPerSec);
    in.ReadLE(format.blockAlign);
    in.ReadLE(format.bitsPerSample);

    std::vector<uint8_t> extra;
    if (format.formatTag != 1) {
        // The extra part belongs to the "fmt " chunk: reads never run into the next chunk.
        uint8_t size[2];
        if (fmt.size < 18 || mRiff.Read(size, 2) != 2)
            return FailRiff(kWaveBadFormat);
        format.extraSize = static_cast<uint16_t>(size[0] | size[1] << 8);
        try {
            extra.resize(format.extraSize);
        } catch (const std::bad_alloc&) {
            return FailRiff(kWaveNoMemory);
        }
        if (uint32_t{18} + format.extraSize > fmt.size ||
            mRiff.Read(extra.data(), extra.size()) != extra.size())
            return FailRiff(kWaveNotWave);
    }
    if (mRiff.Ascend(fmt) != CRiffReader::kOk)
        return FailRiff(kWaveNotWave);

    mFormat = format;
    mFormatExtra = std::move(extra);
    mHasFormat = true;
    mLastResult = kWaveOk;
    return kWaveOk;
}

int CWaveFile::Open(const char* path, int windowFrames, int hopFrames, std::span<double> left,
                    std::span<double> right, bool& stereo, int& sampleRate)
{
    // LastResult keeps the reader's own code; the caller sees "refused".
    if (OpenRiff(path) != kWaveOk)
        return kWaveRefused;
    auto refuse = [this](int code) {
        Close();
        mLastResult = code;
        return code;
    };

    // Only plain PCM whose frame layout matches its channels and bits: the block align sizes
    // every frame step below, so a file that lies about it must not steer the reads.
    const WaveFormat& f = mFormat;
    if (f.formatTag != 1 || f.channels < 1 || f.channels > 2 ||
        (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        f.blockAlign != f.channels * f.bitsPerSample / 8 || f.samplesPerSec == 0)
        return refuse(kWaveRefused);
    stereo = f.channels == 2;
    sampleRate = static_cast<int>(f.samplesPerSec);

    if (windowFrames < 1 || hopFrames < 1 || hopFrames > windowFrames ||
        left.size() < static_cast<size_t>(windowFrames) ||
        right.size() < static_cast<size_t>(windowFrames) ||
        int64_t{windowFrames} * f.blockAlign > kMaxWindowBytes)
        return refuse(kWaveNoMemory);
    mWindowFrames = windowFrames;
    mHopFrames = hopFrames;

    // Find "data" from just after the form type, inside the RIFF chunk.
    CRiffReader::Chunk riff;
    CRiffReader::Chunk data;
    if (!mRiff.Seek(0) || mRiff.Descend(riff) != CRiffReader::kOk ||
        mRiff.Descend(data, &riff, kTagData) != CRiffReader::kOk)
        return refuse(kWaveRefused);
    if (data.size == kOpenDataBytes) {
        // A writer of a stream, which cannot go back to fill in the header, leaves the data size
        // open: the data runs to the end of the file, in whole frames (at most what 32 bits
        // count).
        const int64_t rest = mRiff.FileSize() - data.dataOffset;
        const int64_t counted = std::min<int64_t>(rest, kOpenDataBytes);
        mDataRemaining = static_cast<uint32_t>(counted / f.blockAlign * f.blockAlign);
    } else if (CRiffReader::DataEnd(data) > mRiff.FileSize()) {
        // A data size the file cannot hold is a damaged file: refused whole rather than read
        // short (LastResult tells it apart).
        refuse(kWaveTruncated);
        return kWaveRefused;
    } else {
        mDataRemaining = data.size;
    }

    const size_t windowBytes = static_cast<size_t>(windowFrames) * f.blockAlign;
    mWindow.reset(new (std::nothrow) uint8_t[windowBytes]);
    if (!mWindow)
        return refuse(kWaveNoMemory);
    std::memset(mWindow.get(), SilenceByte(), windowBytes);
    // Silence reads as 0 in every format.
    mRingLeft.reset(new (std::nothrow) double[static_cast<size_t>(windowFrames)]());
    mRingRight.reset(new (std::nothrow) double[static_cast<size_t>(windowFrames)]());
    if (!mRingLeft || !mRingRight)
        return refuse(kWaveNoMemory);
    mLeft = left.data();
    mRight = right.data();
    mReadFrame = 0;
    mCountdown = windowFrames / hopFrames;
    mLastResult = kWaveOk;
    return kWaveOk;
}

// Windows start and end in silence. Unsigned 8-bit samples are silent at 128, not at 0: a zero
// byte would read as -1.0, a full-scale step at both ends of the file.
uint8_t CWaveFile::SilenceByte() const
{
    return mFormat.bitsPerSample == 8 ? 0x80 : 0x00;
}

void CWaveFile::ConvertFrames(size_t first, size_t count)
{
    const size_t align = mFormat.blockAlign;
    const bool sixteen = mFormat.bitsPerSample == 16;
    const bool two = mFormat.channels == 2;
    const uint8_t* ring = mWindow.get();
    for (size_t frame = first; frame < first + count; ++frame) {
        const uint8_t* p = ring + frame * align;
        double l;
        double r;
        if (sixteen) {
            l = static_cast<int16_t>(p[0] | p[1] << 8) * (1.0 / 32768.0);
            r = two ? static_cast<int16_t>(p[2] | p[3] << 8) * (1.0 / 32768.0) : l;
        } else {
            l = (static_cast<int>(p[0]) - 128) * (1.0 / 128.0);
            r = two ? (static_cast<int>(p[1]) - 128) * (1.0 / 128.0) : l;
        }
        mRingLeft[frame] = l;
        mRingRight[frame] = r;
    }
}

void CWaveFile::ConvertWindow()
{
    // Oldest frame first: the ring from the read position to its end, then from its start.
    const auto frames = static_cast<size_t>(mWindowFrames);
    const auto oldest = static_cast<size_t>(mReadFrame);
    const auto rotate = [&](const double* ring, double* out) {
        std::copy(ring + oldest, ring + frames, out);
        std::copy(ring, ring + oldest, out + (frames - oldest));
    };
    rotate(mRingLeft.get(), mLeft);
    rotate(mRingRight.get(), mRight);
}

bool CWaveFile::ReadBlock()
{
    if (!mWindow || mCountdown == 0)
        return false;
    --mCountdown;

    ConvertWindow();

    // The next hop replaces the oldest frames. The ring wraps inside a hop when the window is
    // not a whole number of hops.
    const size_t align = mFormat.blockAlign;
    const size_t windowBytes = static_cast<size_t>(mWindowFrames) * align;
    const size_t hopBytes = static_cast<size_t>(mHopFrames) * align;
    size_t wanted = hopBytes < mDataRemaining ? hopBytes : mDataRemaining;
    size_t at = static_cast<size_t>(mReadFrame) * align;
    size_t done = 0;
    while (done < hopBytes) {
        const size_t room = windowBytes - at;
        size_t piece = hopBytes - done < room ? hopBytes - done : room;
        size_t fromFile = wanted > done ? wanted - done : 0;
        if (fromFile > piece)
            fromFile = piece;
        if (fromFile > 0 && mRiff.Read(mWindow.get() + at, fromFile) != fromFile) {
            mLastResult = kWaveReadFailed;
            mCountdown = 0;
            return false;
        }
        std::memset(mWindow.get() + at + fromFile, SilenceByte(), piece - fromFile);
        ConvertFrames(at / align, piece / align);
        done += piece;
        at += piece;
        if (at == windowBytes)
            at = 0;
    }
    mDataRemaining -= static_cast<uint32_t>(wanted);
    if (wanted > 0)
        ++mCountdown;

    mReadFrame += mHopFrames;
    if (mReadFrame >= mWindowFrames)
        mReadFrame -= mWindowFrames;
    return true;
}

void CWaveFile::Close()
{
    mWindow.reset();
    mRingLeft.reset();
    mRingRight.reset();
    mFormatExtra.clear();
    mFormatExtra.shrink_to_fit();
    mHasFormat = false;
    mFormat = WaveFormat{};
    mRiff.Close();
    mDataRemaining = 0;
    mCountdown = 0;
    mReadFrame = 0;
    mWindowFrames = 0;
    mHopFrames = 0;
    mLeft = nullptr;
    mRight = nullptr;
}
