// The modulation and pitch wheels.
#include "editor/UIMWheel.h"

#include <algorithm>
#include <cmath>

#include "editor/ControlPaint.h"
#include "engine/ParamNames.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

void CUIMWheel::Init()
{
    GUIObject::Init();
    lastDrawn = -1;
}

int32_t CUIMWheel::PositionOf(float value)
{
    // The 0.01 keeps a value just below a whole step from dropping a position; 0.5 gives 64, and
    // 1.0 gives 128, which is limited to 127.
    const float v = std::floor(128.0f * value + 0.01f);
    // Negative values and NaN both fail this test and become 0.
    if (!(v >= 0.0f))
        return 0;
    return v >= 127.0f ? 127 : static_cast<int32_t>(v);
}

bool CUIMWheel::IsModWheel() const
{
    return descriptor.group == kParamGroupPart && descriptor.index == kParamModWheel;
}

bool CUIMWheel::IsPitchWheel() const
{
    return descriptor.group == kParamGroupPart && descriptor.index == kParamPitchbend;
}

GUIRect CUIMWheel::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    width = kWidth;
    height = kHeight;
    const int32_t position = PositionOf(ReadValue());
    const GUIRect r = GetRect();
    CGLBitmap* strip = ObjectImage(*this, 0);
    if (strip != nullptr)
        renderer->DrawBitmap(CUnifiedDC::kBlitCopy, r, strip, kWidth * (position / 2), 0, 1.0f);
    else
        RestoreObjectBackground(*this, r);
    // Records the position drawn for OnIdle to compare against.
    lastDrawn = position;
    return r;
}

void CUIMWheel::OnDrag(uint32_t flags, GUIPoint point)
{
    // The base drag updates the value first; the position sent on is then read back from it.
    GUIContinous::OnDrag(flags, point);
    if (IsModWheel() && owner != nullptr)
        owner->SetModWheelPosition(PositionOf(ReadValue()));
}

void CUIMWheel::OnMouseUp(uint32_t flags, GUIPoint point)
{
    if (IsPitchWheel()) {
        if (owner != nullptr)
            owner->SetFloatValue(descriptor, 0.5f);
        // The redraw shows the wheel back at its centre.
        Invalidate();
    }
    GUIContinous::OnMouseUp(flags, point);
}

void CUIMWheel::OnIdle(int32_t /*page*/)
{
    // The comparison is by position, so value changes smaller than one step cause no redraw.
    if (PositionOf(ReadValue()) != lastDrawn)
        Invalidate();
}
