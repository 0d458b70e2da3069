// The button (tag "BTTN"): a switch that toggles its parameter, a momentary button (flag 0x80:
// 1 while pressed, 0 on release) or a one-shot command button (flag 0x40: shows its pressed
// state, so every press writes 1). Flag 0x100 swaps its two pictures. A button whose parameter
// has a value menu opens that menu instead (the view manager asks GetLeftClickMenu).
//
// User-interface thread only.
#pragma once

#include "gui/GUIObject.h"

class GUIButton : public GUIObject
{
public:
    GUIButton() : GUIObject("BTTN") { }

    // The object defaults; not pressed.
    void Init() override;
    // Background, picture 1 when on (0 when off; swapped by flag 0x100), the name in black, the
    // badge; answers the rectangle.
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // A double click is a second press.
    void OnDoubleClick(uint32_t flags, GUIPoint point) override { OnMouseDown(flags, point); }
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    // The parameter's value menu (0: none, the press reaches OnMouseDown), opened at the lower
    // left corner.
    int32_t GetLeftClickMenu(GUIPoint point) override;
    GUIPoint GetLeftClickMenuAnchor() override { return GUIPoint{x, y + height}; }

    // True when the button shows its pressed state instead of the parameter's value.
    bool ShowsPressedState() const;

    uint8_t pressed = 0;
};
