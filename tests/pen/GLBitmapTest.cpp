// The .bmp reader: pixel layout (bottom-up rows, padding, 24 and 32 bits, longer headers), the
// brightness lookup, and the refusal of files whose header fields are not sane (clean under the
// sanitizers).
#include "BmpBytes.h"

#include "common/gfx/GLBitmap.h"
#include "common/sys/OSFile.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class BitmapFile : public ::testing::Test
{
protected:
    // Writes the bytes to a file and reads them with a fresh file object into `bitmap`.
    bool Read(CGLBitmap& bitmap, const std::vector<uint8_t>& bytes, const char* name = "t.bmp")
    {
        const std::string path = mFolder.Root() + "/" + name;
        WriteFile(path, bytes);
        OSFile file;
        EXPECT_TRUE(file.Open(path, "rb"));
        return bitmap.ReadBMP(file);
    }

    TempDataFolder mFolder;
};

// Every pixel a different grey, so any mix-up of rows, columns or padding shows.
Rgb Distinct(int x, int y)
{
    return {uint8_t(10 * x + 100 * y), uint8_t(x + 1), uint8_t(y)};
}
float Brightness(int x, int y)
{
    const Rgb c = Distinct(x, y);
    return float(c.r + c.g + c.b) / 765.0f;
}

} // namespace

TEST_F(BitmapFile, PixelsAreFoundFromTheTopLeftAcrossRowPadding)
{
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12, stored bottom row first.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        CGLBitmap bitmap;
        ASSERT_TRUE(Read(bitmap, MakeBmp(3, 2, bits, Distinct)));
        int32_t w = -1, h = -1;
        bitmap.GetSize(w, h);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(bitmap.GetStride(), 12); // 9 bytes padded to 12 at 24 bits, 12 at 32
        // u picks column trunc(2u), v row-from-top trunc(v).
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(0.0f, 0.0f), Brightness(0, 0));
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(0.5f, 0.0f), Brightness(1, 0));
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(1.0f, 0.0f), Brightness(2, 0));
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(0.0f, 1.0f), Brightness(0, 1));
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(0.99f, 0.99f), Brightness(1, 0));
        EXPECT_FLOAT_EQ(bitmap.GetBrightness(1.0f, 1.0f), Brightness(2, 1));
    }
}

TEST_F(BitmapFile, WhiteIsOneAndBlackIsZero)
{
    CGLBitmap bitmap;
    ASSERT_TRUE(Read(bitmap, MakeBmp(5, 7, 24, [](int x, int) { return Grey(x < 2 ? 255 : 0); })));
    EXPECT_EQ(bitmap.GetBrightness(0.0f, 0.5f), 1.0f);
    EXPECT_EQ(bitmap.GetBrightness(1.0f, 0.5f), 0.0f);
}

TEST_F(BitmapFile, LongerHeadersColourTablesAndPlainBitFieldsAreRead)
{
    // A 124-byte header with the three masks where a 32-bit bit-field file keeps them, and a
    // 40-byte header followed by 1024 bytes before the pixels.
    std::vector<uint8_t> v5 = MakeBmp(2, 2, 32, Distinct, 124, 0, 3);
    Patch(v5, 14 + 40, 0x00ff0000);
    Patch(v5, 14 + 44, 0x0000ff00);
    Patch(v5, 14 + 48, 0x000000ff);
    CGLBitmap a;
    ASSERT_TRUE(Read(a, v5));
    EXPECT_FLOAT_EQ(a.GetBrightness(1.0f, 1.0f), Brightness(1, 1));

    CGLBitmap b;
    ASSERT_TRUE(Read(b, MakeBmp(2, 2, 24, Distinct, 40, 1024)));
    EXPECT_FLOAT_EQ(b.GetBrightness(1.0f, 0.0f), Brightness(1, 0));

    // Bytes after the pixel rows are not part of the picture and do no harm.
    std::vector<uint8_t> tail = MakeBmp(2, 2, 24, Distinct);
    tail.insert(tail.end(), 100, 0xee);
    CGLBitmap c;
    ASSERT_TRUE(Read(c, tail));
    EXPECT_FLOAT_EQ(c.GetBrightness(0.0f, 1.0f), Brightness(0, 1));
}

TEST_F(BitmapFile, PositionsOutsideThePictureAndEmptyBitmapsGiveZero)
{
    CGLBitmap empty;
    int32_t w = -1, h = -1;
    empty.GetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(empty.GetBrightness(0.5f, 0.5f), 0.0f);

    CGLBitmap bitmap;
    ASSERT_TRUE(Read(bitmap, MakeBmp(3, 3, 24, [](int, int) { return Grey(255); })));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> outside[] = {{0.5f, -1.0f}, {0.5f, 1.6f}, {-1.0f, 0.5f},
                                               {1.6f, 0.5f},  {nan, 0.5f},  {0.5f, inf}};
    for (const auto& [u, v] : outside)
        EXPECT_EQ(bitmap.GetBrightness(u, v), 0.0f) << u << ", " << v;
    // Just above the top still truncates onto the top row.
    EXPECT_EQ(bitmap.GetBrightness(0.5f, -0.2f), 1.0f);
}

