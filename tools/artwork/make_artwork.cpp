// Makes the editor's built-in artwork (knob, menu marks, fonts, keyboard keys, lamps) and writes
// it as a C++ resource table (id -> .bmp bytes), optionally also as .bmp files and as one
// contact sheet. Glyphs come from the DejaVu fonts through FreeType. Every figure is fixed and
// nothing depends on time or machine, so two runs write the same bytes.
//
//   tool_make_artwork FONT_DIR OUT.cpp [--bmp DIR] [--sheet FILE.bmp]
#include "Canvas.h"
#include "Glyphs.h"
#include "Keys.h"
#include "Knob.h"
#include "Sheet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>

#include "platform/ReplacingFile.h"

namespace {

using artwork::Image;

// Two small 10 x 10 ink marks of the pop-up menus: black on white, white leaves the menu as it
// is (the renderer inks them in the label colour).
Image InkMark(const std::function<bool(double, double)>& inside)
{
    Image image(10, 10, 24);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const double ink = artwork::Coverage(x, y, inside, 16);
            const double v = 255.0 * (1.0 - ink);
            image.SetRgb(x, y, v, v, v);
        }
    return image;
}

Image SubmenuArrow()
{
    // A right-pointing triangle, its tip at the middle row.
    return InkMark([](double x, double y) {
        const double ax = 3.2, ay = 1.8, bx = 3.2, by = 8.2, cx = 7.4, cy = 5.0;
        auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
        };
        const double s1 = side(x, y, ax, ay, bx, by), s2 = side(x, y, bx, by, cx, cy),
                     s3 = side(x, y, cx, cy, ax, ay);
        return (s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0);
    });
}

Image CheckMark()
{
    return InkMark([](double x, double y) {
        const double half = 0.9;
        return artwork::SegmentDistance(x, y, 1.7, 5.3, 4.0, 7.7) <= half ||
               artwork::SegmentDistance(x, y, 4.0, 7.7, 8.5, 2.3) <= half;
    });
}

// Four 16 x 16 status lamps on the panel colour: off, green, amber, red.
Image Lamp(double r, double g, double b, bool lit)
{
    constexpr double kPanel[3] = {37, 41, 43}; // 0x2B2925 as red, green, blue
    Image image(16, 16, 24);
    const double cx = 8.0, cy = 8.0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double cr = kPanel[0], cg = kPanel[1], cb = kPanel[2];
            const int n = 8;
            double sr = 0, sg = 0, sb = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const double px = x + (i + 0.5) / n, py = y + (j + 0.5) / n;
                    const double d = std::hypot(px - cx, py - cy);
                    double pr = cr, pg = cg, pb = cb;
                    if (d <= 6.5) { // bezel
                        pr = pg = pb = 22.0;
                    }
                    if (d <= 5.2) { // lens: lit from inside, a highlight at the top left
                        const double glow = lit ? 1.0 - 0.35 * (d / 5.2) : 0.28;
                        pr = r * glow;
                        pg = g * glow;
                        pb = b * glow;
                        const double hl = std::hypot(px - (cx - 1.6), py - (cy - 1.8));
                        const double spot =
                            (1.0 - artwork::Smooth(0.0, 2.2, hl)) * (lit ? 0.55 : 0.25);
                        pr += (255 - pr) * spot;
                        pg += (255 - pg) * spot;
                        pb += (255 - pb) * spot;
                    }
                    sr += pr;
                    sg += pg;
                    sb += pb;
                }
            image.SetRgb(x, y, sr / (n * n), sg / (n * n), sb / (n * n));
        }
    return image;
}

// The bytes written over the file at the path, whole or not at all; false (said on standard
// error) when they were not.
bool WriteBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    std::string failure;
    if (platform::ReplaceFile(path, bytes, &failure))
        return true;
    std::fprintf(stderr, "make_artwork: %s\n", failure.c_str());
    return false;
}

// Formats text (printf-style) onto the end of `out`.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

