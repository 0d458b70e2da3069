// The contact sheet of the artwork: knob frames with their value dots, a font image, text in
// every font, a keyboard with pressed keys, the menu marks and the lamps, drawn the way the
// editor's renderer draws them, then doubled for viewing.
#pragma once

#include "Canvas.h"
#include "Keys.h"
#include "Knob.h"
#include "common/gfx/GLFont.h"

#include <map>
#include <string>

namespace artwork {

namespace sheet {

struct Colour
{
    int r, g, b;
};

inline void Fill(Image& canvas, int l, int t, int r, int b, Colour c)
{
    for (int y = std::max(t, 0); y < std::min(b, canvas.height); ++y)
        for (int x = std::max(l, 0); x < std::min(r, canvas.width); ++x)
            canvas.SetRgb(x, y, c.r, c.g, c.b);
}

// Copy of a 24-bit picture.
inline void Copy(Image& canvas, const Image& image, int x0, int y0)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x0 + x >= 0 && x0 + x < canvas.width && y0 + y >= 0 && y0 + y < canvas.height)
                std::copy_n(image.At(x, y), 3, canvas.At(x0 + x, y0 + y));
}

// Ink: the source is a mask, 0 paints the colour, 255 leaves the page (the renderer's mode 10).
inline void Ink(Image& canvas, const Image& image, int sx, int sy, int w, int h, int x0, int y0,
                Colour c)
{
    const int f[3] = {c.b, c.g, c.r};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sx + x < 0 || sx + x >= image.width || sy + y < 0 || sy + y >= image.height)
                continue;
            if (x0 + x < 0 || x0 + x >= canvas.width || y0 + y < 0 || y0 + y >= canvas.height)
                continue;
            const uint8_t* s = image.At(sx + x, sy + y);
            uint8_t* d = canvas.At(x0 + x, y0 + y);
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(((255 - s[k]) * f[k] + d[k] * s[k]) >> 8);
        }
}

// An 8-bit image tinted and made transparent by its mask (the renderer's knob blit).
inline void TintedMasked(Image& canvas, const Image& image, const Image& mask, int sx, int w, int h,
                         int x0, int y0, Colour tint)
{
    const int f[3] = {tint.b, tint.g, tint.r};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = *image.At(sx + x, y), m = *mask.At(sx + x, y);
            const int c = m + 1;
            uint8_t* d = canvas.At(x0 + x, y0 + y);
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(((((f[k] + 1) * g) >> 8) * (256 - c) + c * d[k]) >> 8);
        }
}

// The renderer's anti-aliased dot: a square of side 1.3332 centred on (x + 0.5, y + 0.5).
inline void Dot(Image& canvas, double x, double y, Colour c)
{
    const double cx = x + 0.5, cy = y + 0.5, half = 0.6666;
    for (int j = int(std::floor(cy - half)); j <= int(std::floor(cy + half)); ++j)
        for (int i = int(std::floor(cx - half)); i <= int(std::floor(cx + half)); ++i) {
            const double ox =
                std::max(0.0, std::min(i + 1.0, cx + half) - std::max(double(i), cx - half));
            const double oy =
                std::max(0.0, std::min(j + 1.0, cy + half) - std::max(double(j), cy - half));
            const double cover = ox * oy;
            if (i < 0 || j < 0 || i >= canvas.width || j >= canvas.height)
                continue;
            uint8_t* d = canvas.At(i, j);
            const int f[3] = {c.b, c.g, c.r};
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(int(f[k] * cover + d[k] * (1.0 - cover)));
        }
}

// Text as the renderer draws it transparently: pen in quarter pixels, the glyph copy of the
// pen's phase, cells (advance + 2) / 4 pixels wide.
inline void Text(Image& canvas, const Image& fontImage, int font, int x, int y,
                 const std::string& text, Colour c, int spacing = 2)
{
    CGLFont metrics;
    metrics.SelectFont(font);
    metrics.SetSpacing(spacing);
    const int h = metrics.GetHeight();
    int p = 4 * x;
    for (unsigned char ch : text) {
        const int a = metrics.GetAdvance(ch);
        Ink(canvas, fontImage, metrics.GetGlyphX(ch), h * (p % 4), (a + 2) >> 2, h, p / 4, y, c);
        p += a;
    }
}

// Upward text in font 2, as the renderer draws it.
inline void UpwardText(Image& canvas, const Image& fontImage, int x, int y, const std::string& text,
                       Colour c)
{
    CGLFont metrics;
    metrics.SelectFont(2);
    const int h = metrics.GetHeight();
    int p = 4 * y + 4;
    for (unsigned char ch : text) {
        const int a = metrics.GetAdvance(ch);
        p -= a;
        const int cell = (a + 2) >> 2;
        Ink(canvas, fontImage, h * (p % 4), fontImage.height - cell - metrics.GetGlyphX(ch), h,
            cell, x, p / 4, c);
    }
}

// Each pixel k x k times.
inline Image Scaled(const Image& image, int k)
{
    Image out(image.width * k, image.height * k, 24);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            std::copy_n(image.At(x / k, y / k), 3, out.At(x, y));
    return out;
}

} // namespace sheet

