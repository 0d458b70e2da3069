// The vertical slider.
#include "editor/UISlider.h"

#include <algorithm>
#include <cmath>

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"

void CUISlider::Init()
{
    GUIObject::Init();
    pixelScale = 1.0f;
}

int32_t CUISlider::ReadUnits()
{
    const float v = QueryEngine(static_cast<uint32_t>(descriptor.group), descriptor.index);
    const float n = std::floor(v * static_cast<float>(kTravel) + 0.01f);
    // A value the engine cannot give (NaN, out of range) reads as far outside the travel.
    return n >= -1.0e6f && n <= 1.0e6f ? static_cast<int32_t>(n) : -1;
}

const char* CUISlider::GetEngineText()
{
    if (owner == nullptr)
        return "";
    return owner->GetEngineText(static_cast<uint32_t>(descriptor.group), descriptor.index);
}

GUIRect CUISlider::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    const GUIRect body = GetRect();
    const int32_t n = ReadUnits();
    if (n < 0 || n > kTravel)
        return body;
    units = n;
    DrawObjectImageOrBackground(*this, 0);
    const GUIRect label = DrawValueLabel(body, ObjectName(*this), GetEngineText(), active != 0);
    DrawObjectImage(*this, 1, GUIRect{x + 2, y + 129 - n, x + width, y + 151 - n});
    GUIRect drawn;
    UnionGUIRect(body, label, drawn);
    return drawn;
}

int32_t CUISlider::HandleRow(int32_t value) const
{
    return y + (height - kTravel) / 2 + kTravel - value;
}

int32_t CUISlider::PageStep(int32_t value, int32_t pointerY) const
{
    const auto page =
        static_cast<int32_t>(std::floor(descriptor.step * static_cast<float>(kTravel)));
    const int32_t row = HandleRow(value);
    if (pointerY > row + page)
        return value - page;
    if (pointerY < row - page)
        return value + page;
    return value;
}

void CUISlider::Write(int32_t value)
{
    units = std::clamp(value, 0, kTravel);
    SetParameter(static_cast<uint32_t>(descriptor.group), descriptor.index,
                 static_cast<float>(units) / static_cast<float>(kTravel));
}

void CUISlider::OnMouseDown(uint32_t flags, GUIPoint point)
{
    units = std::clamp(ReadUnits(), 0, kTravel);
    // A Ctrl press keeps the value; should Ctrl be let go during the drag, the drag grabs from
    // the press, so the value stays within the travel.
    startY = point.y;
    startUnits = units;
    if ((flags & kMouseCtrl) != 0) {
        pageMode = 0;
    } else if (std::abs(point.y - HandleRow(units)) < kGrabDistance) {
        pageMode = 0;
    } else {
        pageMode = 1;
    }
    // The release closes the host's automation gesture (GUIContinous), so the press opens it:
    // a host never sees an end without its begin, and the first page step lies inside it.
    BeginEdit();
    if (pageMode != 0)
        Write(PageStep(units, point.y));
    Invalidate();
}

void CUISlider::OnDrag(uint32_t flags, GUIPoint point)
{
    if ((flags & kMouseCtrl) == 0) {
        if (pageMode != 0) {
            units = std::clamp(ReadUnits(), 0, kTravel);
            Write(PageStep(units, point.y));
        } else {
            Write(startUnits + (startY - point.y));
        }
    }
    Invalidate();
}
