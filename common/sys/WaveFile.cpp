// Wave files: the record file writer and the windowed PCM reader.
#include "common/sys/WaveFile.h"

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
    m_recordFile = file;
    m_recordRate = sampleRate;
    m_recordBits = bits;
    m_recordChannels = channels;
    m_dataBytes = 0;
    m_writeFailed = false;
    if (!WriteHeader()) {
        std::fclose(m_recordFile);
        m_recordFile = nullptr;
        return false;
    }
    return true;
}

bool CWaveFile::Write(const void* bytes, uint32_t count)
{
    if (!m_recordFile)
        return false;
    if (count == 0)
        return true;
    if (count > kMaxDataBytes - m_dataBytes) {
        m_writeFailed = true;
        return false;
    }
    const size_t written = std::fwrite(bytes, 1, count, m_recordFile);
    // Only the bytes that reached the file are counted, so the header never claims more.
    m_dataBytes += static_cast<uint32_t>(written);
    if (written != count) {
        m_writeFailed = true;
        return false;
    }
    return true;
}

bool CWaveFile::WriteHeader()
{
    if (!m_recordFile)
        return false;
    const uint16_t blockAlign = static_cast<uint16_t>(m_recordChannels * m_recordBits / 8);
    uint8_t header[kHeaderBytes];
    platform::ByteWriter out(header, sizeof header);
    out.WriteLE(kTagRiff);
    out.WriteLE(static_cast<uint32_t>(m_dataBytes + 36u));
    out.WriteLE(kTagWave);
    out.WriteLE(kTagFmt);
    out.WriteLE(uint32_t{16});
    out.WriteLE(uint16_t{1});
    out.WriteLE(static_cast<uint16_t>(m_recordChannels));
    out.WriteLE(static_cast<uint32_t>(m_recordRate));
    out.WriteLE(static_cast<uint32_t>(m_recordRate) * blockAlign);
    out.WriteLE(blockAlign);
    out.WriteLE(static_cast<uint16_t>(m_recordBits));
    out.WriteLE(kTagData);
    out.WriteLE(m_dataBytes);

    bool ok = out.Ok() && std::fseek(m_recordFile, 0, SEEK_SET) == 0 &&
              std::fwrite(header, 1, sizeof header, m_recordFile) == sizeof header &&
              std::fseek(m_recordFile, 0, SEEK_END) == 0;
    if (!ok)
        m_writeFailed = true;
    return ok;
}

bool CWaveFile::CloseWrite()
{
    if (!m_recordFile)
        return false;
    WriteHeader();
    if (std::fflush(m_recordFile) != 0 || std::ferror(m_recordFile))
        m_writeFailed = true;
    if (std::fclose(m_recordFile) != 0)
        m_writeFailed = true;
    m_recordFile = nullptr;
    return !m_writeFailed;
}

// --- Reading in windows --------------------------------------------------------------------

int CWaveFile::FailRiff(int code)
{
    m_riff.Close();
    m_hasFormat = false;
    m_formatExtra.clear();
    m_formatExtra.shrink_to_fit();
    m_lastResult = code;
    return code;
}

int CWaveFile::OpenRiff(const char* path)
{
    Close();
    if (!m_riff.Open(path))
        return FailRiff(kWaveCannotOpen);

    CRiffReader::Chunk riff;
    if (m_riff.Descend(riff) != CRiffReader::kOk || riff.id != kTagRiff ||
        riff.formType != kTagWave)
        return FailRiff(kWaveNotWave);

    CRiffReader::Chunk fmt;
    const int found = m_riff.Descend(fmt, &riff, kTagFmt);
    if (found != CRiffReader::kOk)
        return FailRiff(found);
    if (fmt.size < 16)
        return FailRiff(kWaveNotWave);

    uint8_t bytes[16];
    if (m_riff.Read(bytes, sizeof bytes) != sizeof bytes)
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
        if (fmt.size < 18 || m_riff.Read(size, 2) != 2)
            return FailRiff(kWaveBadFormat);
        format.extraSize = static_cast<uint16_t>(size[0] | size[1] << 8);
        try {
            extra.resize(format.extraSize);
        } catch (const std::bad_alloc&) {
            return FailRiff(kWaveNoMemory);
        }
        if (uint32_t{18} + format.extraSize > fmt.size ||
            m_riff.Read(extra.data(), extra.size()) != extra.size())
            return FailRiff(kWaveNotWave);
    }
    if (m_riff.Ascend(fmt) != CRiffReader::kOk)
        return FailRiff(kWaveNotWave);

    m_format = format;
    m_formatExtra = std::move(extra);
    m_hasFormat = true;
    m_lastResult = kWaveOk;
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
        m_lastResult = code;
        return code;
    };

    // Only plain PCM whose frame layout matches its channels and bits: the block align sizes
    // every frame step below, so a file that lies about it must not steer the reads.
    const WaveFormat& f = m_format;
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
    m_windowFrames = windowFrames;
    m_hopFrames = hopFrames;

    // Find "data" from just after the form type, inside the RIFF chunk.
    CRiffReader::Chunk riff;
    CRiffReader::Chunk data;
    if (!m_riff.Seek(0) || m_riff.Descend(riff) != CRiffReader::kOk ||
        m_riff.Descend(data, &riff, kTagData) != CRiffReader::kOk)
        return refuse(kWaveRefused);
    // A data size the file cannot hold is a damaged file: refused whole rather than read short.
    if (CRiffReader::DataEnd(data) > m_riff.FileSize())
        return refuse(kWaveRefused);
    m_dataRemaining = data.size;

    const size_t windowBytes = static_cast<size_t>(windowFrames) * f.blockAlign;
    m_window.reset(new (std::nothrow) uint8_t[windowBytes]);
    if (!m_window)
        return refuse(kWaveNoMemory);
    std::memset(m_window.get(), SilenceByte(), windowBytes);
    m_left = left.data();
    m_right = right.data();
    m_readFrame = 0;
    m_countdown = windowFrames / hopFrames;
    m_lastResult = kWaveOk;
    return kWaveOk;
}

