// The knob strip: 128 frames of 32 x 32 side by side, an 8-bit grey image and its mask.
#pragma once

#include "Canvas.h"

namespace artwork {

struct KnobStrip
{
    Image image; // grey levels, tinted by the renderer
    Image mask;  // 255 leaves the page, 0 shows the image
};

namespace knob {

constexpr int kFrames = 128;
constexpr int kSize = 32;
constexpr double kPi = 3.14159265358979323846;
// The renderer draws the value dots on a circle of radius 14 around (16, 17) of the frame,
// each dot centred half a pixel further: the knob shares that centre.
constexpr double kCx = 16.5;
constexpr double kCy = 17.5;
// The sweep: angles run clockwise from straight down, minimum at 60 degrees, maximum at 300.
constexpr double kStart = kPi / 3.0;
constexpr double kEnd = 5.0 * kPi / 3.0;

// Angle of a point around the centre in the same convention, 0 .. 2 pi.
inline double AngleOf(double dx, double dy)
{
    double t = std::atan2(-dx, dy);
    return t < 0 ? t + 2.0 * kPi : t;
}

// Distance from a point to the arc of radius r from angle t0 to t1 (round ends).
inline double ArcDistance(double dx, double dy, double r, double t0, double t1)
{
    const double d = std::hypot(dx, dy);
    const double t = AngleOf(dx, dy);
    if (t >= t0 && t <= t1)
        return std::fabs(d - r);
    auto endDistance = [&](double te) {
        return std::hypot(dx - (-r * std::sin(te)), dy - r * std::cos(te));
    };
    return std::min(endDistance(t0), endDistance(t1));
}

struct Layer
{
    double grey;
    double alpha;
};

// Premultiplied "over".
inline void Over(double& p, double& a, Layer l)
{
    p = l.grey * l.alpha + p * (1.0 - l.alpha);
    a = l.alpha + a * (1.0 - l.alpha);
}

// One sample of frame at the value angle `value`: shadow, scale track, value arc, body with a
// lit rim and a darker face, and the pointer.
inline void Sample(double x, double y, double value, double& p, double& a)
{
    const double dx = x - kCx, dy = y - kCy;
    const double d = std::hypot(dx, dy);
    p = 0.0;
    a = 0.0;
    // Soft shadow under the body, a little below it.
    const double ds = std::hypot(dx, dy - 1.3);
    Over(p, a, {0.0, 0.5 * (1.0 - Smooth(8.8, 11.8, ds))});
    // The scale track and the value arc on it.
    constexpr double kArcRadius = 11.9, kArcHalf = 0.85;
    if (ArcDistance(dx, dy, kArcRadius, kStart, kEnd) <= kArcHalf)
        Over(p, a, {84.0, 1.0});
    if (ArcDistance(dx, dy, kArcRadius, kStart, value) <= kArcHalf)
        Over(p, a, {238.0, 1.0});
    // Body: a rim lit from above around a face that is lit from below, so the face reads as
    // slightly dished.
    constexpr double kBody = 9.4, kFace = 8.1;
    if (d <= kBody) {
        const double up = (kCy - y) / kBody; // 1 at the top, -1 at the bottom
        Over(p, a, {78.0 + 52.0 * up, 1.0});
    }
    if (d <= kFace) {
        const double up = (kCy - y) / kFace;
        Over(p, a, {58.0 - 14.0 * up, 1.0});
    }
    // Pointer from near the centre to the face's edge.
    const double ux = -std::sin(value), uy = std::cos(value);
    if (SegmentDistance(x, y, kCx + 2.4 * ux, kCy + 2.4 * uy, kCx + 7.5 * ux, kCy + 7.5 * uy) <=
        0.9)
        Over(p, a, {250.0, 1.0});
}

} // namespace knob

inline KnobStrip MakeKnobStrip()
{
    using namespace knob;
    KnobStrip strip{Image(kFrames * kSize, kSize, 8), Image(kFrames * kSize, kSize, 8)};
    constexpr int n = 8; // samples per pixel side
    for (int frame = 0; frame < kFrames; ++frame) {
        const double value = kStart + (kEnd - kStart) * frame / double(kFrames - 1);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                double sumP = 0, sumA = 0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        double p, a;
                        Sample(x + (i + 0.5) / n, y + (j + 0.5) / n, value, p, a);
                        sumP += p;
                        sumA += a;
                    }
                const double alpha = sumA / (n * n);
                const double grey = alpha > 0 ? (sumP / (n * n)) / alpha : 0.0;
                *strip.image.At(frame * kSize + x, y) = Image::ToByte(alpha > 0 ? grey : 0.0);
                *strip.mask.At(frame * kSize + x, y) = Image::ToByte(255.0 * (1.0 - alpha));
            }
    }
    return strip;
}

} // namespace artwork
