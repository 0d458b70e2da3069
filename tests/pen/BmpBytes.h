// Builds .bmp files byte by byte for the bitmap tests, and writes bytes to files.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
};

// An uncompressed bottom-up .bmp of width x height at 24 or 32 bits; pixel(x, yFromTop) gives
// each colour. infoSize: 40, or 108/124 for the longer headers; gap: bytes between the headers
// and the pixels (a colour table or bit masks). Fields are written as a well-formed file has
// them; tests patch them afterwards to make bad ones.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, int bitCount,
                                    const std::function<Rgb(int, int)>& pixel,
                                    uint32_t infoSize = 40, uint32_t gap = 0,
                                    uint32_t compression = 0)
{
    std::vector<uint8_t> b;
    auto u8 = [&](unsigned v) { b.push_back(static_cast<uint8_t>(v)); };
    auto u16 = [&](unsigned v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    };
    auto u32 = [&](uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            u8((v >> s) & 0xff);
    };
    const uint32_t stride = ((uint32_t(width) * bitCount - 1) / 32 + 1) * 4;
    const uint32_t offset = 14 + infoSize + gap;
    u8('B');
    u8('M');
    u32(offset + stride * uint32_t(height));
    u32(0);
    u32(offset);
    u32(infoSize);
    u32(uint32_t(width));
    u32(uint32_t(height));
    u16(1);
    u16(bitCount);
    u32(compression);
    u32(stride * uint32_t(height));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    b.resize(14 + infoSize + gap, 0);
    for (int y = height - 1; y >= 0; --y) // bottom row first
    {
        const size_t rowStart = b.size();
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            u8(c.b);
            u8(c.g);
            u8(c.r);
            if (bitCount == 32)
                u8(0xff);
        }
        b.resize(rowStart + stride, 0);
    }
    return b;
}

// Overwrites a little-endian field of `size` bytes at `at`.
inline void Patch(std::vector<uint8_t>& b, size_t at, int64_t value, int size = 4)
{
    for (int i = 0; i < size; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Rgb Grey(uint8_t v)
{
    return {v, v, v};
}
