// The text and caret of the objects the user types into.
#include "editor/GUITypingObject.h"

#include "gui/UnifiedDC.h"

void GUITypingObject::Init()
{
    GUIObject::Init();
    entry.Set("");
    blinkCounter = 0;
    caretVisible = 1;
}

void GUITypingObject::OnIdle(int32_t /*page*/)
{
    if (active == 0)
        return;
    // The counter is incremented before the test, so with mBlinkTicks of 30 the caret first flips
    // on the 30th idle tick while active and then every 30 ticks after that; Invalidate asks for
    // the redraw that shows the flip.
    if (++blinkCounter % mBlinkTicks == 0) {
        caretVisible = caretVisible != 0 ? 0 : 1;
        Invalidate();
    }
}

void GUITypingObject::DrawEntry(int32_t left, uint32_t colour)
{
    // The caret is clamped first so that the index passed to DrawText stays inside the text even
    // when the text has changed since the last key.
    const int32_t caret = entry.ClampCaret();
    renderer->GetFont().SelectFont(0);
    if (entry.AllSelected()) {
        renderer->SetColor(kSelectedColour);
        renderer->SetBackColor(0);
        // While everything is selected, no caret is passed (-1), and the background is restored
        // behind the text drawn in the selection colour.
        renderer->DrawText(left, y + 2, entry.Text(), -1, CUnifiedDC::kTextRestoreBackground, 2);
    } else {
        renderer->SetColor(colour);
        renderer->DrawText(left, y + 2, entry.Text(), caretVisible != 0 ? caret : -1,
                           CUnifiedDC::kTextTransparent, 2);
    }
}
