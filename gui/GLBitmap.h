// A device-independent bitmap read from a Windows .bmp file, sampled by brightness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class OSFile;

// Holds the info header with its colour table and the pixel rows of one uncompressed 24- or
// 32-bit .bmp (rows stored bottom-up, each padded to a multiple of 4 bytes). A file whose header
// fields are not sane is refused whole and leaves the object empty. User-interface thread only;
// reading allocates, sampling does not.
class CGLBitmap
{
public:
    // Largest width or height accepted, and the largest pixel buffer (bytes).
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;
    // Largest info header with colour table (the file header's pixel-data offset minus 14).
    static constexpr uint32_t kMaxInfoBytes = 1u << 20;
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr uint32_t kMinInfoHeaderSize = 40;
    static constexpr uint16_t kMagic = 19778;  // "BM"

    CGLBitmap() = default;
    virtual ~CGLBitmap() = default;
    CGLBitmap(const CGLBitmap&) = delete;
    CGLBitmap& operator=(const CGLBitmap&) = delete;

    // Reads a .bmp from the file's current position. Any previous content is released first.
    // False (and empty) when fewer than 14 bytes arrive, the magic is not "BM", the info header
    // is shorter than 40 bytes or reaches past the pixel-data offset, the size is not positive
    // or above kMaxDimension, the bit count is not 24 or 32, the pixels are compressed (32-bit
    // bit fields are taken when their masks are the plain blue, green, red bytes), or the pixel
    // rows end before the file does.
    bool ReadBMP(OSFile& file);

    // Width and height in pixels; (0, 0) when no bitmap is loaded.
    void GetSize(int32_t& width, int32_t& height) const;

    // (blue + green + red) / 765 of the pixel at column trunc((width - 1) x u) and, counted from
    // the top, row trunc((height - 1) x v). 0 when nothing is loaded or the pixel lies outside
    // the picture (or u, v are not finite).
    float GetBrightness(float u, float v) const;

    // Drops the picture.
    void Release();

    bool IsLoaded() const { return !m_pixels.empty(); }
    int32_t GetBitCount() const { return m_bitCount; }
    int32_t GetStride() const { return m_stride; }

private:
    std::vector<uint8_t> m_info;    // info header and colour table as stored
    std::vector<uint8_t> m_pixels;  // height rows of m_stride bytes, bottom row first
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitCount = 0;
    int32_t m_bytesPerPixel = 0;
    int32_t m_stride = 0;
};
