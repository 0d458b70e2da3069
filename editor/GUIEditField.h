// The text entry field (tag "EDIT"): shows its value text centred; activated, it takes typing
// and sends the whole text after every key, so the bound value changes while the user types.
// The MIDI learn fields (system parameters 143..150) open the learn and forget menu on a right
// click.
//
// User-interface thread only. The view manager keeps it captured while it edits.
#pragma once

#include "editor/TextEntry.h"
#include "gui/GUIObject.h"

class GUIEditField : public GUIObject
{
public:
    static constexpr uint32_t kSelectedColour = 0x00FFFF;
    // The caret flips every this many idle ticks.
    static constexpr int32_t kBlinkTicks = 5;

    GUIEditField() : GUIObject("EDIT") { }

    void Init() override;
    // The value text, all selected, caret at its end; redrawn.
    void Activate() override;
    // Picture 0 or white, the name, the text (see the .cpp); answers the rectangle.
    GUIRect Draw() override;
    // The text pointer.
    void OnHover(GUIPoint point) override;
    // Only while active: typing (CTextEntry), then the whole text is sent; Return finishes,
    // Escape restores the value text (and sends it) and finishes.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;
    void OnIdle(int32_t page) override;
    // Menu 4 (learn and forget a MIDI controller) for system parameters 143..150, else none.
    int32_t GetParameterMenu(CPIBase* parameters, GUIPoint point) override;

    CTextEntry entry;
    int32_t blinkCounter = 0;
    uint8_t caretVisible = 1;
};