// Windows start and end in silence. Unsigned 8-bit samples are silent at 128, not at 0: a zero
// byte would read as -1.0, a full-scale step at both ends of the file.
uint8_t CWaveFile::SilenceByte() const
{
    return m_format.bitsPerSample == 8 ? 0x80 : 0x00;
}

void CWaveFile::ConvertWindow()
{
    const int align = m_format.blockAlign;
    const bool sixteen = m_format.bitsPerSample == 16;
    const bool two = m_format.channels == 2;
    const uint8_t* ring = m_window.get();
    int frame = m_readFrame;
    for (int i = 0; i < m_windowFrames; ++i) {
        const uint8_t* p = ring + static_cast<size_t>(frame) * align;
        double l;
        double r;
        if (sixteen) {
            l = static_cast<int16_t>(p[0] | p[1] << 8) * (1.0 / 32768.0);
            r = two ? static_cast<int16_t>(p[2] | p[3] << 8) * (1.0 / 32768.0) : l;
        } else {
            l = (static_cast<int>(p[0]) - 128) * (1.0 / 128.0);
            r = two ? (static_cast<int>(p[1]) - 128) * (1.0 / 128.0) : l;
        }
        m_left[i] = l;
        m_right[i] = r;
        if (++frame == m_windowFrames)
            frame = 0;
    }
}

bool CWaveFile::ReadBlock()
{
    if (!m_window || m_countdown == 0)
        return false;
    --m_countdown;

    ConvertWindow();

    // The next hop replaces the oldest frames. The ring wraps inside a hop when the window is
    // not a whole number of hops.
    const size_t align = m_format.blockAlign;
    const size_t windowBytes = static_cast<size_t>(m_windowFrames) * align;
    const size_t hopBytes = static_cast<size_t>(m_hopFrames) * align;
    size_t wanted = hopBytes < m_dataRemaining ? hopBytes : m_dataRemaining;
    size_t at = static_cast<size_t>(m_readFrame) * align;
    size_t done = 0;
    while (done < hopBytes) {
        const size_t room = windowBytes - at;
        size_t piece = hopBytes - done < room ? hopBytes - done : room;
        size_t fromFile = wanted > done ? wanted - done : 0;
        if (fromFile > piece)
            fromFile = piece;
        if (fromFile > 0 && m_riff.Read(m_window.get() + at, fromFile) != fromFile) {
            m_lastResult = kWaveReadFailed;
            m_countdown = 0;
            return false;
        }
        std::memset(m_window.get() + at + fromFile, SilenceByte(), piece - fromFile);
        done += piece;
        at += piece;
        if (at == windowBytes)
            at = 0;
    }
    m_dataRemaining -= static_cast<uint32_t>(wanted);
    if (wanted > 0)
        ++m_countdown;

    m_readFrame += m_hopFrames;
    if (m_readFrame >= m_windowFrames)
        m_readFrame -= m_windowFrames;
    return true;
}

void CWaveFile::Close()
{
    m_window.reset();
    m_formatExtra.clear();
    m_formatExtra.shrink_to_fit();
    m_hasFormat = false;
    m_format = WaveFormat{};
    m_riff.Close();
    m_dataRemaining = 0;
    m_countdown = 0;
    m_readFrame = 0;
    m_windowFrames = 0;
    m_hopFrames = 0;
    m_left = nullptr;
    m_right = nullptr;
}
