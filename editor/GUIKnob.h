// The rotary knob (tag "KNOB"): one frame of the built-in 128-frame knob strip, tinted and masked
// over the page background, a dotted scale, the name or value under it, the press animation that
// the "KnobAnimation" setting turns on, and the MIDI-controller badge.
//
// User-interface thread only. Editing is that of every continuous control (GUIContinous).
#pragma once

#include "gui/GUIContinous.h"

class GUIKnob : public GUIContinous
{
public:
    static constexpr int32_t kSize = 32; // frame side in pixels
    static constexpr int32_t kFrames = 128;
    static constexpr uint32_t kScaleColour = 0xDCDCDC;
    static constexpr float kScaleRadius = 14.0f;

    GUIKnob() : GUIContinous("KNOB") { }

    // The continuous defaults, then 32 x 32.
    void Init() override;
    // Frame floor(128 v) (at most the last; a value outside 0..1 shows frame 0), the label, the
    // scale dots, one animation step and the badge; answers the knob and its label.
    GUIRect Draw() override;
    // While the animation runs (and the setting is on) it steps one phase and the knob redraws,
    // so a press shows eight phases at the idle rate.
    void OnIdle(int32_t page) override;

    // The frame a value shows.
    static int32_t FrameOf(float value);
};
