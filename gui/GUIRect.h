// Points and rectangles of the editor: window pixels, right and bottom exclusive.
#pragma once

#include <cstdint>

// A point in window pixels.
struct GUIPoint
{
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const GUIPoint&) const = default;
};

// left, top, right, bottom; the empty rectangle is (0, 0, 0, 0).
struct GUIRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool operator==(const GUIRect&) const = default;
};

// out = the common part of a and b; false (and out empty) when they have none. Rectangles that
// only touch at an edge have none.
bool IntersectGUIRect(const GUIRect& a, const GUIRect& b, GUIRect& out);

// out = the smallest rectangle holding a and b; true when it is not empty. An empty rectangle
// takes part like any other, so a union with (0, 0, 0, 0) reaches to (0, 0).
bool UnionGUIRect(const GUIRect& a, const GUIRect& b, GUIRect& out);
