// Making, reading, writing and addressing the editor's bitmaps.
#include "common/gfx/GLBitmap.h"

#include "common/gfx/BitmapResources.h"
#include "common/sys/OSFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

bool SupportedBitCount(int32_t bitCount)
{
    return bitCount == 8 || bitCount == 24 || bitCount == 32;
}

uint64_t StrideOf(int32_t width, int32_t bitCount)
{
    return ((uint64_t(width) * uint64_t(bitCount) + 31) / 32) * 4;
}

} // namespace

// Where Parse takes its bytes from: a file or the built-in artwork.
struct CGLBitmap::ByteSource
{
    std::function<bool(uint8_t* out, size_t count)> read;

    // Reads exactly `count` bytes into `out` in bounded steps, so that a header that promises
    // more than the source holds costs no more memory than the source really has.
    bool ReadInto(std::vector<uint8_t>& out, uint64_t count)
    {
        constexpr size_t kStep = 64 * 1024;
        out.clear();
        while (out.size() < count) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kStep, count - out.size()));
            const size_t at = out.size();
            out.resize(at + want);
            if (!read(out.data() + at, want)) {
                out.clear();
                return false;
            }
        }
        return true;
    }
};

CGLBitmap::~CGLBitmap()
{
    Release();
}

void CGLBitmap::Swap(CGLBitmap& other) noexcept
{
    std::swap(mInfo, other.mInfo);
    mColorTable.swap(other.mColorTable);
    mPixels.swap(other.mPixels);
    std::swap(mHasHeader, other.mHasHeader);
    std::swap(mWindowImage, other.mWindowImage);
    std::swap(mEntries, other.mEntries);
    std::swap(mBytesPerPixel, other.mBytesPerPixel);
    std::swap(mStride, other.mStride);
    std::swap(mImageSize, other.mImageSize);
}

bool CGLBitmap::IsSameImage(const CGLBitmap& other) const
{
    // The stride and sizes follow from the header; the vectors compare their bytes.
    return mHasHeader == other.mHasHeader && mWindowImage == other.mWindowImage &&
           mInfo == other.mInfo && mEntries == other.mEntries && mColorTable == other.mColorTable &&
           mPixels == other.mPixels;
}

void CGLBitmap::Release()
{
    mInfo = BMPInfoHeader{};
    mColorTable.clear();
    mColorTable.shrink_to_fit();
    mPixels.clear();
    mPixels.shrink_to_fit();
    mHasHeader = false;
    mWindowImage = false;
    mEntries = 0;
    mBytesPerPixel = 0;
    mStride = 0;
    mImageSize = 0;
}

bool CGLBitmap::MakeHeader(int32_t width, int32_t height, int32_t bitCount, uint32_t entries)
{
    Release();
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension ||
        !SupportedBitCount(bitCount))
        return false;
    if (StrideOf(width, bitCount) * uint64_t(height) > kMaxPixelBytes)
        return false;
    mInfo.size = BMPInfoHeader::kSize;
    mInfo.width = width;
    mInfo.height = height;
    mInfo.planes = 1;
    mInfo.bitCount = static_cast<uint16_t>(bitCount);
    mInfo.compression = kCompressionNone;
    mInfo.sizeImage = 0;
    mInfo.clrUsed = entries;
    mInfo.clrImportant = entries;
    mEntries = static_cast<int32_t>(entries);
    mColorTable.assign(size_t(entries) * 4, 0);
    mHasHeader = true;
    ComputeStride();
    return true;
}

bool CGLBitmap::CreateHeader(int32_t width, int32_t height, int32_t bitCount)
{
    return MakeHeader(width, height, bitCount, bitCount == 8 ? 256 : 0);
}

bool CGLBitmap::Create(int32_t width, int32_t height, int32_t bitCount)
{
    if (!CreateHeader(width, height, bitCount))
        return false;
    mPixels.assign(mImageSize, 0);
    return true;
}

