// The category buttons.
#include "editor/GUICatButtons.h"

#include <cmath>

#include "editor/ControlPaint.h"
#include "engine/PIBase.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "tables/PresetCategories.h"

namespace {

// 249 is the 15-pixel title plus 18 buttons at a 13-pixel pitch: 15 + 234.
constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 249;
constexpr int32_t kLabelX = 10;
// Only the top 12 pixels of the 15-pixel title area are filled.
constexpr int32_t kTitleBar = 12;

} // namespace

void GUICatButtons::Init()
{
    GUIObject::Init();
    width = kWidth;
    height = kHeight;
    mask = 0;
}

// !(value >= 1) also catches NaN and negatives, so a value of 0.5 reads as 0. Values from 2^32 - 1
// up saturate, and any fraction is cut off by the cast.
uint32_t GUICatButtons::ReadMask()
{
    const float value = ReadObjectValue(*this);
    // The masks of stored programs are 24 bits wide; a float holds them exactly.
    if (!(value >= 1.0f))
        return 0;
    if (value >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

GUIRect GUICatButtons::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    mask = ReadMask();
    // Set buttons take one colour while the engine reports browse mode on and another in edit
    // mode.
    const uint32_t setColour =
        QueryEngine(kParamTypeSystem, kCommandBrowseSounds) > 0.0f ? kBrowseColour : kEditColour;
    const GUIRect whole = GetRect();
    RestoreObjectBackground(*this, whole);
    const int32_t vocabulary = Vocabulary();
    FillObjectRect(*this, GUIRect{x, y, x + width, y + kTitleBar}, kTitleColour);
    // Labels are cut at the column's right edge, so narrow columns never write into their
    // neighbours.
    DrawText(GUIRect{x + kLabelX, y, x + width - 1, y + kTitleBar}, 0, 2,
             GetCategoryTypeName(vocabulary), kTitleTextColour);
    // Bit i colours button i. Each button is 12 pixels tall at a 13-pixel pitch, leaving a 1-pixel
    // gap.
    for (int32_t i = 0; i < kButtons; ++i) {
        const bool set = ((mask >> i) & 1u) != 0;
        const int32_t top = y + kTitleHeight + kButtonPitch * i;
        FillObjectRect(*this, GUIRect{x, top, x + width, top + 12}, set ? setColour : kClearColour);
        DrawText(GUIRect{x + kLabelX, top, x + width - 1, top + 12}, 0, 2,
                 GetCategoryName(vocabulary, i), set ? 0x000000u : 0xFFFFFFu);
    }
    return whole;
}

void GUICatButtons::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    if (point.y - y >= kTitleHeight) {
        // For example, a press 40 pixels below the top gives (40 - 15) / 13 = 1, which is button
        // 1. A press in a gap counts for the button above it.
        const int32_t i = (point.y - y - kTitleHeight) / kButtonPitch;
        if (i >= 0 && i < kButtons && owner != nullptr) {
            // The mask is read again from the value before flipping, so the flip applies to the
            // current value rather than the value at the last draw.
            mask = ReadMask() ^ (1u << i);
            owner->SetFloatValue(descriptor, static_cast<float>(mask));
        }
    }
    Invalidate();
}

void GUICatButtons::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    Invalidate();
}
