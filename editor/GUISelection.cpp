// The selection.
#include "editor/GUISelection.h"

#include <algorithm>
#include <cmath>

#include "editor/ControlPaint.h"
#include "gui/GUIContinous.h"
#include "gui/GUIHead.h"

namespace {

// Windows virtual-key codes: 33 to 36 are Page Up, Page Down, End and Home, 38 is Up and 40 is
// Down.
bool IsStepKey(int32_t key)
{
    return (key >= 33 && key <= 36) || key == 38 || key == 40;
}

} // namespace

void GUISelection::Init()
{
    GUIObject::Init();
    // -1 never equals the units Draw records (they are never negative), so the first draw always
    // formats the text.
    textUnits = -1;
    valueText[0] = 0;
}

void GUISelection::Activate()
{
    active = 1;
    if (IsMidiAssignmentMode())
        GUIContinous::RefreshMidiBadge(*this);
}

void GUISelection::Deactivate()
{
    active = 0;
    if (IsMidiAssignmentMode())
        GUIContinous::CommitMidiBadge(*this);
}

float GUISelection::Maximum() const
{
    return std::max(descriptor.maximum, 1.0f);
}

void GUISelection::WriteUnits(int32_t value)
{
    units = value;
    // Example: maximum 7 and units 3 write 3/7, about 0.43.
    if (owner != nullptr)
        owner->SetFloatValue(descriptor, static_cast<float>(value) / Maximum());
}

GUIRect GUISelection::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    // Example: value 0.5 and maximum 7 give floor(3.5) = 3 units; NaN or a result above 1e6
    // records 0.
    const float u = std::floor(ReadObjectValue(*this) * Maximum());
    units = u >= 0.0f && u <= 1.0e6f ? static_cast<int32_t>(u) : 0;
    DrawObjectImageOrWhite(*this, active != 0 ? 1 : 0);
    if (IsMidiAssignmentMode())
        DrawMidiBadge(GUIPoint{x + width - 9, y + height / 2 - 1});
    // Part parameters change only with the value; other groups may change their texts at any
    // time and are read at every draw.
    if (units != textUnits || descriptor.group != kParamGroupPart) {
        FormatObjectValue(*this, valueText);
        textUnits = units;
    }
    // The text is clipped 6 pixels short of the right edge.
    DrawText(GUIRect{x, y, x + width - 6, y + height}, 2, 2, valueText, kTextColour);
    return GetRect();
}

void GUISelection::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    const float u = std::floor(Maximum() * ReadObjectValue(*this));
    // The clamp keeps the units within 0..maximum before writing, e.g. value 1.2 with maximum 7
    // gives floor(8.4) = 8, written as 7.
    WriteUnits(static_cast<int32_t>(std::clamp(u, 0.0f, Maximum())));
}

bool GUISelection::OnKeyDown(int32_t key, int32_t character, int32_t /*keyData*/)
{
    if (IsMidiAssignmentMode())
        return EditMidiBadge(key, character);
    // The step is asked for with every key, but only the six step keys write it; any other key
    // answers false.
    const int32_t next = owner != nullptr ? owner->StepItemValue(descriptor, units, key) : units;
    if (!IsStepKey(key))
        return false;
    WriteUnits(next);
    Invalidate();
    return true;
}

bool GUISelection::OnMenuCommand(int32_t /*menuId*/, int32_t value)
{
    WriteUnits(value);
    Invalidate();
    return true;
}

int32_t GUISelection::GetContextMenu(GUIPoint point)
{
    contextPoint = point;
    // The click is kept for GetContextMenuAnchor, so the second menu opens where the user clicked.
    return descriptor.secondMenuId;
}
