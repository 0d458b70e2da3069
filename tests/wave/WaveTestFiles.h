// Builders of small RIFF/WAVE files for the wave tests, byte by byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavetest {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v little-endian, low byte first; the casts drop bits above 16, so
// 0x1234 gives 0x34 then 0x12.
inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, uint32_t v)
{
    // Low half first, so the four bytes come out little-endian as RIFF needs.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutTag(Bytes& b, const char* tag)
{
    // Copies exactly four characters and no terminator, so tag must have at least four.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}

// One chunk: tag, size (stored size unless overridden), data, pad byte when odd.
inline void PutChunk(Bytes& b, const char* tag, const Bytes& data, int64_t storedSize = -1)
{
    PutTag(b, tag);
    // A non-negative storedSize writes a size that need not match the data; the default -1 writes
    // the real length.
    Put32(b,
          storedSize >= 0 ? static_cast<uint32_t>(storedSize) : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the stored size.
    if (data.size() & 1)
        b.push_back(0);
}

inline Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                     int blockAlign = -1)
{
    // Default block align is channels * bits / 8, e.g. 2 * 16 / 8 = 4, giving a byte rate of 44100
    // * 4 = 176400.
    const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign)
                                           : static_cast<uint16_t>(channels * bits / 8);
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    return f;
}

// "RIFF" size "WAVE" followed by the given chunks (already encoded).
inline Bytes Riff(const Bytes& chunks, const char* form = "WAVE")
{
    Bytes b;
    PutTag(b, "RIFF");
    // The RIFF size counts the four-byte form tag plus the chunks, not the first eight bytes.
    Put32(b, static_cast<uint32_t>(chunks.size() + 4));
    PutTag(b, form);
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// A plain PCM wave file.
inline Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data)
{
    Bytes chunks;
    PutChunk(chunks, "fmt ", FmtBody(1, channels, rate, bits));
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

inline Bytes Samples16(const std::vector<int16_t>& samples)
{
    Bytes b;
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // fwrite is skipped for empty data; the result is false if either the write or the close
    // fails.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline Bytes ReadFile(const std::string& path)
{
    Bytes b;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that does not open reads as empty, the same as an empty file.
    if (!f)
        return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

inline uint32_t Get32(const Bytes& b, size_t at)
{
    // No bounds check: at + 3 must lie inside b.
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline uint16_t Get16(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

} // namespace wavetest
