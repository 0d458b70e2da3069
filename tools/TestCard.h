// The renderer's test card: one 960 x 650 picture that draws every primitive, blit mode, text
// flag and colour scheme of the software renderer, shown through a window. Used by the tool that
// writes the committed card, by the test that compares with it and by the paint benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "gui/BaseWnd.h"
#include "common/gfx/GLBitmap.h"
#include "gui/UnifiedDC.h"
#include "gui/WindowBackend.h"
#include "common/gfx/BmpHeaders.h"
#include "common/sys/OSFile.h"
#include "platform/ReplacingFile.h"

namespace testcard {

constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 650;

// The pictures the card draws from, made once.
struct Pictures
{
    CGLBitmap page;     // 24-bit page background, the window's size
    CGLBitmap pattern;  // 24-bit source of the blit tiles
    CGLBitmap under;    // 24-bit content under the blit tiles
    CGLBitmap greyRamp; // 8-bit ramp for the grey mode
    CGLBitmap disc;     // 8-bit shaded disc for the tinted masked image
    CGLBitmap discMask; // its 8-bit mask: 0 inside, 255 outside, soft edge
    CGLBitmap backdrop; // 24-bit dialog backdrop
    CGLBitmap old;      // 24-bit "previous frame" for the cross-fade

    Pictures()
    {
        page.Create(kWidth, kHeight, 24);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = page.PixelAddress(x, y);
                const bool grid = x % 40 == 0 || y % 40 == 0;
                p[0] = uint8_t(grid ? 90 : 40 + y * 40 / kHeight);
                p[1] = uint8_t(grid ? 80 : 30 + x * 20 / kWidth);
                p[2] = uint8_t(grid ? 70 : 28);
            }
        pattern.Create(110, 70, 24);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 110; ++x) {
                uint8_t* p = pattern.PixelAddress(x, y);
                p[0] = ((x / 10 + y / 10) & 1) ? 255 : 0;
                p[1] = uint8_t(x * 255 / 109);
                p[2] = uint8_t(255 - y * 255 / 69);
            }
        under.Create(110, 70, 24);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 110; ++x) {
                uint8_t* p = under.PixelAddress(x, y);
                p[0] = uint8_t(y * 255 / 69);
                p[1] = 96;
                p[2] = uint8_t(((x / 5) & 1) ? 200 : 60);
            }
        greyRamp.Create(110, 70, 8);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 110; ++x)
                *greyRamp.PixelAddress(x, y) = uint8_t(x * 255 / 109);
        disc.Create(70, 70, 8);
        discMask.Create(70, 70, 8);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 70; ++x) {
                const float dx = float(x) - 34.5f, dy = float(y) - 34.5f;
                const float r = std::sqrt(dx * dx + dy * dy);
                *disc.PixelAddress(x, y) = uint8_t(std::max(0.0f, 255.0f - r * 6.0f - dx * 2.0f));
                const float edge = std::min(std::max((r - 30.0f) / 4.0f, 0.0f), 1.0f);
                *discMask.PixelAddress(x, y) = uint8_t(edge * 255.0f);
            }
        backdrop.Create(110, 70, 24);
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 110; ++x) {
                uint8_t* p = backdrop.PixelAddress(x, y);
                p[0] = uint8_t(120 + (x + y) % 20 * 4);
                p[1] = 70;
                p[2] = 70;
            }
        old.Create(kWidth, kHeight, 24);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = old.PixelAddress(x, y);
                p[0] = 0;
                p[1] = uint8_t(((x / 6) & 1) ? 230 : 20);
                p[2] = 255;
            }
    }
};

inline void Label(CUnifiedDC& dc, int32_t x, int32_t y, const char* text, int32_t font = 0)
{
    dc.GetFont().SelectFont(font);
    dc.SetColor(0xF0F0F0);
    dc.SetShadowColor(0);
    dc.DrawText(x, y, text, -1, CUnifiedDC::kTextTransparent | CUnifiedDC::kTextShadowDown, 2);
    dc.GetFont().SelectFont(0);
}

