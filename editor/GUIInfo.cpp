// The readout.
#include "editor/GUIInfo.h"

#include <cstring>

#include "editor/ControlPaint.h"
#include "gui/UnifiedDC.h"

namespace {

// Bindings that write in white: the right-aligned readout and a left-aligned one.
constexpr int32_t kRightAlignedGroup = kParamGroupSystem;
constexpr int32_t kRightAlignedIndex = 36;
constexpr int32_t kWhiteGroup = kParamGroupValueType;
constexpr int32_t kWhiteIndex = 34;

} // namespace

GUIRect GUIInfo::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    const GUIRect body = GetRect();
    DrawObjectImageOrBackground(*this, 0);
    char text[kControlTextSize];
    FormatObjectValue(*this, text);
    // Kept cut to its size: the idle tick compares as much.
    std::strncpy(mShownText, text, sizeof mShownText - 1);
    mShownText[sizeof mShownText - 1] = 0;
    if (descriptor.group == kRightAlignedGroup && descriptor.index == kRightAlignedIndex) {
        renderer->GetFont().SelectFont(0);
        renderer->SetColor(0xFFFFFF);
        renderer->DrawTextClipped(x + width - 2, y + 2, text,
                                  CUnifiedDC::kTextRight | CUnifiedDC::kTextTransparent, 2, width);
    } else if (descriptor.group == kWhiteGroup && descriptor.index == kWhiteIndex) {
        DrawText(body, 2, 2, text, 0xFFFFFF);
    } else {
        DrawText(body, 2, 2, text, kTextColour);
    }
    return body;
}

void GUIInfo::OnIdle(int32_t /*page*/)
{
    char text[kControlTextSize];
    FormatObjectValue(*this, text);
    // Compared as drawn: the text is kept cut to the size of mShownText.
    if (std::strncmp(text, mShownText, sizeof mShownText - 1) != 0)
        Invalidate();
}
