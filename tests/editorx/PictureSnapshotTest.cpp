// The picture-snapshot helper itself: .bmp round trips, the tolerance, golden files rewritten on
// request and the difference image written on a mismatch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "support/HostRun.h"
#include "support/PictureSnapshot.h"

namespace {

Picture Gradient(int32_t width, int32_t height)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.bgr.resize(size_t(width) * size_t(height) * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = uint8_t(x * 7);
            px[1] = uint8_t(y * 11);
            px[2] = uint8_t(x + y);
        }
    return p;
}

TEST(PictureSnapshot, BmpRoundTripAndCropKeepEveryPixel)
{
    // An odd width (row padding) survives writing and reading; a crop is the same pixels.
    ScratchFolder scratch;
    const Picture p = Gradient(13, 7);
    std::string error;
    ASSERT_TRUE(WriteBmpPicture(scratch.File("p.bmp"), p, error)) << error;
    Picture back;
    ASSERT_TRUE(ReadBmpPicture(scratch.File("p.bmp"), back, error)) << error;
    EXPECT_TRUE(PicturesMatch(back, p));
    const Picture crop = p.Crop(GUIRect{2, 3, 6, 100});
    ASSERT_EQ(crop.width, 4);
    ASSERT_EQ(crop.height, 4);
    EXPECT_EQ(crop.At(0, 0)[0], p.At(2, 3)[0]);
    EXPECT_EQ(crop.At(3, 3)[2], p.At(5, 6)[2]);
    EXPECT_FALSE(ReadBmpPicture(scratch.File("none.bmp"), back, error));
}

TEST(PictureSnapshot, ToleranceCountsPixelsBeyondTheChannelDifference)
{
    // Differences up to the channel tolerance are equal; beyond it, the share of pixels decides.
    const Picture a = Gradient(10, 10);
    Picture b = a;
    b.At(0, 0)[1] = uint8_t(b.At(0, 0)[1] + 3);
    EXPECT_FALSE(PicturesMatch(b, a));
    EXPECT_TRUE(PicturesMatch(b, a, {3, 0.0}));
    EXPECT_TRUE(PicturesMatch(b, a, {0, 0.01}));
    EXPECT_FALSE(PicturesMatch(b, a, {2, 0.005}));
    EXPECT_FALSE(PicturesMatch(a.Crop({0, 0, 5, 5}), a));
}

TEST(PictureSnapshot, GoldenIsRewrittenOnRequestAndAMismatchLeavesTheDifference)
{
    // With TESSARAN_WRITE_GOLDEN=1 the golden is written; without it a changed picture fails
    // and its difference image appears in the build folder.
    // A golden inside the build folder, named relative to the source tree as goldens are.
    const std::filesystem::path golden = std::filesystem::path(TESSARAN_BUILD_DIR) / "test-output" /
                                         ("golden-" + std::to_string(::getpid()) + ".bmp");
    std::filesystem::create_directories(golden.parent_path());
    const std::string relative =
        std::filesystem::relative(golden, std::filesystem::path(TESSARAN_SOURCE_DIR)).string();
    const Picture p = Gradient(8, 8);
    setenv("TESSARAN_WRITE_GOLDEN", "1", 1);
    EXPECT_TRUE(MatchesGolden(p, relative));
    unsetenv("TESSARAN_WRITE_GOLDEN");
    EXPECT_TRUE(MatchesGolden(p, relative));
    Picture changed = p;
    changed.At(4, 4)[2] = uint8_t(changed.At(4, 4)[2] ^ 0x80);
    const ::testing::AssertionResult result = MatchesGolden(changed, relative);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 of 64 pixels"), std::string::npos)
        << result.message();
    const std::string stem = std::filesystem::path(relative).stem().string();
    const std::filesystem::path difference =
        std::filesystem::path(TESSARAN_BUILD_DIR) / "test-output" / (stem + ".difference.bmp");
    Picture diff;
    std::string error;
    ASSERT_TRUE(ReadBmpPicture(difference.string(), diff, error)) << error;
    EXPECT_EQ(diff.At(4, 4)[2], 255);
    EXPECT_EQ(diff.At(4, 4)[0], 0);
    std::filesystem::remove(golden);
    std::filesystem::remove(difference);
    std::filesystem::remove(std::filesystem::path(TESSARAN_BUILD_DIR) / "test-output" /
                            (stem + ".actual.bmp"));
}

} // namespace