// Draws the card into the renderer's drawing surface (everything but the colour schemes).
inline void DrawCard(CUnifiedDC& dc, Pictures& pics)
{
    const float pi = std::numbers::pi_v<float>;
    dc.SetClipRect(GUIRect{0, 0, 10000, 10000});
    dc.SetBackground(&pics.page);
    dc.DrawBackground();
    Label(dc, 10, 4, "TESSARAN renderer test card", 1);

    // Blit modes over the same content.
    const int32_t modes[8] = {0, 1, 2, 3, 10, 11, 20, 21};
    for (int32_t i = 0; i < 8; ++i) {
        const GUIRect tile{10 + i * 118, 26, 120 + i * 118, 96};
        dc.DrawBitmap(CUnifiedDC::kBlitCopy, tile, &pics.under, 0, 0);
        dc.SetColor(0x0080FF);
        dc.SetBackColor(0x402000);
        dc.DrawBitmap(modes[i], tile, &pics.pattern, 0, 0, 0.6f);
        char text[32];
        std::snprintf(text, sizeof text, "mode %d", modes[i]);
        Label(dc, tile.left + 2, tile.bottom + 2, text);
    }

    // Grey mode, tinted masked image, fills, dialog backdrops, clipped blit.
    const int32_t rowB = 116;
    dc.SetColor(0x40C0FF);
    dc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{10, rowB, 120, rowB + 70}, &pics.greyRamp, 0, 0);
    Label(dc, 12, rowB + 72, "grey");
    dc.SetColor(0xFFA040);
    dc.DrawTintedMasked(GUIRect{140, rowB, 210, rowB + 70}, &pics.disc, &pics.discMask, 0, 0);
    Label(dc, 142, rowB + 72, "tinted mask");
    const float opacities[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    dc.SetColor(0x30FF30);
    for (int32_t i = 0; i < 4; ++i)
        dc.FillRect(GUIRect{230 + i * 30, rowB, 256 + i * 30, rowB + 70}, opacities[i]);
    Label(dc, 232, rowB + 72, "fill");
    dc.SetDialogBackdrop(nullptr, 0, 0);
    dc.RestoreDialogRect(GUIRect{360, rowB, 430, rowB + 70});
    Label(dc, 362, rowB + 72, "no backdrop");
    dc.SetDialogBackdrop(&pics.backdrop, 440, rowB);
    dc.RestoreDialogRect(GUIRect{450, rowB + 10, 530, rowB + 70});
    Label(dc, 452, rowB + 72, "backdrop");
    dc.SetDialogBackdrop(nullptr, 0, 0);
    dc.SetClipRect(GUIRect{570, rowB + 10, 640, rowB + 60});
    dc.DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{550, rowB, 660, rowB + 70}, &pics.pattern, 0, 0);
    dc.SetClipRect(GUIRect{0, 0, 10000, 10000});
    Label(dc, 552, rowB + 72, "clipped blit");
    Label(dc, 682, rowB + 72, "cross-fade"); // the tile is painted by DrawAndPaint

    // Lines, wide lines, dots, arcs, pies and frames.
    const int32_t rowC = 290;
    dc.SetColor(0xFFFFFF);
    for (int32_t k = 0; k < 24; ++k) {
        const float t = float(k) * pi / 12.0f;
        dc.MoveTo(80.0f, float(rowC));
        dc.LineTo(80.0f - 70.0f * std::sin(t), float(rowC) + 70.0f * std::cos(t));
    }
    Label(dc, 50, rowC + 76, "lines");
    dc.SetColor(0x60E0FF);
    for (int32_t k = 0; k < 24; ++k) {
        const float t = float(k) * pi / 12.0f + 0.1f;
        dc.MoveTo(240.0f, float(rowC));
        dc.LineToWide(240.0f - 70.0f * std::sin(t), float(rowC) + 70.0f * std::cos(t));
    }
    Label(dc, 205, rowC + 76, "wide lines");
    dc.SetColor(0xFFFFFF);
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i)
            dc.PlotDot(330.0f + float(i) * 8.0f + float(j) * 0.25f,
                       float(rowC - 40) + float(j) * 8.0f + float(i) * 0.125f);
    Label(dc, 340, rowC + 76, "dots");
    dc.SetColor(0xFFC080);
    for (int32_t k = 0; k < 5; ++k)
        dc.DrawArc(0.0f, pi * float(k + 1) * 0.4f, pi / 24.0f, 500.0f, float(rowC),
                   20.0f + float(k) * 12.0f);
    Label(dc, 485, rowC + 76, "arcs");
    const uint32_t pieColours[4] = {0x3050FF, 0x30FFA0, 0xFF8030, 0xFFFFFF};
    for (int32_t k = 0; k < 4; ++k) {
        dc.SetColor(pieColours[k]);
        dc.DrawPie(float(k) * pi / 2.0f, float(k) * pi / 2.0f + pi * (0.3f + 0.35f * float(k)),
                   pi / 16.0f, 600.0f + float(k % 2) * 70.0f, float(rowC - 35 + (k / 2) * 70),
                   30.0f, 0.5f + 0.15f * float(k));
    }
    dc.SetColor(0x64C8FF);
    dc.DrawPie(0.0f, 2.0f * pi, pi / 16.0f, 760.0f, float(rowC - 50), 8.0f, 0.9f);
    Label(dc, 600, rowC + 76, "pies");
    for (int32_t k = 0; k < 6; ++k) {
        dc.SetColor(k % 2 ? 0x00FF00 : 0xFF00FF);
        dc.FrameRect(GUIRect{800 + k * 6, rowC - 60 + k * 6, 940 - k * 6, rowC + 60 - k * 6});
    }
    Label(dc, 840, rowC + 76, "frames");

    // Text: fonts, alignment, opaque and transparent, shadows, restored background, caret,
    // clipping, upward text.
    const int32_t rowD = 400;
    dc.SetColor(0xFFFFFF);
    dc.SetBackColor(0x803000);
    dc.SetShadowColor(0x000000);
    const char* sample = "Resynthesis 0123 @ABCDEFG";
    const int32_t flatFonts[3] = {0, 1, 3}; // font 2 is the upward font
    for (int32_t k = 0; k < 3; ++k) {
        dc.GetFont().SelectFont(flatFonts[k]);
        dc.DrawText(10, rowD + k * 22, sample, -1, CUnifiedDC::kTextTransparent, 2);
    }
    dc.GetFont().SelectFont(0);
    dc.DrawText(250, rowD, "opaque", -1, 0, 2);
    dc.DrawText(250, rowD + 18, "shadow down", -1,
                CUnifiedDC::kTextTransparent | CUnifiedDC::kTextShadowDown, 2);
    dc.SetShadowColor(0x0000C0);
    dc.DrawText(250, rowD + 36, "shadow up", -1,
                CUnifiedDC::kTextTransparent | CUnifiedDC::kTextShadowUp, 2);
    dc.SetShadowColor(0);
    const uint32_t textColour = dc.SetColor(0x2060A0);
    dc.FillRect(GUIRect{245, rowD + 52, 320, rowD + 68}, 1.0f);
    dc.SetColor(textColour);
    dc.DrawText(250, rowD + 54, "restored", -1,
                CUnifiedDC::kTextTransparent | CUnifiedDC::kTextRestoreBackground, 2);
    dc.FrameRect(GUIRect{399, rowD - 2, 401, rowD + 34});
    dc.DrawText(400, rowD, "centred", -1, CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent,
                2);
    dc.DrawText(400, rowD + 18, "right", -1, CUnifiedDC::kTextRight | CUnifiedDC::kTextTransparent,
                2);
    dc.DrawText(350, rowD + 36, "wide spacing", -1, CUnifiedDC::kTextTransparent, 7);
    dc.DrawText(350, rowD + 54, "tight spacing", -1, CUnifiedDC::kTextTransparent, 0);
    dc.DrawText(480, rowD, "caret", 0, CUnifiedDC::kTextTransparent, 2);
    dc.DrawText(480, rowD + 18, "caret", 2, CUnifiedDC::kTextTransparent, 2);
    dc.DrawText(480, rowD + 36, "caret", 5, CUnifiedDC::kTextTransparent, 2);
    dc.DrawText(480, rowD + 54, "", 0, CUnifiedDC::kTextTransparent, 2);
    dc.DrawTextClipped(550, rowD, "a long label cut to 40 pixels", CUnifiedDC::kTextTransparent, 2,
                       40);
    dc.DrawTextClipped(550, rowD + 18, "cut to 10", CUnifiedDC::kTextTransparent, 2, 10);
    dc.DrawTextClipped(550, rowD + 36, "not cut", CUnifiedDC::kTextTransparent, 2, 0);
    dc.DrawTextVertical(700, rowD + 100, "upward text", CUnifiedDC::kTextTransparent, 2, 0);
    dc.DrawTextVertical(720, rowD + 100, "upward opaque", 0, 2, 0);
    dc.DrawTextVertical(740, rowD + 100, "shadow",
                        CUnifiedDC::kTextTransparent | CUnifiedDC::kTextShadowDown, 2, 0);
    dc.DrawTextVertical(760, rowD + 100, "centred",
                        CUnifiedDC::kTextTransparent | CUnifiedDC::kTextCentre, 2, 0);
    dc.DrawTextVertical(780, rowD + 100, "clipped upward", CUnifiedDC::kTextTransparent, 2, 30);

    // The swatches the colour schemes are shown with: bands of red, green, blue, yellow, cyan,
    // magenta, white and grey.
    const uint32_t bands[8] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                               0xFFFF00, 0xFF00FF, 0xFFFFFF, 0x808080};
    for (int32_t s = 0; s < 17; ++s) {
        const int32_t left = 10 + s * 55;
        for (int32_t b = 0; b < 8; ++b) {
            dc.SetColor(bands[b]);
            dc.FillRect(GUIRect{left, 540 + b * 12, left + 50, 552 + b * 12}, 1.0f);
        }
        const int32_t scheme = s < 10 ? s : 90 + s;
        char text[8];
        std::snprintf(text, sizeof text, "%d", scheme);
        Label(dc, left + 2, 524, text);
    }
}

