// The tempo field (tag "SBPM"): the editor host's tempo (value type 13) as "%7.3f" BPM. A drag on
// the left half moves the whole beats (40..300, the fraction kept); on the right half the
// fraction in steps of 0.004 (.000 to .996, never into the next beat). Redrawn at the idle tick
// when the tempo changed (the host, the arpeggiator).
//
// User-interface thread only.
#pragma once

#include "gui/GUIObject.h"

class GUISpinBPM : public GUIObject
{
public:
    static constexpr int32_t kMinimumBeats = 40;
    static constexpr int32_t kMaximumBeats = 300;
    static constexpr int32_t kFractionSteps = 250; // steps of 0.004 BPM per beat
    static constexpr uint32_t kBackColour = 0x2B2925;
    static constexpr uint32_t kTextColour = 0xF0F0F0;

    GUISpinBPM() : GUIObject("SBPM") { }

    // The object defaults and both drag modes off.
    void Init() override;
    // Picture (image 1 while active) with black text, or the field's own dark face with light
    // text; the layout's text colour wins over both; the name under it. Answers the field and its
    // label.
    GUIRect Draw() override;
    // The press chooses the mode by the half of the field and writes the tempo at once.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Ends both modes.
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    // Redraws at every tick.
    void OnIdle(int32_t page) override;

    uint8_t integerDrag = 0;
    uint8_t fractionDrag = 0;
    int32_t startY = 0;
    int32_t startValue = 0;
    float tempo = 0.0f;

private:
    // One step of the mouse procedure: the tempo for the pointer row, written through the bridge.
    void Follow(GUIPoint point);
};
