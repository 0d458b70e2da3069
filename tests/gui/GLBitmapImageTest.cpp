// Memory and window images, pixel addressing, and writing .bmp files that read back the same.
#include "common/gfx/GLBitmap.h"
#include "pen/BmpBytes.h"
#include "common/sys/OSFile.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadImageBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

bool Write(const CGLBitmap& bitmap, const std::string& path)
{
    OSFile file;
    return file.Open(path, "wb") && bitmap.WriteBMP(file);
}

bool Read(CGLBitmap& bitmap, const std::string& path)
{
    OSFile file;
    return file.Open(path, "rb") && bitmap.ReadBMP(file);
}

// Header, colour table and pixels equal.
void ExpectSamePicture(const CGLBitmap& a, const CGLBitmap& b)
{
    int32_t aw, ah, bw, bh;
    a.GetSize(aw, ah);
    b.GetSize(bw, bh);
    EXPECT_EQ(aw, bw);
    EXPECT_EQ(ah, bh);
    EXPECT_EQ(a.GetBitCount(), b.GetBitCount());
    EXPECT_EQ(a.GetStride(), b.GetStride());
    EXPECT_EQ(a.GetImageSize(), b.GetImageSize());
    EXPECT_EQ(0, std::memcmp(&a.GetInfoHeader(), &b.GetInfoHeader(), sizeof(BMPInfoHeader)));
    ASSERT_EQ(a.GetColorTable().size(), b.GetColorTable().size());
    EXPECT_TRUE(
        std::equal(a.GetColorTable().begin(), a.GetColorTable().end(), b.GetColorTable().begin()));
    ASSERT_NE(a.GetPixels(), nullptr);
    ASSERT_NE(b.GetPixels(), nullptr);
    EXPECT_EQ(0, std::memcmp(a.GetPixels(), b.GetPixels(), a.GetImageSize()));
}

} // namespace

// Proves memory images: header fields, strides padded to 32-bit words, zeroed pixels, and the
// refusal of sizes and bit counts the editor cannot address.
TEST(GLBitmap, MemoryImagesHaveTheirHeaderStrideAndZeroedPixels)
{
    struct Case
    {
        int32_t width, height, bits;
        int32_t stride, entries;
    };
    const Case cases[] = {
        {3, 2, 24, 12, 0}, {5, 4, 8, 8, 256}, {7, 1, 32, 28, 0}, {4096, 32, 8, 4096, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CGLBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(c.width, c.height, c.bits));
        int32_t w, h;
        bitmap.GetSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(bitmap.GetStride(), c.stride);
        EXPECT_EQ(bitmap.GetBytesPerPixel(), c.bits / 8);
        EXPECT_EQ(bitmap.GetImageSize(), uint32_t(c.stride * c.height));
        EXPECT_EQ(bitmap.GetColorTableEntries(), c.entries);
        EXPECT_EQ(bitmap.GetInfoHeader().size, 40u);
        EXPECT_EQ(bitmap.GetInfoHeader().planes, 1);
        EXPECT_EQ(bitmap.GetInfoHeader().clrUsed, uint32_t(c.entries));
        EXPECT_EQ(bitmap.GetColorTable().size(), size_t(c.entries) * 4);
        const uint8_t* p = bitmap.GetPixels();
        EXPECT_TRUE(std::all_of(p, p + bitmap.GetImageSize(), [](uint8_t v) { return v == 0; }));
        EXPECT_FALSE(bitmap.IsWindowImage());
    }
    const Case refused[] = {{0, 4, 24, 0, 0}, {4, -1, 24, 0, 0}, {16385, 4, 24, 0, 0},
                            {4, 4, 16, 0, 0}, {4, 4, 1, 0, 0},   {4, 4, 0, 0, 0}};
    for (const Case& c : refused) {
        CGLBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(2, 2, 24));
        EXPECT_FALSE(bitmap.Create(c.width, c.height, c.bits))
            << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_FALSE(bitmap.HasHeader());
        EXPECT_EQ(bitmap.GetPixels(), nullptr);
    }
}