// Draws the card and shows it in the window: the whole card, then each scheme swatch through
// its colour scheme, and a cross-fade tile.
inline void DrawAndPaint(CUnifiedDC& dc, CBaseWnd& window, Pictures& pics)
{
    dc.SetColorScheme(0);
    DrawCard(dc, pics);
    dc.PaintAll(&window);
    for (int32_t s = 0; s < 17; ++s) {
        const int32_t scheme = s < 10 ? s : 90 + s;
        dc.SetColorScheme(scheme);
        dc.PaintRect(&window, GUIRect{10 + s * 55, 522, 60 + s * 55, 636}, 0.0f);
    }
    dc.SetColorScheme(0);
    // The cross-fade: the old frame in the display buffer, mixed in at 0.5.
    const GUIRect fade{680, 116, 790, 186};
    dc.DrawBitmap(CUnifiedDC::kBlitCopy, fade, &pics.old, fade.left, fade.top, 1.0f,
                  dc.GetDisplayBuffer());
    dc.PaintRect(&window, fade, 0.5f);
}

// What the window shows, as a 24-bit bitmap.
inline bool ReadScreen(const CBaseWnd& window, CGLBitmap& out)
{
    if (!out.Create(window.GetWidth(), window.GetHeight(), 24))
        return false;
    for (int32_t y = 0; y < window.GetHeight(); ++y)
        for (int32_t x = 0; x < window.GetWidth(); ++x)
            if (!WindowBackend::ReadPixel(window.GetNative(), x, y, out.PixelAddress(x, y)))
                return false;
    return true;
}