// The resource table as C++: one string literal per picture (octal escapes, so no escape runs
// into the next character), and the two lookups of common/gfx/BitmapResources.h.
bool WriteSource(const std::string& path, const std::map<int, std::vector<uint8_t>>& resources)
{
    std::string f;
    Append(f, "// Generated by tool_make_artwork: the editor's built-in pictures as .bmp bytes. "
              "Do not edit.\n#include \"common/gfx/BitmapResources.h\"\n\n#include <iterator>\n\n"
              "namespace {\n\n");
    for (const auto& [id, bytes] : resources) {
        Append(f, "const char kPicture%d[] =", id);
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i % 40 == 0)
                Append(f, "\n    \"");
            Append(f, "\\%03o", bytes[i]);
            if (i % 40 == 39 || i + 1 == bytes.size())
                Append(f, "\"");
        }
        Append(f, ";\n\n");
    }
    Append(f, "struct Entry\n{\n    int32_t id;\n    const char* bytes;\n    size_t size;\n};\n\n"
              "const Entry kEntries[] = {\n");
    for (const auto& [id, bytes] : resources)
        Append(f, "    {%d, kPicture%d, %zu},\n", id, id, bytes.size());
    Append(f, "};\n\nconst int32_t kIds[] = {");
    bool first = true;
    for (const auto& entry : resources) {
        Append(f, "%s%d", first ? "" : ", ", entry.first);
        first = false;
    }
    Append(f, "};\n\n} // namespace\n\nnamespace gui {\n\n"
              "std::span<const uint8_t> FindBitmapResource(int32_t id)\n{\n"
              "    for (const Entry& entry : kEntries)\n"
              "        if (entry.id == id)\n"
              "            return {reinterpret_cast<const uint8_t*>(entry.bytes), entry.size};\n"
              "    return {};\n}\n\n"
              "std::span<const int32_t> BitmapResourceIds()\n{\n    return kIds;\n}\n\n"
              "} // namespace gui\n");
    return WriteBytes(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FONT_DIR OUT.cpp [--bmp DIR] [--sheet FILE.bmp]\n",
                     argv[0]);
        return 2;
    }
    const std::string fontDir = argv[1];
    const std::string sourcePath = argv[2];
    std::string bmpDir, sheetPath;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--bmp") == 0)
            bmpDir = argv[i + 1];
        else if (std::strcmp(argv[i], "--sheet") == 0)
            sheetPath = argv[i + 1];
    }

    artwork::GlyphRenderer glyphs;
    if (!glyphs.Open(fontDir)) {
        std::fprintf(stderr, "make_artwork: the DejaVu fonts are not in %s\n", fontDir.c_str());
        return 1;
    }

    std::map<int, Image> images;
    const artwork::KnobStrip knob = artwork::MakeKnobStrip();
    images[1543] = knob.image;
    images[1542] = knob.mask;
    images[1846] = SubmenuArrow();
    images[1868] = CheckMark();
    images[672] = glyphs.CellFont(0);
    images[669] = glyphs.CellFont(1);
    images[1842] = glyphs.UpwardFont();
    images[1843] = glyphs.ProportionalFont();
    for (const auto& [id, image] : artwork::MakeKeyImages())
        images[id] = image;
    images[1823] = Lamp(70, 74, 78, false);
    images[1824] = Lamp(90, 230, 120, true);
    images[1825] = Lamp(255, 186, 60, true);
    images[1826] = Lamp(255, 80, 70, true);

    std::map<int, std::vector<uint8_t>> resources;
    for (const auto& [id, image] : images)
        resources[id] = artwork::EncodeBmp(image);
    if (!WriteSource(sourcePath, resources)) {
        std::fprintf(stderr, "make_artwork: cannot write %s\n", sourcePath.c_str());
        return 1;
    }
    if (!bmpDir.empty())
        for (const auto& [id, bytes] : resources)
            if (!WriteBytes(bmpDir + "/" + std::to_string(id) + ".bmp", bytes))
                return 1;
    if (!sheetPath.empty() &&
        !WriteBytes(sheetPath, artwork::EncodeBmp(artwork::MakeSheet(images))))
        return 1;
    return 0;
}
