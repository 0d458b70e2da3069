// The modulation and pitch wheels (tag "MWHL"): a 12 x 50 wheel showing one of the 64 frames of
// its picture strip, dragged like every continuous control. Bound to part value 30 it is the
// modulation wheel and also moves the MIDI handler's wheel position; bound to 31 it is the pitch
// wheel and springs back to the centre when released.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "gui/GUIContinous.h"

class CUIMWheel : public GUIContinous
{
public:
    static constexpr int32_t kWidth = 12;
    static constexpr int32_t kHeight = 50;
    static constexpr int32_t kFrames = 64;

    CUIMWheel() : GUIContinous("MWHL") { }

    // The plain object defaults; nothing drawn yet.
    void Init() override;
    // Frame floor(position / 2) of image 0 over the wheel, the size forced to 12 x 50.
    GUIRect Draw() override;
    // The pitch wheel writes the centre 0.5 before the automation gesture closes, so the host
    // records the spring-back as part of the gesture.
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    // The continuous drag; the modulation wheel also sets the MIDI handler's wheel position.
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Redraws when the position differs from the one drawn.
    void OnIdle(int32_t page) override;

    // The wheel position 0..127 of a value: floor(128 v + 0.01), limited.
    static int32_t PositionOf(float value);
    bool IsModWheel() const;
    bool IsPitchWheel() const;

    int32_t lastDrawn = -1;
};