// The whole card on a fresh headless-sized window: renders and reads it back.
inline bool Render(CGLBitmap& out)
{
    CBaseWnd window;
    if (window.Open(0, 0, kWidth, kHeight, 0, nullptr) == nullptr)
        return false;
    Pictures pics;
    CUnifiedDC dc;
    dc.CreateWindowSurfaces(&window, 24);
    DrawAndPaint(dc, window, pics);
    return ReadScreen(window, out);
}

// Writes the bitmap as a .bmp, as the bitmap writer lays it out, with the file-size field filled
// in (the bitmap writer leaves it 0: Windows does not need it, some picture viewers do). The file
// replaces an older one only once it is written whole.
inline bool WriteBitmap(const std::string& path, const CGLBitmap& bitmap)
{
    const uint32_t tableBytes = uint32_t(bitmap.GetColorTableEntries()) * 4;
    const uint8_t* pixels = bitmap.GetPixels();
    if (!bitmap.HasHeader() || pixels == nullptr || bitmap.GetColorTable().size() < tableBytes)
        return false;
    BMPFileHeader fileHeader;
    fileHeader.type = BMPFileHeader::kMagic;
    fileHeader.offBits = uint32_t(BMPFileHeader::kSize + BMPInfoHeader::kSize + tableBytes);
    fileHeader.size = fileHeader.offBits + bitmap.GetImageSize();
    uint8_t head[BMPFileHeader::kSize + BMPInfoHeader::kSize];
    fileHeader.Store(std::span<uint8_t>(head, BMPFileHeader::kSize));
    bitmap.GetInfoHeader().Store(
        std::span<uint8_t>(head + BMPFileHeader::kSize, BMPInfoHeader::kSize));
    platform::CReplacingFile file;
    return file.Open(path) && file.Write(head, sizeof head) &&
           file.Write(bitmap.GetColorTable().data(), tableBytes) &&
           file.Write(pixels, bitmap.GetImageSize()) && file.Commit();
}

inline bool ReadBitmap(const std::string& path, CGLBitmap& bitmap)
{
    OSFile file;
    return file.Open(path, "rb") && bitmap.ReadBMP(file);
}

} // namespace testcard
