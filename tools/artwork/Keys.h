// The on-screen keyboard's key pictures: seven white keys of 10 x 59 in three states each and
// the black key of 6 x 36 up and down, 24 bits.
#pragma once

#include "Canvas.h"

#include <map>

namespace artwork {

namespace keys {

constexpr int kWhiteW = 10, kWhiteH = 59;
constexpr int kBlackW = 6, kBlackH = 36;
// Left edges within the 77-pixel octave, as the keyboard lays its keys out.
constexpr int kEdges[12] = {0, 7, 11, 20, 22, 33, 40, 44, 52, 55, 65, 66};
constexpr int kWhiteNotes[7] = {0, 2, 4, 5, 7, 9, 11}; // C D E F G A B
constexpr int kBlackNotes[5] = {1, 3, 6, 8, 10};
// Resource ids by white key (C..B) and state, and of the black key.
constexpr int kWhiteIds[7][3] = {{1077, 1085, 1092}, {1078, 1086, 1093}, {1079, 1087, 1094},
                                 {1080, 1088, 1095}, {1081, 1089, 1096}, {1083, 1084, 1091},
                                 {1082, 1090, 1097}};
constexpr int kBlackUpId = 1099, kBlackDownId = 1098;

struct Rgb
{
    double r, g, b;
};

inline Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Rgb Scale(Rgb a, double f)
{
    return {a.r * f, a.g * f, a.b * f};
}

// Distance from a point to a rectangle (0 inside).
inline double RectDistance(double x, double y, double l, double t, double r, double b)
{
    const double dx = std::max({l - x, 0.0, x - r});
    const double dy = std::max({t - y, 0.0, y - b});
    return std::hypot(dx, dy);
}

// An image of the size whose every pixel is the mean of the shade at four by four points spread
// evenly over it.
template <class Shade> Image Supersampled(int width, int height, Shade shade)
{
    Image image(width, height, 24);
    constexpr int n = 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb sum{0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const Rgb c = shade(x + (i + 0.5) / n, y + (j + 0.5) / n);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            image.SetRgb(x, y, sum.r / (n * n), sum.g / (n * n), sum.b / (n * n));
        }
    return image;
}

// A white key: ivory body brightening toward the front, the cabinet's shadow at the top, the
// soft shadows the neighbouring black keys cast, a narrow front lip, and a light left edge.
// Pressed keys sink (a deeper top shadow, a thinner lip) and take the accent colour; a pressed
// key whose lower neighbour is up (state 1) also lies in that neighbour's shadow.
inline Image WhiteKey(int place, int state)
{
    const int note = kWhiteNotes[place];
    const int left = kEdges[note];
    const bool down = state != 0;
    const Rgb top = down ? Rgb{196, 214, 236} : Rgb{232, 232, 228};
    const Rgb front = down ? Rgb{170, 198, 236} : Rgb{252, 252, 249};
    const double lip = down ? 2.0 : 4.0; // rows of the front edge
    return Supersampled(kWhiteW, kWhiteH, [&](double px, double py) {
        Rgb c = Mix(top, front, Smooth(0.0, kWhiteH - lip, py));
        // The cabinet's shadow over the top of the key.
        const double cabinet = down ? 6.0 : 3.0;
        c = Scale(c, 1.0 - 0.28 * (1.0 - Smooth(0.0, cabinet, py)));
        // Black keys' shadows, cast a little down and to the right.
        for (int black : kBlackNotes) {
            const double bl = kEdges[black] - left, br = bl + kBlackW;
            const double d = RectDistance(px, py, bl + 0.4, 0.0, br + 0.4, kBlackH + 1.2);
            c = Scale(c, 1.0 - 0.22 * (1.0 - Smooth(0.0, 2.2, d)));
        }
        // The front lip: a darker band with a highlight line above it.
        const double fromFront = kWhiteH - py;
        if (fromFront < lip)
            c = Scale(c, 0.86 - 0.06 * (1.0 - fromFront / lip));
        else if (fromFront < lip + 0.8)
            c = Mix(c, Rgb{255, 255, 255}, 0.5);
        // Edges: light on the left, shaded on the right.
        if (px < 0.9)
            c = Mix(c, Rgb{255, 255, 255}, down ? 0.2 : 0.45);
        if (px > kWhiteW - 0.9)
            c = Scale(c, 0.9);
        // A pressed key beside a raised lower neighbour lies in its shadow.
        if (state == 1)
            c = Scale(c, 1.0 - 0.2 * (1.0 - Smooth(0.0, 2.5, px)));
        // Rounded front corners (the page shows through as dark).
        const double cx = std::clamp(px, 1.5, kWhiteW - 1.5), cy = std::min(py, kWhiteH - 1.5);
        if (std::hypot(px - cx, py - cy) > 1.5)
            c = Rgb{24, 24, 26};
        return c;
    });
}

// The black key: a near-black top, a lighter sloped front face at its far end, light left and
// dark right bevels. Pressed, the face shortens and the key takes a dark accent.
inline Image BlackKey(bool down)
{
    const Rgb body = down ? Rgb{28, 44, 70} : Rgb{26, 26, 30};
    const Rgb face = down ? Rgb{60, 92, 140} : Rgb{84, 84, 92};
    const double faceRows = down ? 3.0 : 5.0;
    return Supersampled(kBlackW, kBlackH, [&](double px, double py) {
        Rgb c = Mix(Scale(body, 0.8), body, Smooth(0.0, 8.0, py));
        const double faceStart = kBlackH - faceRows;
        if (py > faceStart)
            c = Mix(face, Scale(face, 0.7), (py - faceStart) / faceRows);
        else
            c = Mix(c, Scale(face, 1.1), 0.35 * Smooth(faceStart - 10.0, faceStart, py));
        if (px < 1.0)
            c = Mix(c, Rgb{120, 120, 130}, 0.35);
        if (px > kBlackW - 1.0)
            c = Scale(c, 0.6);
        return c;
    });
}

} // namespace keys

inline std::map<int, Image> MakeKeyImages()
{
    std::map<int, Image> images;
    for (int place = 0; place < 7; ++place)
        for (int state = 0; state < 3; ++state)
            images[keys::kWhiteIds[place][state]] = keys::WhiteKey(place, state);
    images[keys::kBlackUpId] = keys::BlackKey(false);
    images[keys::kBlackDownId] = keys::BlackKey(true);
    return images;
}

} // namespace artwork
