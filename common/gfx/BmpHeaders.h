// The two headers that open a Windows .bmp file, as packed little-endian records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Endian.h"

namespace bmp_detail {
// Packed fields cannot bind to references, so loads go through a value.
template <class T> T Get(std::span<const uint8_t> bytes, size_t offset)
{
    T value{};
    platform::LoadLE(bytes, offset, value);
    return value;
}
} // namespace bmp_detail

#pragma pack(push, 1)
// The 14-byte file header: "BM", the file size, two reserved words and the offset of the pixel
// rows from the start of the file. Fields are host values; Load and Store convert from and to
// the little-endian bytes of a file, whatever the host's byte order.
struct BMPFileHeader
{
    uint16_t type = 0; // 19778, the bytes "BM"
    uint32_t size = 0; // bytes of the whole file (0 is allowed and written by us)
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint32_t offBits = 0; // offset of the first pixel row

    static constexpr size_t kSize = 14;
    static constexpr uint16_t kMagic = 19778;

    // False when fewer than 14 bytes are given.
    bool Load(std::span<const uint8_t> bytes)
    {
        if (bytes.size() < kSize)
            return false;
        type = bmp_detail::Get<uint16_t>(bytes, 0);
        size = bmp_detail::Get<uint32_t>(bytes, 2);
        reserved1 = bmp_detail::Get<uint16_t>(bytes, 6);
        reserved2 = bmp_detail::Get<uint16_t>(bytes, 8);
        offBits = bmp_detail::Get<uint32_t>(bytes, 10);
        return true;
    }
    // False when fewer than 14 bytes of room are given.
    bool Store(std::span<uint8_t> bytes) const
    {
        return platform::StoreLE(bytes, 0, type) && platform::StoreLE(bytes, 2, size) &&
               platform::StoreLE(bytes, 6, reserved1) && platform::StoreLE(bytes, 8, reserved2) &&
               platform::StoreLE(bytes, 10, offBits);
    }
};

// The 40-byte info header (a longer header of a file starts with the same fields). Positive
// heights mean rows stored bottom-up.
struct BMPInfoHeader
{
    uint32_t size = 0; // 40 for this layout
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;      // 1
    uint16_t bitCount = 0;    // 8, 24 or 32 for the pictures the editor reads
    uint32_t compression = 0; // 0 none; 3 bit fields (32-bit pictures)
    uint32_t sizeImage = 0;   // bytes of pixel data, 0 allowed
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0; // colour-table entries, 0 = as many as the bit count allows
    uint32_t clrImportant = 0;

    static constexpr size_t kSize = 40;

    bool operator==(const BMPInfoHeader&) const = default;

    // False when fewer than 40 bytes are given.
    bool Load(std::span<const uint8_t> bytes)
    {
        if (bytes.size() < kSize)
            return false;
        size = bmp_detail::Get<uint32_t>(bytes, 0);
        width = bmp_detail::Get<int32_t>(bytes, 4);
        height = bmp_detail::Get<int32_t>(bytes, 8);
        planes = bmp_detail::Get<uint16_t>(bytes, 12);
        bitCount = bmp_detail::Get<uint16_t>(bytes, 14);
        compression = bmp_detail::Get<uint32_t>(bytes, 16);
        sizeImage = bmp_detail::Get<uint32_t>(bytes, 20);
        xPelsPerMeter = bmp_detail::Get<int32_t>(bytes, 24);
        yPelsPerMeter = bmp_detail::Get<int32_t>(bytes, 28);
        clrUsed = bmp_detail::Get<uint32_t>(bytes, 32);
        clrImportant = bmp_detail::Get<uint32_t>(bytes, 36);
        return true;
    }
    bool Store(std::span<uint8_t> bytes) const
    {
        return platform::StoreLE(bytes, 0, size) && platform::StoreLE(bytes, 4, width) &&
               platform::StoreLE(bytes, 8, height) && platform::StoreLE(bytes, 12, planes) &&
               platform::StoreLE(bytes, 14, bitCount) &&
               platform::StoreLE(bytes, 16, compression) &&
               platform::StoreLE(bytes, 20, sizeImage) &&
               platform::StoreLE(bytes, 24, xPelsPerMeter) &&
               platform::StoreLE(bytes, 28, yPelsPerMeter) &&
               platform::StoreLE(bytes, 32, clrUsed) && platform::StoreLE(bytes, 36, clrImportant);
    }
};
#pragma pack(pop)

static_assert(sizeof(BMPFileHeader) == BMPFileHeader::kSize);
static_assert(sizeof(BMPInfoHeader) == BMPInfoHeader::kSize);
