// Draws the pictures of the user manual: the editor's three pages and an effect dialog, made
// by the view manager from the built layout with the headless renderer, written as EPS files
// for groff.
//   tool_make_manual_pictures LAYOUT_FILE OUT_FOLDER [--ppm]
// With --ppm each picture is also written as a binary .ppm (for the README's picture).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "common/gfx/GLBitmap.h"
#include "editor/EditorObjectClasses.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "platform/ReplacingFile.h"
#include "tables/ParameterTable.h"

namespace {

// Formats text (printf-style) onto the end of `out`.
__attribute__((format(printf, 2, 3))) void Append(std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        out.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

// The text written over the file at the path, whole or not at all; false (said on standard
// error) when it was not.
bool WriteWhole(const std::string& path, const std::string& text)
{
    std::string failure;
    if (platform::ReplaceFile(
            path,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
            &failure))
        return true;
    std::fprintf(stderr, "%s\n", failure.c_str());
    return false;
}

// An encapsulated PostScript picture of the surface: one RGB image, top row first.
bool WriteEps(const CGLBitmap& surface, const std::string& path)
{
    int32_t w = 0, h = 0;
    surface.GetSize(w, h);
    std::string out;
    Append(out, "%%!PS-Adobe-3.0 EPSF-3.0\n%%%%BoundingBox: 0 0 %d %d\n%%%%EndComments\n", w, h);
    Append(out, "gsave\n%d %d scale\n/row %d string def\n", w, h, w * 3);
    Append(out, "%d %d 8 [%d 0 0 %d 0 %d] {currentfile row readhexstring pop} false 3 colorimage\n",
           w, h, w, -h, h);
    static const char kHex[] = "0123456789abcdef";
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = surface.PixelAddress(x, y);
            for (int c : {2, 1, 0}) {
                out += kHex[p[c] >> 4];
                out += kHex[p[c] & 15];
            }
            if ((x + 1) % 32 == 0)
                out += '\n';
        }
        out += '\n';
    }
    Append(out, "grestore\nshowpage\n%%%%EOF\n");
    return WriteWhole(path, out);
}

// A binary portable pixmap of the surface.
bool WritePpm(const CGLBitmap& surface, const std::string& path)
{
    int32_t w = 0, h = 0;
    surface.GetSize(w, h);
    std::string out;
    Append(out, "P6\n%d %d\n255\n", w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = surface.PixelAddress(x, y);
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
        }
    return WriteWhole(path, out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "--ppm") == 0)) {
        std::fprintf(stderr, "usage: %s LAYOUT_FILE OUT_FOLDER [--ppm]\n", argv[0]);
        return 2;
    }
    const bool ppm = argc == 4;
    const std::string folder = argv[2];
    BuildParameterTable();
    RegisterEditorObjectClasses();
    CUnifiedDC renderer;
    renderer.CreateOffscreen(960, 650, 24);
    GUIHead head(&renderer, nullptr);
    head.LoadLayoutFrom(argv[1]);
    if (head.GetObjects().empty()) {
        std::fprintf(stderr, "make_manual_pictures: no layout in %s\n", argv[1]);
        return 1;
    }
    const struct
    {
        int32_t page;
        int32_t dialog;
        const char* name;
    } pictures[] = {
        {0, 0, "source.eps"}, {1, 0, "voice.eps"}, {2, 0, "output.eps"}, {2, 7, "dialogs.eps"}};
    for (const auto& p : pictures) {
        head.CloseDialog();
        head.SetPage(p.page);
        if (p.dialog != 0)
            head.OpenDialog(GUIPoint{100, 120}, p.dialog, 0);
        if (!WriteEps(*renderer.GetSurface(), folder + "/" + p.name)) {
            std::fprintf(stderr, "make_manual_pictures: cannot write %s\n", p.name);
            return 1;
        }
        if (ppm) {
            std::string name = p.name;
            name.replace(name.size() - 3, 3, "ppm");
            if (!WritePpm(*renderer.GetSurface(), folder + "/" + name)) {
                std::fprintf(stderr, "make_manual_pictures: cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
