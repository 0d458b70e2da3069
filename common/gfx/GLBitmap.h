// The editor's one image type: a device-independent bitmap (info header, colour table and
// bottom-up pixel rows) made in memory, taken from the built-in artwork or read from a .bmp file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/gfx/BmpHeaders.h"

class CBaseWnd;
class OSFile;

// A picture of 8 (grey levels through a colour table), 24 (blue, green, red bytes) or 32 bits
// per pixel, rows stored bottom-up and padded to whole 32-bit words. It is one of:
// - a memory image (Create), which the software renderer draws into and from;
// - a window image (CreateHeader, then CreateDIBSection): the same plain 24-bit bottom-up pixel
//   buffer, which the window back end shows in the editor window;
// - a built-in picture (LoadResource), copied out of the artwork compiled into the plug-in;
// - a .bmp file read into memory (ReadBMP).
// Every operation that fails leaves the object empty (no header, no pixels): drawing from an
// empty bitmap draws nothing. User-interface thread only; creating and reading allocate,
// drawing through PixelAddress does not.
class CGLBitmap
{
public:
    // Largest width or height accepted, and the largest pixel buffer (bytes).
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;
    // Largest info header with colour table (the file header's pixel-data offset minus 14).
    static constexpr uint32_t kMaxInfoBytes = 1u << 20;
    static constexpr size_t kFileHeaderSize = BMPFileHeader::kSize;
    static constexpr uint32_t kMinInfoHeaderSize = BMPInfoHeader::kSize;
    static constexpr uint16_t kMagic = BMPFileHeader::kMagic;

    CGLBitmap() = default;
    virtual ~CGLBitmap();
    CGLBitmap(const CGLBitmap&) = delete;
    CGLBitmap& operator=(const CGLBitmap&) = delete;

    // Releases what the object held, then makes an own header for width x height at 8, 24 or
    // 32 bits: size 40, one plane, no compression, image size 0, used and important colours =
    // colour-table entries (256 at 8 bits, else 0), the colour table zeroed. No pixels yet; the
    // image size and stride are computed. False (and empty) for a size outside
    // 1..kMaxDimension or another bit count.
    bool CreateHeader(int32_t width, int32_t height, int32_t bitCount);
    // The same header and an own zeroed pixel buffer of height x stride bytes: a memory image.
    bool Create(int32_t width, int32_t height, int32_t bitCount);
    // Copies the built-in picture with that resource id (the artwork compiled into the plug-in)
    // into the object. False (and empty) when there is no such picture.
    bool LoadResource(int32_t id);
    // For a header made by CreateHeader without pixels: the window image, a zeroed 24-bit
    // (or whatever the header says) bottom-up pixel buffer that the window back end shows. The
    // window is not needed on this platform. Answers the pixels (first byte of the bottom row),
    // null when there is no header or the pixels exist already.
    uint8_t* CreateDIBSection(const CBaseWnd* window);

    // Exchanges the whole content of the two bitmaps.
    void Swap(CGLBitmap& other) noexcept;
    // True when both hold the same picture: both empty, or the same info header, colour table
    // and pixel bytes, and both window images or neither.
    bool IsSameImage(const CGLBitmap& other) const;

    // Frees the header, the colour table and the pixels; every field back to empty. The
    // destructor releases.
    void Release();
    // Zeroes the pixel data.
    void Clear();

    // Width and height from the header; (0, 0) without one.
    void GetSize(int32_t& width, int32_t& height) const;
    // Address of pixel (x, y), y counted from the top (the last row in memory); null unless a
    // pixel buffer exists and the whole pixel lies inside the image.
    uint8_t* PixelAddress(int32_t x, int32_t y);
    const uint8_t* PixelAddress(int32_t x, int32_t y) const;
    // Windows builds a logical palette from the colour table here; the window back end of this
    // platform shows 24-bit images only and needs none. True when the image has a colour table.
    bool CreatePalette();

    // Reads a .bmp from the file's current position; any previous content is released first.
    // The info header is kept as a 40-byte one (a longer header's extra fields are dropped, a
    // 32-bit picture with plain blue, green, red bit fields becomes an uncompressed one), so
    // that WriteBMP writes a file this reader takes again. False (and empty) when fewer than 14
    // bytes arrive, the magic is not "BM", the pixel-data offset lies below 54 or beyond the
    // file, the info header is shorter than 40 bytes or reaches past the pixel-data offset, the
    // size is not positive or above kMaxDimension, the bit count is not 8, 24 or 32, the pixels
    // are compressed (other than 32-bit plain bit fields), the count of used colours is more
    // than the bit count allows or the colour table does not fit before the pixels, or the
    // pixel rows end before the file does.
    bool ReadBMP(OSFile& file);
    // Writes a .bmp: the 14-byte file header ("BM", file size and reserved fields 0, offset to
    // pixels 54 + 4 x entries), the 40-byte header with the colour table, then the pixel data.
    // False when the object is empty or the file takes fewer bytes.
    bool WriteBMP(OSFile& file) const;

    // Bytes per pixel = bit count / 8; stride = width x bytes per pixel raised to the next
    // multiple of 4; image size = height x stride. Needs a header.
    void ComputeStride();

    // (blue + green + red) / 765 of the pixel at column trunc((width - 1) x u) and, counted from
    // the top, row trunc((height - 1) x v). 0 when nothing is loaded or the pixel lies outside
    // the picture (or u, v are not finite). Meaningful for 24- and 32-bit pictures.
    float GetBrightness(float u, float v) const;

    bool HasHeader() const { return mHasHeader; }
    bool IsLoaded() const { return !mPixels.empty(); }
    // True for a window image made by CreateDIBSection.
    bool IsWindowImage() const { return mWindowImage; }
    int32_t GetBitCount() const { return mHasHeader ? mInfo.bitCount : 0; }
    int32_t GetBytesPerPixel() const { return mBytesPerPixel; }
    int32_t GetStride() const { return mStride; }
    // Bytes of pixel data (height x stride).
    uint32_t GetImageSize() const { return mImageSize; }
    // The first byte of the bottom row (rows follow upwards at GetStride() bytes); null without
    // pixels.
    uint8_t* GetPixels() { return mPixels.empty() ? nullptr : mPixels.data(); }
    const uint8_t* GetPixels() const { return mPixels.empty() ? nullptr : mPixels.data(); }
    // The 40-byte info header as host values (all zero without a header).
    const BMPInfoHeader& GetInfoHeader() const { return mInfo; }
    // Colour-table entries (blue, green, red, 0 each) and their count: 256 for 8-bit images
    // unless the header names fewer, else 0.
    int32_t GetColorTableEntries() const { return mEntries; }
    std::span<uint8_t> GetColorTable() { return mColorTable; }
    std::span<const uint8_t> GetColorTable() const { return mColorTable; }

private:
    // Reads n bytes from a source into the buffer; false when fewer arrive.
    struct ByteSource;
    bool Parse(ByteSource& source);
    bool MakeHeader(int32_t width, int32_t height, int32_t bitCount, uint32_t entries);

    BMPInfoHeader mInfo{};            // host values; size always 40
    std::vector<uint8_t> mColorTable; // 4 bytes per entry
    std::vector<uint8_t> mPixels;     // height rows of mStride bytes, bottom row first
    bool mHasHeader = false;
    bool mWindowImage = false;
    int32_t mEntries = 0;
    int32_t mBytesPerPixel = 0;
    int32_t mStride = 0;
    uint32_t mImageSize = 0;
};
