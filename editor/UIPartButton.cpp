// The part button.
#include "editor/UIPartButton.h"

#include <cmath>

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"

void CUIPartButton::Init()
{
    GUIObject::Init();
    lastState = 0;
}

int32_t CUIPartButton::ReadState()
{
    // A value of 3/128 reads as state 3.
    const float s = std::floor(128.0f * ReadObjectValue(*this));
    // Negative values and NaN become 0, and the upper limit keeps the cast within int32 range.
    if (!(s >= 0.0f))
        return 0;
    return s >= 65536.0f ? 65536 : static_cast<int32_t>(s);
}

// 0 becomes 1 and 1 becomes 0, 2 becomes 3 and 3 becomes 2; states above 3 follow the same bits,
// so 4 becomes 5 and 5 becomes 0.
int32_t CUIPartButton::NextState(int32_t state)
{
    return (state & 1) != 0 ? (state & 2) : (state | 1);
}

GUIRect CUIPartButton::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    const int32_t state = ReadState();
    const GUIRect r = GetRect();
    // States outside 0..3 draw no picture but still get the name.
    if (state >= 0 && state < kStates)
        DrawObjectImage(*this, state, r);
    const GUIRect text = DrawText(r, 3, 2, ObjectName(*this), kTextColour);
    // Records the state drawn for OnIdle to compare against.
    lastState = state;
    GUIRect drawn = r;
    if (!text.IsEmpty())
        UnionGUIRect(r, text, drawn);
    return drawn;
}

void CUIPartButton::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    const int32_t next = NextState(ReadState());
    if (owner != nullptr)
        owner->SetFloatValue(descriptor, static_cast<float>(next) / 128.0f);
    Invalidate();
}

void CUIPartButton::OnIdle(int32_t /*page*/)
{
    if (ReadState() != lastState)
        Invalidate();
}