uint8_t* CGLBitmap::CreateDIBSection(const CBaseWnd* /*window*/)
{
    if (!mHasHeader || !mPixels.empty())
        return nullptr;
    ComputeStride();
    mPixels.assign(mImageSize, 0);
    mWindowImage = true;
    return mPixels.data();
}

bool CGLBitmap::LoadResource(int32_t id)
{
    Release();
    const std::span<const uint8_t> bytes = gui::FindBitmapResource(id);
    if (bytes.empty())
        return false;
    size_t at = 0;
    ByteSource source{[&](uint8_t* out, size_t count) {
        if (count > bytes.size() - at)
            return false;
        std::memcpy(out, bytes.data() + at, count);
        at += count;
        return true;
    }};
    // The artwork carries its own file length, so an offset beyond it is caught like a file's.
    return Parse(source);
}

void CGLBitmap::Clear()
{
    std::fill(mPixels.begin(), mPixels.end(), uint8_t(0));
}

void CGLBitmap::GetSize(int32_t& width, int32_t& height) const
{
    width = mHasHeader ? mInfo.width : 0;
    height = mHasHeader ? mInfo.height : 0;
}

const uint8_t* CGLBitmap::PixelAddress(int32_t x, int32_t y) const
{
    if (mPixels.empty() || x < 0 || y < 0 || x >= mInfo.width || y >= mInfo.height)
        return nullptr;
    const size_t at =
        size_t(mInfo.height - 1 - y) * size_t(mStride) + size_t(x) * size_t(mBytesPerPixel);
    if (at + size_t(mBytesPerPixel) > mPixels.size())
        return nullptr;
    return mPixels.data() + at;
}

uint8_t* CGLBitmap::PixelAddress(int32_t x, int32_t y)
{
    return const_cast<uint8_t*>(std::as_const(*this).PixelAddress(x, y));
}

bool CGLBitmap::CreatePalette()
{
    return mEntries > 0;
}

void CGLBitmap::ComputeStride()
{
    if (!mHasHeader)
        return;
    mBytesPerPixel = mInfo.bitCount / 8;
    mStride = static_cast<int32_t>(StrideOf(mInfo.width, mInfo.bitCount));
    mImageSize = static_cast<uint32_t>(uint64_t(mStride) * uint64_t(mInfo.height));
}

bool CGLBitmap::ReadBMP(OSFile& file)
{
    ByteSource source{
        [&](uint8_t* out, size_t count) { return file.Read(out, count, 1) == count; }};
    return Parse(source);
}

