// The part button (tag "PBTN"): a four-state switch of a system value (state / 128), one picture
// per state, with the value's name written over it. A press sets bit 0 of the state when it is
// clear and clears it when it is set (keeping bit 1), so 0 and 1 alternate, and 2 and 3.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"

class CUIPartButton : public GUIObject
{
public:
    static constexpr int32_t kStates = 4;
    static constexpr uint32_t kTextColour = 0x141414;

    CUIPartButton() : GUIObject("PBTN") { }

    // The object defaults; state 0 drawn.
    void Init() override;
    // Picture `state` (0..3) over the rectangle when present, then the name; nothing when not
    // visible. Answers the union of the rectangle and the text.
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // A quick second press arrives as a double click only; it steps the state like a press.
    void OnDoubleClick(uint32_t flags, GUIPoint point) override { OnMouseDown(flags, point); }
    // Redraws when the state differs from the one drawn.
    void OnIdle(int32_t page) override;

    // floor(128 x value) of the bound value (0 for values below 0 or not numbers).
    int32_t ReadState();
    // The state a press leads to.
    static int32_t NextState(int32_t state);

    int32_t lastState = 0;
};
