// The sample data a sound file's header announces, against the file's length.
#include "odsp/SoundFileExtent.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace ODSP {

namespace {

using Bytes16 = std::array<unsigned char, 16>;

// A file of the chunk headers' reading: bytes at an offset, nothing past its end.
class ChunkFile
{
public:
    explicit ChunkFile(const std::string& path) : mIn(path, std::ios::binary)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        mSize = error ? 0 : static_cast<std::uint64_t>(size);
    }
    bool IsOpen() const { return mIn.is_open() && mSize > 0; }
    std::uint64_t Size() const { return mSize; }
    bool Read(std::uint64_t at, void* to, std::size_t bytes)
    {
        if (at > mSize || bytes > mSize - at)
            return false;
        mIn.clear();
        mIn.seekg(static_cast<std::streamoff>(at));
        mIn.read(static_cast<char*>(to), static_cast<std::streamsize>(bytes));
        return static_cast<std::size_t>(mIn.gcount()) == bytes;
    }

private:
    std::ifstream mIn;
    std::uint64_t mSize = 0;
};

std::uint64_t Number(const unsigned char* bytes, int count, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint64_t>(bytes[bigEndian ? count - 1 - i : i]) << (8 * i);
    return value;
}

bool Is(const unsigned char* bytes, const char* tag)
{
    return std::memcmp(bytes, tag, 4) == 0;
}

// Damaged headers can chain chunks without end; real files hold a few dozen.
constexpr int kMostChunks = 4096;

constexpr std::uint32_t kOpenLength = 0xffffffffu;
constexpr std::uint64_t kOpenWideLength = 0xffffffffffffffffu;

// The end of the data chunk of a RIFF-like file against the file's length: RIFF and RF64 (with
// its 64-bit sizes in the ds64 chunk) little-endian, RIFX big-endian.
bool RiffEndsEarly(ChunkFile& file, bool bigEndian, bool wide)
{
    std::uint64_t wideData = 0;
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        unsigned char header[8];
        if (!file.Read(at, header, sizeof header))
            return false;
        const std::uint64_t size = Number(header + 4, 4, bigEndian);
        if (wide && Is(header, "ds64")) {
            unsigned char sizes[16];
            if (!file.Read(at + 8, sizes, sizeof sizes))
                return false;
            wideData = Number(sizes + 8, 8, false);
        }
        if (Is(header, "data")) {
            std::uint64_t length = size;
            if (wide && size == kOpenLength)
                length = wideData;
            if (length == 0 || (!wide && length == kOpenLength))
                return false;
            return length > file.Size() - (at + 8);
        }
        // Chunks of odd length are followed by a pad byte.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Wave64: chunks named by 16-byte identifiers, 64-bit sizes that count the 24-byte header,
// aligned to 8 bytes.
bool Wave64EndsEarly(ChunkFile& file)
{
    // The identifiers' first four bytes are their names; the rest is shared by "wave", "fmt "
    // and "data".
    static constexpr Bytes16 kWave = {'w',  'a',  'v',  'e',  0xf3, 0xac, 0xd3, 0x11,
                                      0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
    Bytes16 id;
    if (!file.Read(24, id.data(), id.size()) || id != kWave)
        return false;
    Bytes16 data = kWave;
    std::memcpy(data.data(), "data", 4);
    std::uint64_t at = 40;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        unsigned char header[24];
        if (!file.Read(at, header, sizeof header))
            return false;
        const std::uint64_t size = Number(header + 16, 8, false);
        // A data size of all ones is left open, as a writer of a stream leaves it: the data
        // runs to the end of the file.
        if (std::memcmp(header, data.data(), data.size()) == 0)
            return size > sizeof header && size != kOpenWideLength && size > file.Size() - at;
        // A chunk that runs past the file's end before the data is a damaged header.
        if (size < sizeof header || size > file.Size() - at)
            return false;
        at += (size + 7) / 8 * 8;
    }
    return false;
}

// AIFF and AIFC: big-endian chunks; the sound data chunk "SSND".
bool AiffEndsEarly(ChunkFile& file)
{
    std::uint64_t at = 12;
    for (int chunk = 0; chunk < kMostChunks; ++chunk) {
        unsigned char header[8];
        if (!file.Read(at, header, sizeof header))
            return false;
        const std::uint64_t size = Number(header + 4, 4, true);
        if (Is(header, "SSND"))
            return size != 0 && size != kOpenLength && size > file.Size() - (at + 8);
        at += 8 + size + (size & 1);
    }
    return false;
}

// AU: the data's offset and length in its fixed header, big-endian (".snd") or little-endian
// ("dns.").
bool AuEndsEarly(ChunkFile& file, bool bigEndian)
{
    unsigned char header[12];
    if (!file.Read(0, header, sizeof header))
        return false;
    const std::uint64_t offset = Number(header + 4, 4, bigEndian);
    const std::uint64_t length = Number(header + 8, 4, bigEndian);
    return length != 0 && length != kOpenLength && offset + length > file.Size();
}

} // namespace

bool SoundFileExtent::EndsBeforeItsSamples(const std::string& path)
{
    ChunkFile file(path);
    unsigned char head[12];
    if (!file.IsOpen() || !file.Read(0, head, sizeof head))
        return false;
    const unsigned char* form = head + 8;
    if ((Is(head, "RIFF") || Is(head, "RIFX")) && Is(form, "WAVE"))
        return RiffEndsEarly(file, Is(head, "RIFX"), false);
    if ((Is(head, "RF64") || Is(head, "BW64")) && Is(form, "WAVE"))
        return RiffEndsEarly(file, false, true);
    if (Is(head, "riff"))
        return Wave64EndsEarly(file);
    if (Is(head, "FORM") && (Is(form, "AIFF") || Is(form, "AIFC")))
        return AiffEndsEarly(file);
    if (Is(head, ".snd") || Is(head, "dns."))
        return AuEndsEarly(file, Is(head, ".snd"));
    return false;
}

} // namespace ODSP
