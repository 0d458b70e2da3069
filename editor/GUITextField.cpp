// The trigger field.
#include "editor/GUITextField.h"

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

GUIRect GUITextField::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    const GUIRect body = GetRect();
    DrawObjectImageOrWhite(*this, 0);
    const GUIRect label = DrawLabel(body, 0, 10, ObjectName(*this), active != 0);
    char text[kControlTextSize];
    FormatObjectValue(*this, text);
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(0);
    renderer->DrawText(x + 3, y, text, -1, CUnifiedDC::kTextTransparent, 2);
    // The field and its label: a redraw of the label alone would leave the field's new picture
    // unshown in the window.
    GUIRect drawn;
    UnionGUIRect(body, label, drawn);
    return drawn;
}

void GUITextField::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    if (owner != nullptr)
        owner->SetTextValue(descriptor, "trigger");
    Invalidate();
}
