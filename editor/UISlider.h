// The vertical slider (tag "SLDR"): a track picture with a handle over 128 pixels of travel, the
// top for the maximum. A press on the handle grabs it; a press beside it pages towards the press
// by the parameter's step, once at once and once per drag event.
//
// User-interface thread only. The slider reads and writes the engine value of its descriptor's
// group (used as the value type) and index in 1/128 units; release, keys and the badge are those
// of GUIContinous.
#pragma once

#include "gui/GUIContinous.h"

class CUISlider : public GUIContinous
{
public:
    static constexpr int32_t kTravel = 128;
    // A press closer than this to the handle's reference row grabs the handle.
    static constexpr int32_t kGrabDistance = 8;

    CUISlider() : GUIContinous("SLDR") { }

    // The plain object defaults, then pixel scale 1.
    void Init() override;
    // Track (image 0, or the background), the label, the handle (image 1) at its row; answers
    // the slider and its label.
    GUIRect Draw() override;
    // Opens the automation gesture. Ctrl: only remembers the press (no value change, no
    // paging). Otherwise grab or page.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Grab: one unit per pixel from the press; page: one step towards the pointer. Ignored (only
    // redrawn) while Ctrl is held. The value stays within 0..128.
    void OnDrag(uint32_t flags, GUIPoint point) override;

    // The engine's text of the descriptor's group and index.
    const char* GetEngineText();
    // The value in 1/128 units as the engine holds it (floor(128 v + 0.01)).
    int32_t ReadUnits();

    int32_t units = 0;       // value in 1/128 units
    float pixelScale = 1.0f; // pixels per unit
    uint8_t pageMode = 0;
    int32_t startY = 0;
    int32_t startUnits = 0;

private:
    // The handle's reference row for a value.
    int32_t HandleRow(int32_t value) const;
    // One page step from the value towards the pointer row.
    int32_t PageStep(int32_t value, int32_t pointerY) const;
    void Write(int32_t value);
};
