// Intersection and union of editor rectangles.
#include "gui/GUIRect.h"

#include <algorithm>

bool IntersectGUIRect(const GUIRect& a, const GUIRect& b, GUIRect& out)
{
    // Largest left and top, smallest right and bottom: (0,0,10,10) with (10,0,20,10) gives
    // (10,0,10,10), which is empty because left >= right, so the answer is false.
    const GUIRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        out = GUIRect{};
        return false;
    }
    out = r;
    return true;
}

bool UnionGUIRect(const GUIRect& a, const GUIRect& b, GUIRect& out)
{
    // out is written even when the answer is false.
    out = GUIRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
    return !out.IsEmpty();
}
