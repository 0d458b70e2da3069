// The selection with an editable name (tag "EDTS"), such as the program name: activated, it
// offers its value text for typing (for the program name without the program number), sends the
// text after every character, and opens the value menu from its rightmost 10 pixels.
//
// User-interface thread only. The view manager activates it on a click and keeps it captured
// while it edits.
#pragma once

#include "editor/GUITypingObject.h"

class GUIEditSelection : public GUITypingObject
{
public:
    static constexpr uint32_t kTextColour = 0x141414;
    // The caret flips every this many idle ticks.
    static constexpr int32_t kBlinkTicks = 8;

    GUIEditSelection() : GUITypingObject("EDTS", kBlinkTicks) { }

    void Init() override;
    // The value text becomes the text being edited, all selected, the caret at its end.
    void Activate() override;
    // Picture (image 1 while active) or white; the text being edited (all selected: on black,
    // else with the blinking caret) or, inactive, the value text. Answers the rectangle.
    GUIRect Draw() override;
    // Records the value in 1/128 units; editing starts through activation.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Typing (CTextEntry); every character sends the whole text at once, Return sends and
    // finishes, Escape restores the value text and finishes.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;
    // The chosen item's value, in 1/128 units, becomes the value.
    bool OnMenuCommand(int32_t menuId, int32_t value) override;
    // The value menu, only for a click in the rightmost 10 pixels.
    int32_t GetLeftClickMenu(GUIPoint point) override;
    GUIPoint GetLeftClickMenuAnchor() override { return GUIPoint{x, y + height}; }

    // The value text as it is offered for editing.
    void EditableValueText(char* text);

    int32_t units = 0;
};
