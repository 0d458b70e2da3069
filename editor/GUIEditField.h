// The text entry field (tag "EDIT"): shows its value text centred; activated, it takes typing
// and sends the whole text after every key, so the bound value changes while the user types.
// The MIDI learn fields (system parameters 143..150) open the learn and forget menu on a right
// click.
//
// User-interface thread only. The view manager keeps it captured while it edits.
#pragma once

#include "editor/GUITypingObject.h"

class GUIEditField : public GUITypingObject
{
public:
    // The caret flips every this many idle ticks.
    static constexpr int32_t kBlinkTicks = 5;

    GUIEditField() : GUITypingObject("EDIT", kBlinkTicks) { }

    // The value text, all selected, caret at its end; redrawn.
    void Activate() override;
    // Picture 0 or white, the name, the text (see the .cpp); answers the rectangle.
    GUIRect Draw() override;
    // The text pointer.
    void OnHover(GUIPoint point) override;
    // Only while active: typing (CTextEntry), then the whole text is sent; Return finishes,
    // Escape restores the value text (and sends it) and finishes.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;
    // Menu 4 (learn and forget a MIDI controller) for system parameters 143..150, else none.
    int32_t GetParameterMenu(CPIBase* parameters, GUIPoint point) override;
};