bool CGLBitmap::Parse(ByteSource& source)
{
    Release();

    uint8_t fileBytes[BMPFileHeader::kSize];
    if (!source.read(fileBytes, sizeof fileBytes))
        return false;
    BMPFileHeader fileHeader;
    fileHeader.Load(fileBytes);
    if (fileHeader.type != kMagic)
        return false;
    // The info header and colour table fill the bytes up to the pixel data. An offset beyond
    // the file fails below when those bytes do not arrive.
    const uint32_t offset = fileHeader.offBits;
    if (offset < kFileHeaderSize + kMinInfoHeaderSize || offset - kFileHeaderSize > kMaxInfoBytes)
        return false;

    std::vector<uint8_t> infoBytes;
    if (!source.ReadInto(infoBytes, offset - kFileHeaderSize))
        return false;
    BMPInfoHeader info;
    info.Load(infoBytes);
    // The pixel-data offset must not point into the info header.
    if (info.size < kMinInfoHeaderSize || info.size > infoBytes.size())
        return false;
    // A negative height would mean rows stored top-down; only bottom-up pictures are read.
    if (info.width <= 0 || info.height <= 0 || info.width > kMaxDimension ||
        info.height > kMaxDimension)
        return false;
    if (!SupportedBitCount(info.bitCount))
        return false;
    if (info.compression == kCompressionBitFields && info.bitCount == 32) {
        // The three masks follow the 40-byte header (and sit at the same place in the longer
        // headers); only the plain byte order blue, green, red is addressed correctly, and it
        // is the same as no compression.
        uint32_t red = 0, green = 0, blue = 0;
        if (!platform::LoadLE(std::span<const uint8_t>(infoBytes), 40, red) ||
            !platform::LoadLE(std::span<const uint8_t>(infoBytes), 44, green) ||
            !platform::LoadLE(std::span<const uint8_t>(infoBytes), 48, blue))
            return false;
        if (red != 0x00ff0000u || green != 0x0000ff00u || blue != 0x000000ffu)
            return false;
    } else if (info.compression != kCompressionNone) {
        return false;
    }

    // Colour table: an 8-bit picture has up to 256 entries right after its header; true-colour
    // pixels do not use one, so none is kept for them (a count no bit count allows still
    // marks the header as not sane).
    uint32_t entries = 0;
    if (info.bitCount == 8) {
        if (info.clrUsed > 256)
            return false;
        entries = info.clrUsed != 0 ? info.clrUsed : 256;
        if (uint64_t(info.size) + uint64_t(entries) * 4 > infoBytes.size())
            return false;
    } else if (info.bitCount == 24 && info.clrUsed > (1u << 24)) {
        return false;
    }

    const uint64_t stride = StrideOf(info.width, info.bitCount);
    const uint64_t pixelBytes = stride * uint64_t(info.height);
    if (pixelBytes > kMaxPixelBytes)
        return false;
    std::vector<uint8_t> pixels;
    if (!source.ReadInto(pixels, pixelBytes))
        return false;

    if (!MakeHeader(info.width, info.height, info.bitCount, entries))
        return false;
    // Keep what the picture says of itself; the layout stays the plain 40-byte one.
    mInfo.sizeImage = info.sizeImage;
    mInfo.xPelsPerMeter = info.xPelsPerMeter;
    mInfo.yPelsPerMeter = info.yPelsPerMeter;
    mInfo.clrImportant = std::min(info.clrImportant, entries);
    if (entries != 0)
        std::memcpy(mColorTable.data(), infoBytes.data() + info.size, size_t(entries) * 4);
    mPixels = std::move(pixels);
    return true;
}

bool CGLBitmap::WriteBMP(OSFile& file) const
{
    if (!mHasHeader || mPixels.size() < mImageSize)
        return false;
    const uint32_t tableBytes = uint32_t(mEntries) * 4;
    BMPFileHeader fileHeader;
    fileHeader.type = kMagic;
    fileHeader.offBits = uint32_t(kFileHeaderSize + kMinInfoHeaderSize + tableBytes);
    uint8_t head[BMPFileHeader::kSize + BMPInfoHeader::kSize];
    fileHeader.Store(std::span<uint8_t>(head, BMPFileHeader::kSize));
    mInfo.Store(std::span<uint8_t>(head + BMPFileHeader::kSize, BMPInfoHeader::kSize));
    if (file.Write(head, sizeof head, 1) != sizeof head)
        return false;
    if (tableBytes != 0 && file.Write(mColorTable.data(), tableBytes, 1) != tableBytes)
        return false;
    return mImageSize == 0 || file.Write(mPixels.data(), mImageSize, 1) == mImageSize;
}

float CGLBitmap::GetBrightness(float u, float v) const
{
    if (mPixels.empty() || !std::isfinite(u) || !std::isfinite(v))
        return 0.0f;
    const double x = std::trunc(double(mInfo.width - 1) * u);
    const double y = std::trunc(double(mInfo.height - 1) * v);
    if (x < 0.0 || x >= mInfo.width || y < 0.0 || y >= mInfo.height)
        return 0.0f;
    // Row y is counted from the top; the file stores the bottom row first.
    const size_t row = static_cast<size_t>(mInfo.height - 1 - static_cast<int32_t>(y));
    const size_t at = row * static_cast<size_t>(mStride) +
                      static_cast<size_t>(x) * static_cast<size_t>(mBytesPerPixel);
    if (at + 3 > mPixels.size())
        return 0.0f;
    const int sum = mPixels[at] + mPixels[at + 1] + mPixels[at + 2];
    return static_cast<float>(sum) / 765.0f;
}