// Proves the window image: only after a header, once, and as a plain bottom-up pixel buffer.
TEST(GLBitmap, WindowImageFollowsAHeaderOnce)
{
    CGLBitmap none;
    EXPECT_EQ(none.CreateDIBSection(nullptr), nullptr);

    CGLBitmap surface;
    ASSERT_TRUE(surface.CreateHeader(960, 650, 24));
    EXPECT_FALSE(surface.IsLoaded());
    EXPECT_EQ(surface.PixelAddress(0, 0), nullptr); // no pixels yet
    uint8_t* pixels = surface.CreateDIBSection(nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(surface.IsWindowImage());
    EXPECT_EQ(surface.GetStride(), 2880);
    EXPECT_EQ(surface.GetImageSize(), 2880u * 650u);
    EXPECT_EQ(surface.PixelAddress(0, 649), pixels);       // the bottom row comes first in memory
    EXPECT_EQ(surface.CreateDIBSection(nullptr), nullptr); // the pixels exist already
    surface.Release();
    EXPECT_FALSE(surface.HasHeader());
    EXPECT_FALSE(surface.IsWindowImage());
}

// Proves pixel addressing from the top-left corner, and that no address is given for a pixel
// that is not wholly inside the image.
TEST(GLBitmap, PixelAddressCountsRowsFromTheTopAndStaysInside)
{
    CGLBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(3, 4, 24));
    uint8_t* base = bitmap.GetPixels();
    EXPECT_EQ(bitmap.PixelAddress(0, 0), base + 3 * 12); // top row is the last in memory
    EXPECT_EQ(bitmap.PixelAddress(2, 0), base + 3 * 12 + 6);
    EXPECT_EQ(bitmap.PixelAddress(1, 3), base + 3);
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0},      {0, 4},
                                           {3, 3},  {-1, 4}, {1 << 30, 0}};
    for (const auto& [x, y] : outside)
        EXPECT_EQ(bitmap.PixelAddress(x, y), nullptr) << x << "," << y;

    bitmap.PixelAddress(1, 1)[2] = 200;
    bitmap.Clear();
    EXPECT_EQ(bitmap.PixelAddress(1, 1)[2], 0);

    CGLBitmap grey;
    ASSERT_TRUE(grey.Create(5, 2, 8));
    EXPECT_EQ(grey.PixelAddress(4, 0), grey.GetPixels() + 8 + 4);
    EXPECT_EQ(grey.PixelAddress(5, 0), nullptr);
}

// Proves WriteBMP -> ReadBMP returns the same picture for 24- and 8-bit images, colour table
// included, and that a 124-byte header is read as a 40-byte one that writes and reads again.
TEST(GLBitmap, WrittenFilesReadBackTheSamePicture)
{
    TempDataFolder folder;
    CGLBitmap colour;
    ASSERT_TRUE(colour.Create(5, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = colour.PixelAddress(x, y);
            p[0] = uint8_t(x * 40);
            p[1] = uint8_t(y * 90);
            p[2] = uint8_t(x * y + 7);
        }
    CGLBitmap grey;
    ASSERT_TRUE(grey.Create(6, 5, 8));
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k)
            grey.GetColorTable()[size_t(i) * 4 + k] = uint8_t(i);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            *grey.PixelAddress(x, y) = uint8_t(x * 40 + y);

    for (const CGLBitmap* original : {&colour, &grey}) {
        SCOPED_TRACE(original->GetBitCount());
        const std::string path = folder.Root() + "/round.bmp";
        ASSERT_TRUE(Write(*original, path));
        const std::vector<uint8_t> bytes = ReadImageBytes(path);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        const uint32_t offset =
            bytes[10] | bytes[11] << 8 | bytes[12] << 16 | uint32_t(bytes[13]) << 24;
        EXPECT_EQ(offset, 54u + 4u * uint32_t(original->GetColorTableEntries()));
        EXPECT_EQ(bytes.size(), offset + original->GetImageSize());
        CGLBitmap back;
        ASSERT_TRUE(Read(back, path));
        ExpectSamePicture(*original, back);
    }

    // A longer header (with plain bit fields on 32 bits) is kept as a 40-byte uncompressed one.
    std::vector<uint8_t> v5 = MakeBmp(
        2, 2, 32,
        [](int x, int y) {
            return Rgb{uint8_t(x), uint8_t(y), 9};
        },
        124, 0, 3);
    Patch(v5, 14 + 40, 0x00ff0000);
    Patch(v5, 14 + 44, 0x0000ff00);
    Patch(v5, 14 + 48, 0x000000ff);
    WriteFile(folder.Root() + "/v5.bmp", v5);
    CGLBitmap imported;
    ASSERT_TRUE(Read(imported, folder.Root() + "/v5.bmp"));
    EXPECT_EQ(imported.GetInfoHeader().size, 40u);
    EXPECT_EQ(imported.GetInfoHeader().compression, 0u);
    ASSERT_TRUE(Write(imported, folder.Root() + "/again.bmp"));
    CGLBitmap again;
    ASSERT_TRUE(Read(again, folder.Root() + "/again.bmp"));
    ExpectSamePicture(imported, again);
    EXPECT_EQ(again.PixelAddress(1, 0)[2], 1); // red of pixel (1, 0)

    // An empty bitmap writes nothing.
    CGLBitmap empty;
    OSFile file;
    ASSERT_TRUE(file.Open(folder.Root() + "/empty.bmp", "wb"));
    EXPECT_FALSE(empty.WriteBMP(file));
}

