// Small drawing kit of the artwork generator: images, anti-aliased coverage by supersampling,
// and .bmp encoding through the project's own header declarations.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/gfx/BmpHeaders.h"

namespace artwork {

// An image of 8 (grey) or 24 (blue, green, red) bits, rows top-down in memory; encoded
// bottom-up as .bmp.
struct Image
{
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<uint8_t> pixels; // width x height x bits / 8, no padding

    Image() = default;
    Image(int w, int h, int b, uint8_t fill = 0)
        : width(w), height(h), bits(b), pixels(size_t(w) * size_t(h) * size_t(b / 8), fill)
    { }

    int Bpp() const { return bits / 8; }
    uint8_t* At(int x, int y)
    {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(Bpp())];
    }
    const uint8_t* At(int x, int y) const
    {
        return &pixels[(size_t(y) * size_t(width) + size_t(x)) * size_t(Bpp())];
    }
    void SetRgb(int x, int y, double r, double g, double b)
    {
        uint8_t* p = At(x, y);
        p[0] = ToByte(b);
        p[1] = ToByte(g);
        p[2] = ToByte(r);
    }
    static uint8_t ToByte(double v)
    {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    }
};

// The .bmp file of an image: 40-byte header, a grey-ramp colour table for 8 bits, rows
// bottom-up padded to 32-bit words. No time or machine data goes into the file.
inline std::vector<uint8_t> EncodeBmp(const Image& image)
{
    const uint32_t entries = image.bits == 8 ? 256 : 0;
    const uint32_t stride = ((uint32_t(image.width) * uint32_t(image.bits) + 31) / 32) * 4;
    const uint32_t offset = uint32_t(BMPFileHeader::kSize + BMPInfoHeader::kSize) + 4 * entries;
    const uint32_t imageSize = stride * uint32_t(image.height);
    std::vector<uint8_t> out(offset + imageSize, 0);
    BMPFileHeader file;
    file.type = BMPFileHeader::kMagic;
    file.size = offset + imageSize;
    file.offBits = offset;
    file.Store(std::span<uint8_t>(out.data(), BMPFileHeader::kSize));
    BMPInfoHeader info;
    info.size = BMPInfoHeader::kSize;
    info.width = image.width;
    info.height = image.height;
    info.planes = 1;
    info.bitCount = uint16_t(image.bits);
    info.sizeImage = imageSize;
    info.clrUsed = entries;
    info.clrImportant = entries;
    info.Store(std::span<uint8_t>(out.data() + BMPFileHeader::kSize, BMPInfoHeader::kSize));
    for (uint32_t i = 0; i < entries; ++i)
        for (int k = 0; k < 3; ++k)
            out[BMPFileHeader::kSize + BMPInfoHeader::kSize + 4 * i + k] = uint8_t(i);
    const size_t rowBytes = size_t(image.width) * size_t(image.Bpp());
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.At(0, y), rowBytes,
                    out.begin() + offset + size_t(image.height - 1 - y) * stride);
    return out;
}

// Fraction of the pixel (x, y) .. (x + 1, y + 1) inside a shape, by n x n samples.
inline double Coverage(int x, int y, const std::function<bool(double, double)>& inside, int n = 8)
{
    int hits = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            hits += inside(x + (i + 0.5) / n, y + (j + 0.5) / n) ? 1 : 0;
    return double(hits) / double(n * n);
}

// Distance from p to the segment a-b.
inline double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

inline double Smooth(double edge0, double edge1, double v)
{
    const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace artwork
