// The spin field.
#include "editor/GUISpinField.h"

#include <algorithm>
#include <cmath>

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

// Binding whose value text is also written at the field's left edge.
constexpr int32_t kEchoGroup = kParamGroupValueType;
constexpr int32_t kEchoIndex = 37;
// Shift divides the drag by this.
constexpr float kFineDivisor = 16.0f;

} // namespace

int32_t GUISpinField::Range() const
{
    // Example: a maximum of 0.5 truncates to 0 and becomes 1.
    return std::max(static_cast<int32_t>(descriptor.maximum), 1);
}

GUIRect GUISpinField::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || shown == 0 || !IsVisible())
        return GUIRect{};
    const GUIRect body = GetRect();
    range = Range();
    // Example: range 24 and value 0.5 give 12 units; units outside 0..range, or NaN, skip the
    // picture, label and text, leaving only the badge.
    const float u = std::floor(static_cast<float>(range) * ReadValue());
    GUIRect drawn = body;
    if (u >= 0.0f && u <= static_cast<float>(range)) {
        units = static_cast<int32_t>(u);
        DrawObjectImageOrBackground(*this, active != 0 ? 1 : 0);
        const char* name = ObjectName(*this);
        if (name[0] != 0) {
            const GUIRect label = DrawLabel(body, 1, height + 1, name, active != 0);
            UnionGUIRect(drawn, label, drawn);
        }
        char text[kControlTextSize];
        FormatObjectValue(*this, text);
        if (descriptor.group == kEchoGroup && descriptor.index == kEchoIndex)
            DrawText(body, 2, 2, text, 0xFFFFFF);
        renderer->GetFont().SelectFont(0);
        renderer->SetColor(0xFFFFFF);
        renderer->DrawTextClipped(x + width / 2, y + 2, text,
                                  CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2, width);
    }
    if (IsMidiAssignmentMode())
        DrawMidiBadge(GUIPoint{x + width - 9, y + height / 2 - 1});
    return drawn;
}

void GUISpinField::OnMouseDown(uint32_t flags, GUIPoint point)
{
    range = Range();
    startY = point.y;
    // Kept unfloored, so a drag continues from the exact value and not from a whole unit.
    startValue = ReadValue() * static_cast<float>(range);
    // The release closes the host's automation gesture (GUIContinous); the press opens it.
    BeginEdit();
    // Ctrl resets to the default right after the gesture opens, so the reset falls inside it.
    if ((flags & kMouseCtrl) != 0 && owner != nullptr)
        owner->SetFloatValue(descriptor, descriptor.defaultValue);
    Invalidate();
}

void GUISpinField::OnDrag(uint32_t flags, GUIPoint point)
{
    range = Range();
    // Measured from the press row, not the last drag, so pressing or releasing Shift mid-drag
    // rescales the whole distance: 32 rows up move 32 units, or 2 with Shift.
    float moved = static_cast<float>(startY - point.y);
    if ((flags & kMouseShift) != 0)
        moved /= kFineDivisor;
    // Example: range 24, startValue 12 and 8 rows up with Shift give 12.5, written as 12.5 / 24;
    // the clamp keeps the written value within 0..1.
    const float value = std::clamp(startValue + moved, 0.0f, static_cast<float>(range));
    if (owner != nullptr)
        owner->SetFloatValue(descriptor, (flags & kMouseCtrl) != 0
                                             ? descriptor.defaultValue
                                             : value / static_cast<float>(range));
    Invalidate();
}