// Proves 8-bit pictures with a short colour table read with the count they name, and that a
// count beyond 256 or a table that does not fit before the pixels is refused.
TEST(GLBitmap, EightBitColourTablesAreCheckedAgainstTheHeader)
{
    TempDataFolder folder;
    auto eightBit = [](uint32_t used, uint32_t gap) {
        std::vector<uint8_t> b = MakeBmp(
            4, 2, 24, [](int, int) { return Grey(0); }, 40, gap);
        // Re-shape as an 8-bit picture: 4 bytes per row, 2 rows.
        b.resize(14 + 40 + gap);
        Patch(b, 28, 8, 2);
        Patch(b, 46, used);
        for (int i = 0; i < 8; ++i)
            b.push_back(uint8_t(i));
        return b;
    };
    struct Case
    {
        const char* what;
        uint32_t used, gap;
        bool ok;
        int32_t entries;
    };
    const Case cases[] = {
        {"full table", 0, 1024, true, 256},
        {"16 colours", 16, 64, true, 16},
        {"table missing", 0, 0, false, 0},
        {"table shorter than named", 16, 60, false, 0},
        {"more colours than 8 bits allow", 257, 1028, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(folder.Root() + "/g.bmp", eightBit(c.used, c.gap));
        CGLBitmap bitmap;
        EXPECT_EQ(Read(bitmap, folder.Root() + "/g.bmp"), c.ok);
        EXPECT_EQ(bitmap.GetColorTableEntries(), c.entries);
        if (c.ok) {
            EXPECT_EQ(*bitmap.PixelAddress(3, 0), 7);
        }
    }
}

// Proves a picture equals another only when its header, colour table and every pixel byte do:
// one byte, one dimension or one colour-table entry apart is another picture.
TEST(GLBitmap, SameImageComparesHeaderColourTableAndEveryPixel)
{
    const auto make = [](int32_t width, int32_t height, int32_t bits) {
        auto bitmap = std::make_unique<CGLBitmap>();
        bitmap->Create(width, height, bits);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                *bitmap->PixelAddress(x, y) = static_cast<uint8_t>(x + 7 * y);
        return bitmap;
    };
    struct Case
    {
        const char* what;
        std::function<void(CGLBitmap&)> change; // applied to a copy of a 5 x 3 24-bit picture
        bool same;
    };
    const Case cases[] = {
        {"unchanged", [](CGLBitmap&) {}, true},
        {"last pixel byte", [](CGLBitmap& b) { b.PixelAddress(4, 2)[2] ^= 1; }, false},
        {"first pixel byte", [](CGLBitmap& b) { *b.PixelAddress(0, 2) ^= 0x80; }, false},
        {"emptied", [](CGLBitmap& b) { b.Release(); }, false},
        {"one column more", [&](CGLBitmap& b) { b.Swap(*make(6, 3, 24)); }, false},
        {"rows and columns swapped", [&](CGLBitmap& b) { b.Swap(*make(3, 5, 24)); }, false},
        {"32 bits", [&](CGLBitmap& b) { b.Swap(*make(5, 3, 32)); }, false},
    };
    const std::unique_ptr<CGLBitmap> original = make(5, 3, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CGLBitmap> copy = make(5, 3, 24);
        c.change(*copy);
        EXPECT_EQ(copy->IsSameImage(*original), c.same);
        EXPECT_EQ(original->IsSameImage(*copy), c.same);
    }
    EXPECT_TRUE(CGLBitmap().IsSameImage(CGLBitmap()));

    // Eight-bit pictures with the same pixels differ by their colour tables.
    const std::unique_ptr<CGLBitmap> grey = make(4, 2, 8);
    const std::unique_ptr<CGLBitmap> tinted = make(4, 2, 8);
    EXPECT_TRUE(grey->IsSameImage(*tinted));
    tinted->GetColorTable()[4 * 200 + 1] = 9;
    EXPECT_FALSE(grey->IsSameImage(*tinted));
}
