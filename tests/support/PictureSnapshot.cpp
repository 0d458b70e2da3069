// Reading, writing and comparing pictures; the editor's snapshot through our host.
#include "support/PictureSnapshot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gui/BaseWnd.h"
#include "gui/WindowBackend.h"
#include "support/HostRun.h"
#include "support/XvfbServer.h"

namespace {

// Little-endian, as in the .bmp header: bytes 36 00 00 00 read as 54; callers keep at + 3 inside
// the data.
uint32_t Get32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// For example "golden/editor.bmp" gives "editor".
std::string Stem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

std::string OutputFolder()
{
    // Created on every call so a failure report can write into it at once; errors are ignored.
    const std::string folder = std::string(TESSARAN_BUILD_DIR) + "/test-output";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

} // namespace

const uint8_t* Picture::At(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    // Rows follow each other at three bytes per pixel: in a picture 10 wide, (2, 1) starts at byte
    // (1 * 10 + 2) * 3 = 36.
    return &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
}

uint8_t* Picture::At(int32_t x, int32_t y)
{
    // Delegates to the const overload so the bounds check lives in one place.
    return const_cast<uint8_t*>(static_cast<const Picture*>(this)->At(x, y));
}

Picture Picture::Crop(const GUIRect& r) const
{
    Picture out;
    GUIRect inside;
    // The rectangle is clipped to the picture; no overlap gives an empty picture.
    if (!IntersectGUIRect(r, GUIRect{0, 0, width, height}, inside))
        return out;
    out.width = inside.Width();
    out.height = inside.Height();
    out.bgr.resize(size_t(out.width) * size_t(out.height) * 3);
    for (int32_t y = 0; y < out.height; ++y) {
        // Each clipped row is contiguous in both pictures, so it is copied in one piece.
        const uint8_t* from = At(inside.left, inside.top + y);
        std::copy(from, from + size_t(out.width) * 3,
                  out.bgr.begin() + ptrdiff_t(y) * out.width * 3);
    }
    return out;
}

bool ReadBmpPicture(const std::string& path, Picture& picture, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header plus the 40-byte info header, whose fields are read
    // below at fixed offsets.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        error = path + " is not a .bmp";
        return false;
    }
    const uint32_t offset = Get32(d, 10);
    const int32_t width = int32_t(Get32(d, 18));
    const int32_t rawHeight = int32_t(Get32(d, 22));
    const int bits = d[28] | d[29] << 8;
    const uint32_t compression = Get32(d, 30);
    // A negative height marks rows stored top to bottom.
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    // Compression 3 passes only at 32 bits; its channel masks are not read, so the first three
    // bytes of each pixel are taken as blue, green, red.
    if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)) ||
        width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = path + ": only uncompressed 24- and 32-bit pictures are read";
        return false;
    }
    // Rows are padded to four bytes: 3 pixels at 24 bits take 9 bytes, stored in 12.
    const size_t stride = (size_t(width) * size_t(bits / 8) + 3) & ~size_t(3);
    // offset is compared first so that d.size() - offset cannot wrap around.
    if (offset > d.size() || d.size() - offset < stride * size_t(height)) {
        error = path + " is truncated";
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.bgr.assign(size_t(width) * size_t(height) * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up files store the last row first, so picture row y comes from file row height -
        // 1 - y; at 32 bits each pixel's fourth byte is skipped.
        const size_t row = offset + stride * size_t(topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.bgr[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
                    d[row + size_t(x) * size_t(bits / 8) + size_t(c)];
    }
    return true;
}

bool WriteBmpPicture(const std::string& path, const Picture& picture, std::string& error)
{
    // A buffer shorter than width x height x 3 is refused as well as an empty picture.
    if (picture.Empty() ||
        picture.bgr.size() < size_t(picture.width) * size_t(picture.height) * 3) {
        error = "no picture to write to " + path;
        return false;
    }
    // Same four-byte padding as ReadBmpPicture; the zeroed vector leaves the pad bytes zero.
    const uint32_t stride = (uint32_t(picture.width) * 3 + 3) & ~3u;
    std::vector<uint8_t> d(54 + size_t(stride) * size_t(picture.height), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            d[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    d[0] = 'B';
    d[1] = 'M';
    // File size, pixel offset 54, info header size 40, one plane, 24 bits and pixel data size;
    // compression stays zero. The positive height means bottom-up, so row y goes to file row
    // height - 1 - y.
    put32(2, uint32_t(d.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(picture.width));
    put32(22, uint32_t(picture.height));
    d[26] = 1;
    d[28] = 24;
    put32(34, uint32_t(d.size() - 54));
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* from = picture.At(0, y);
        std::copy(from, from + size_t(picture.width) * 3,
                  d.begin() + 54 + ptrdiff_t(picture.height - 1 - y) * ptrdiff_t(stride));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

::testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                         PictureTolerance tolerance)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure()
               << "the picture is " << actual.width << "x" << actual.height << ", expected "
               << expected.width << "x" << expected.height;
    // A pixel's difference is its largest channel difference; pixels above tolerance.channel are
    // counted.
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < actual.bgr.size(); i += 3) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(actual.bgr[i + c]) - int(expected.bgr[i + c])));
        largest = std::max(largest, worst);
        if (worst > tolerance.channel)
            ++differing;
    }
    // With fraction 0.01 a 100 x 100 picture passes with up to 100 differing pixels; two empty
    // pictures pass.
    const size_t pixels = actual.bgr.size() / 3;
    if (double(differing) <= tolerance.fraction * double(pixels))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " of " << pixels << " pixels differ by more than " << tolerance.channel
           << " (largest difference " << largest << ")";
}