inline Image MakeSheet(const std::map<int, Image>& images)
{
    using namespace sheet;
    constexpr Colour kPanel{37, 41, 43}, kLabel{180, 180, 180}, kBright{240, 240, 240};
    Image canvas(980, 440, 24);
    Fill(canvas, 0, 0, canvas.width, canvas.height, kPanel);
    const Image& font0 = images.at(672);
    const Image& font1 = images.at(669);
    const Image& font2 = images.at(1842);
    const Image& font3 = images.at(1843);

    Text(canvas, font3, 3, 12, 8, "TESSARAN built-in artwork", kBright);

    // Knob frames with the value dots the knob control adds, 0 .. 127.
    const Image& knobImage = images.at(1543);
    const Image& knobMask = images.at(1542);
    for (int i = 0; i < 17; ++i) {
        const int frame = std::min(127, i * 8);
        const int x = 12 + i * 56, y = 36;
        TintedMasked(canvas, knobImage, knobMask, frame * 32, 32, 32, x, y, {255, 255, 255});
        for (double a = knob::kPi / 3; a <= 5 * knob::kPi / 3 + 0.01; a += knob::kPi / 6)
            Dot(canvas, x + 16 - 14 * std::sin(a), y + 17 + 14 * std::cos(a), {220, 220, 220});
        Text(canvas, font0, 0, x + 10, y + 36, std::to_string(frame), kLabel);
    }

    // Font 0's image as stored: four phase rows.
    Fill(canvas, 10, 94, 10 + font0.width + 4, 94 + font0.height + 4, {255, 255, 255});
    Copy(canvas, font0, 12, 96);

    // Text in each font.
    const std::string pangram = "The quick brown fox jumps over the lazy dog 0123456789 (+-*/) @ #";
    Text(canvas, font0, 0, 12, 150, "Font 0  " + pangram, kBright);
    Text(canvas, font1, 1, 12, 166, "Font 1  " + pangram, kBright);
    Text(canvas, font3, 3, 12, 182, "Font 3  " + pangram, kBright);
    Text(canvas, font3, 3, 12, 200,
         "Latin-1: \xc0\xc9\xce\xd5\xdc \xe0\xe9\xee\xf5\xfc \xdf \xa9 \xb0 \xb5 \x80 \x99",
         kBright);
    Text(canvas, font0, 0, 12, 222,
         "Cutoff  Resonance  Attack  Decay  Sustain  Release  LFO Rate  Glide", {120, 200, 255});
    UpwardText(canvas, font2, 950, 430, "Font 2: 20 Hz 1 kHz", kBright);

    // Two octaves of the keyboard as the keyboard control draws them: C, D (beside a pressed C),
    // F sharp and A pressed.
    const int kx = 12, ky = 250;
    auto down = [](int note) {
        return note == 0 || note == 2 || note == 6 || note == 9 || note == 16;
    };
    for (int o = 0; o < 2; ++o) {
        bool previousDown = false;
        for (int place = 0; place < 7; ++place) {
            const int note = keys::kWhiteNotes[place] + 12 * o;
            const int state = !down(note) ? 0 : (previousDown ? 2 : 1);
            Copy(canvas, images.at(keys::kWhiteIds[place][state]),
                 kx + 77 * o + keys::kEdges[note % 12], ky);
            previousDown = down(note);
        }
    }
    for (int o = 0; o < 2; ++o)
        for (int black : keys::kBlackNotes)
            Copy(canvas, images.at(down(black + 12 * o) ? keys::kBlackDownId : keys::kBlackUpId),
                 kx + 77 * o + keys::kEdges[black], ky);

    // The keyboard again at three times its size, so the shading shows.
    Image keyboard(154, 59, 24);
    for (int y = 0; y < 59; ++y)
        for (int x = 0; x < 154; ++x)
            std::copy_n(canvas.At(kx + x, ky + y), 3, keyboard.At(x, y));
    Copy(canvas, Scaled(keyboard, 3), 190, 250);

    // A menu's marks: the arrow and the check mark inked in black on the menu colour and in
    // white on the highlight.
    Fill(canvas, 680, 250, 780, 290, {218, 242, 255});
    Fill(canvas, 680, 270, 780, 290, {50, 50, 70});
    Ink(canvas, images.at(1868), 0, 0, 10, 10, 684, 255, {0, 0, 0});
    Ink(canvas, images.at(1846), 0, 0, 10, 10, 766, 255, {0, 0, 0});
    Ink(canvas, images.at(1868), 0, 0, 10, 10, 684, 275, {255, 255, 255});
    Ink(canvas, images.at(1846), 0, 0, 10, 10, 766, 275, {255, 255, 255});
    Text(canvas, font0, 0, 696, 255, "Checked", {0, 0, 0});
    Text(canvas, font0, 0, 696, 275, "Submenu", {255, 255, 255});

    // The four lamps.
    for (int i = 0; i < 4; ++i)
        Copy(canvas, images.at(1823 + i), 680 + 22 * i, 300);
    return Scaled(canvas, 2);
}

} // namespace artwork
