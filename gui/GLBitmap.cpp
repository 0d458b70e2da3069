// Reading uncompressed .bmp files and sampling their brightness.
#include "gui/GLBitmap.h"

#include "platform/Endian.h"
#include "plugin/OSFile.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Reads exactly `count` bytes into `out` in bounded steps, so that a header that promises more
// than the file holds costs no more memory than the file really has. False when the file ends
// first.
bool ReadExactly(OSFile& file, std::vector<uint8_t>& out, uint64_t count)
{
    constexpr size_t kStep = 64 * 1024;
    out.clear();
    while (out.size() < count) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kStep, count - out.size()));
        const size_t at = out.size();
        out.resize(at + want);
        const size_t got = file.Read(out.data() + at, want, 1);
        if (got != want) {
            out.clear();
            return false;
        }
    }
    return true;
}

} // namespace

void CGLBitmap::Release()
{
    m_info.clear();
    m_info.shrink_to_fit();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = 0;
    m_height = 0;
    m_bitCount = 0;
    m_bytesPerPixel = 0;
    m_stride = 0;
}

bool CGLBitmap::ReadBMP(OSFile& file)
{
    Release();

    uint8_t fileHeader[kFileHeaderSize];
    if (file.Read(fileHeader, sizeof fileHeader, 1) != sizeof fileHeader)
        return false;
    const std::span<const uint8_t> fh(fileHeader, sizeof fileHeader);
    uint16_t magic = 0;
    uint32_t pixelOffset = 0;
    platform::LoadLE(fh, 0, magic);
    platform::LoadLE(fh, 10, pixelOffset);
    if (magic != kMagic)
        return false;
    // The info header and colour table fill the bytes up to the pixel data.
    if (pixelOffset < kFileHeaderSize + kMinInfoHeaderSize ||
        pixelOffset - kFileHeaderSize > kMaxInfoBytes)
        return false;

    std::vector<uint8_t> info;
    if (!ReadExactly(file, info, pixelOffset - kFileHeaderSize))
        return false;
    const std::span<const uint8_t> ih(info);
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    platform::LoadLE(ih, 0, infoSize);
    platform::LoadLE(ih, 4, width);
    platform::LoadLE(ih, 8, height);
    platform::LoadLE(ih, 14, bitCount);
    platform::LoadLE(ih, 16, compression);
    // The pixel-data offset must not point into the info header.
    if (infoSize < kMinInfoHeaderSize || infoSize > info.size())
        return false;
    // A negative height would mean rows stored top-down; only bottom-up pictures are read.
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
        return false;
    if (bitCount != 24 && bitCount != 32)
        return false;
    if (compression == kCompressionBitFields && bitCount == 32) {
        // The three masks follow the 40-byte header (and sit at the same place in the longer
        // headers); only the plain byte order blue, green, red is sampled correctly.
        uint32_t red = 0, green = 0, blue = 0;
        if (!platform::LoadLE(ih, 40, red) || !platform::LoadLE(ih, 44, green) ||
            !platform::LoadLE(ih, 48, blue))
            return false;
        if (red != 0x00ff0000u || green != 0x0000ff00u || blue != 0x000000ffu)
            return false;
    } else if (compression != kCompressionNone) {
        return false;
    }

    // Rows are padded to whole 32-bit words. Computed in 64 bits: the factors are bounded above,
    // so nothing overflows.
    const uint64_t stride = ((uint64_t(width) * bitCount - 1) / 32 + 1) * 4;
    const uint64_t pixelBytes = stride * uint64_t(height);
    if (pixelBytes > kMaxPixelBytes)
        return false;
    std::vector<uint8_t> pixels;
    if (!ReadExactly(file, pixels, pixelBytes))
        return false;

    m_info = std::move(info);
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_bitCount = bitCount;
    m_bytesPerPixel = bitCount / 8;
    m_stride = static_cast<int32_t>(stride);
    return true;
}

void CGLBitmap::GetSize(int32_t& width, int32_t& height) const
{
    width = m_width;
    height = m_height;
}

float CGLBitmap::GetBrightness(float u, float v) const
{
    if (m_pixels.empty() || !std::isfinite(u) || !std::isfinite(v))
        return 0.0f;
    const double x = std::trunc(double(m_width - 1) * u);
    const double y = std::trunc(double(m_height - 1) * v);
    if (x < 0.0 || x >= m_width || y < 0.0 || y >= m_height)
        return 0.0f;
    // Row y is counted from the top; the file stores the bottom row first.
    const size_t row = static_cast<size_t>(m_height - 1 - static_cast<int32_t>(y));
    const size_t at = row * static_cast<size_t>(m_stride) +
                      static_cast<size_t>(x) * static_cast<size_t>(m_bytesPerPixel);
    if (at + 3 > m_pixels.size())
        return 0.0f;
    const int sum = m_pixels[at] + m_pixels[at + 1] + m_pixels[at + 2];
    return static_cast<float>(sum) / 765.0f;
}