::testing::AssertionResult MatchesGolden(const Picture& picture, const std::string& goldenPath,
                                         PictureTolerance tolerance)
{
    const std::string golden = std::string(TESSARAN_SOURCE_DIR) + "/" + goldenPath;
    std::string error;
    // A value beginning with '1' rewrites the golden from this picture and passes without
    // comparing.
    if (const char* write = std::getenv("TESSARAN_WRITE_GOLDEN");
        write != nullptr && *write == '1') {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path(), ignored);
        if (!WriteBmpPicture(golden, picture, error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }
    Picture expected;
    if (!ReadBmpPicture(golden, expected, error))
        return ::testing::AssertionFailure() << error << " (write it with TESSARAN_WRITE_GOLDEN=1)";
    ::testing::AssertionResult result = PicturesMatch(picture, expected, tolerance);
    if (result)
        return result;
    // On a mismatch the picture goes to the build's test-output folder under the golden's stem.
    const std::string actualPath = OutputFolder() + "/" + Stem(goldenPath) + ".actual.bmp";
    WriteBmpPicture(actualPath, picture, error);
    std::string message = result.message();
    message += "; the picture is in " + actualPath;
    // Only for equal sizes: pixels beyond tolerance turn pure red (BGR 0, 0, 255), the rest keep
    // the golden at a third of its brightness, so 200 becomes 66.
    if (picture.width == expected.width && picture.height == expected.height) {
        Picture difference = expected;
        for (size_t i = 0; i < difference.bgr.size(); i += 3) {
            int worst = 0;
            for (size_t c = 0; c < 3; ++c)
                worst =
                    std::max(worst, std::abs(int(picture.bgr[i + c]) - int(expected.bgr[i + c])));
            if (worst > tolerance.channel) {
                difference.bgr[i] = 0;
                difference.bgr[i + 1] = 0;
                difference.bgr[i + 2] = 255;
            } else {
                for (size_t c = 0; c < 3; ++c)
                    difference.bgr[i + c] = uint8_t(difference.bgr[i + c] / 3);
            }
        }
        const std::string differencePath =
            OutputFolder() + "/" + Stem(goldenPath) + ".difference.bmp";
        if (WriteBmpPicture(differencePath, difference, error))
            message += ", the difference in " + differencePath;
    }
    return ::testing::AssertionFailure() << message << " (golden " << goldenPath << ")";
}

bool SnapshotEditorUnderX(const std::vector<std::string>& extraArgs, Picture& picture,
                          std::string& error, const std::string& dataHome)
{
    std::string why;
    // An empty display means there is no X server; why says what went wrong.
    const std::string display = XvfbServer::Display(&why);
    if (display.empty()) {
        error = "no Xvfb: " + why;
        return false;
    }
    // The scratch folder, snapshot included, is removed on return, after the picture has been
    // read.
    ScratchFolder scratch;
    const std::string snapshot = scratch.File("editor.bmp");
    std::vector<std::string> args = {TESSARAN_PLUGIN_PATH, "--editor", "--editor-snapshot",
                                     snapshot};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    auto environment = scratch.IsolatedEnvironment();
    environment.emplace_back("DISPLAY", display);
    // Added after the isolated XDG_DATA_HOME; SpawnCapturing keeps the later entry for a name, so
    // this one wins.
    if (!dataHome.empty())
        environment.emplace_back("XDG_DATA_HOME", dataHome);
    const HostRunResult run = RunVstHost(args, environment);
    // A nonzero exit fails with the host's standard error; -1 means the host was not started.
    if (run.exitCode != 0) {
        error = "vsthost exited with " + std::to_string(run.exitCode) + ": " + run.err;
        return false;
    }
    return ReadBmpPicture(snapshot, picture, error);
}

Picture CaptureWindow(const CBaseWnd& window)
{
    Picture picture;
    // A closed window gives an empty picture.
    if (!window.IsOpen())
        return picture;
    picture.width = window.GetWidth();
    picture.height = window.GetHeight();
    picture.bgr.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
    // Read one pixel at a time, straight into the picture's buffer through At.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            WindowBackend::ReadPixel(window.GetNative(), x, y, picture.At(x, y));
    return picture;
}