TEST_F(BitmapFile, MalformedFilesAreRefusedAndLeaveNothingBehind)
{
    const std::vector<uint8_t> good = MakeBmp(4, 3, 24, [](int, int) { return Grey(200); });
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"truncated file header", [](auto& b) { b.resize(10); }},
        {"truncated info header", [](auto& b) { b.resize(30); }},
        {"bad magic",
         [](auto& b) {
             b[0] = 'M';
             b[1] = 'B';
         }},
        {"zero width", [](auto& b) { Patch(b, 18, 0); }},
        {"negative width", [](auto& b) { Patch(b, 18, -4); }},
        {"zero height", [](auto& b) { Patch(b, 22, 0); }},
        {"negative height (top-down rows)", [](auto& b) { Patch(b, 22, -3); }},
        {"huge width", [](auto& b) { Patch(b, 18, 0x7fffffff); }},
        {"huge height", [](auto& b) { Patch(b, 22, 1 << 20); }},
        {"one above the largest width",
         [](auto& b) { Patch(b, 18, CGLBitmap::kMaxDimension + 1); }},
        {"negative huge size",
         [](auto& b) {
             Patch(b, 18, INT32_MIN);
             Patch(b, 22, INT32_MIN);
         }},
        {"pixel buffer beyond the limit",
         [](auto& b) {
             Patch(b, 18, CGLBitmap::kMaxDimension);
             Patch(b, 22, CGLBitmap::kMaxDimension);
             Patch(b, 28, 32, 2);
         }},
        {"size overflowing 32 bits",
         [](auto& b) {
             Patch(b, 18, 0x40000001);
             Patch(b, 22, 4);
         }},
        {"offset 0", [](auto& b) { Patch(b, 10, 0); }},
        {"offset inside the file header", [](auto& b) { Patch(b, 10, 10); }},
        {"offset inside the info header", [](auto& b) { Patch(b, 10, 14 + 20); }},
        {"info header longer than the offset allows", [](auto& b) { Patch(b, 14, 108); }},
        {"info header too short", [](auto& b) { Patch(b, 14, 12); }},
        {"offset far beyond the file", [](auto& b) { Patch(b, 10, 0x7ffffff0); }},
        {"offset past the end", [](auto& b) { Patch(b, 10, int64_t(b.size()) + 8); }},
        {"pixel data one byte short", [](auto& b) { b.pop_back(); }},
        {"pixel data missing", [](auto& b) { b.resize(54); }},
        {"1 bit", [](auto& b) { Patch(b, 28, 1, 2); }},
        {"8 bits without room for a colour table", [](auto& b) { Patch(b, 28, 8, 2); }},
        {"8 bits naming more colours than 256",
         [](auto& b) {
             Patch(b, 28, 8, 2);
             Patch(b, 46, 300);
         }},
        {"16 bits", [](auto& b) { Patch(b, 28, 16, 2); }},
        {"0 bits", [](auto& b) { Patch(b, 28, 0, 2); }},
        {"64 bits", [](auto& b) { Patch(b, 28, 64, 2); }},
        {"run-length compression", [](auto& b) { Patch(b, 30, 1); }},
        {"bit fields on 24 bits", [](auto& b) { Patch(b, 30, 3); }},
        {"JPEG inside", [](auto& b) { Patch(b, 30, 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        // The object held a picture before: a refused file leaves it empty.
        CGLBitmap bitmap;
        ASSERT_TRUE(Read(bitmap, good, "good.bmp"));
        EXPECT_FALSE(Read(bitmap, bytes));
        EXPECT_FALSE(bitmap.IsLoaded());
        int32_t w = -1, h = -1;
        bitmap.GetSize(w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(bitmap.GetBrightness(0.5f, 0.5f), 0.0f);
    }

    // 32-bit bit fields with any other channel order are refused too.
    std::vector<uint8_t> swapped = MakeBmp(2, 2, 32, Distinct, 40, 12, 3);
    Patch(swapped, 54, 0x000000ff);
    Patch(swapped, 58, 0x0000ff00);
    Patch(swapped, 62, 0x00ff0000);
    CGLBitmap bitmap;
    EXPECT_FALSE(Read(bitmap, swapped));
}

TEST_F(BitmapFile, AFileThatIsNotOpenReadsNothing)
{
    OSFile closed;
    CGLBitmap bitmap;
    EXPECT_FALSE(bitmap.ReadBMP(closed));
    EXPECT_FALSE(bitmap.IsLoaded());
}
