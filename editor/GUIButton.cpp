// The button.
#include "editor/GUIButton.h"

#include "editor/ControlPaint.h"
#include "gui/GUIContinous.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

// Clears the pressed flag after the base defaults.
void GUIButton::Init()
{
    GUIObject::Init();
    pressed = 0;
}

bool GUIButton::ShowsPressedState() const
{
    // True when the momentary or one-shot flag is set; plain switches show the parameter's value
    // instead.
    return (descriptor.flags & (kParamFlagMomentary | kParamFlagOneShot)) != 0;
}

GUIRect GUIButton::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    uint8_t on = 0;
    if (ShowsPressedState())
        on = pressed;
    else if (owner != nullptr)
        owner->GetBoolValue(descriptor, on);
    buttonState = on != 0 ? 1 : 0;

    const GUIRect body = GetRect();
    RestoreObjectBackground(*this, body);
    const bool swapped = (descriptor.flags & kParamFlagSwapImages) != 0;
    // The picture index is on XOR swapped. For example, a button that is on with swapped pictures
    // draws picture 0.
    DrawObjectImage(*this, (buttonState != 0) != swapped ? 1 : 0, body);

    renderer->GetFont().SelectFont(0);
    renderer->SetColor(0);
    renderer->DrawText(x + width / 2, y + 2, ObjectName(*this), -1,
                       CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    if (IsMidiAssignmentMode())
        DrawMidiBadge(GUIPoint{x + width - 9, y + height / 2 - 1});
    return body;
}

// A momentary button writes 1. Any other button toggles its drawn state and writes that state. A
// one-shot button was reset to 0 on release, so its press always writes 1.
void GUIButton::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    pressed = 1;
    if ((descriptor.flags & kParamFlagMomentary) != 0) {
        if (owner != nullptr)
            owner->SetIntValue(descriptor, 1);
    } else {
        buttonState = buttonState != 0 ? 0 : 1;
        if (owner != nullptr)
            owner->SetIntValue(descriptor, buttonState);
    }
    Invalidate();
}

// Releasing ends the pressed look. Only a momentary button writes the release, as 0.
void GUIButton::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    pressed = 0;
    // A command button shows its pressed state: released, it is off again, so the next press
    // writes 1 even when the button was not drawn in between.
    if ((descriptor.flags & kParamFlagOneShot) != 0)
        buttonState = 0;
    if ((descriptor.flags & kParamFlagMomentary) != 0 && owner != nullptr)
        owner->SetIntValue(descriptor, 0);
    Invalidate();
}

int32_t GUIButton::GetLeftClickMenu(GUIPoint /*point*/)
{
    // The parameter's menu id; 0 means no menu.
    return descriptor.menuId;
}
