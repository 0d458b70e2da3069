// The spin field (tag "SPIN"): a value in whole range units shown as text on a layout picture and
// changed by dragging up or down from the press (a sixteenth as fast with Shift).
//
// User-interface thread only. Release, keys and the badge are those of GUIContinous.
#pragma once

#include "gui/GUIContinous.h"

class GUISpinField : public GUIContinous
{
public:
    GUISpinField() : GUIContinous("SPIN") { }

    // Picture (image 1 while active), the name under the field, the value text centred in white,
    // the badge; answers the field and its label. Nothing when the field is not shown.
    GUIRect Draw() override;
    // Remembers the press row and the value in range units and opens the automation gesture;
    // Ctrl writes the default.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Value = the value at the press + the rows moved since the press (/16 with Shift), within
    // 0..range; Ctrl writes the default.
    void OnDrag(uint32_t flags, GUIPoint point) override;

    // The range in units: the parameter's maximum, truncated; at least 1 so the value never
    // divides by zero.
    int32_t Range() const;

    int32_t units = 0;
    int32_t range = 0;
    float startValue = 0.0f;
    int32_t startY = 0;
};
