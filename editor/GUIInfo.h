// The readout (tag "INFO"): its parameter's value text on a picture, redrawn at the idle tick
// when the text changed.
// The readout of system parameter 36 is right-aligned in white.
//
// User-interface thread only.
#pragma once

#include "gui/GUIObject.h"

class GUIInfo : public GUIObject
{
public:
    static constexpr uint32_t kTextColour = 0x141414;

    GUIInfo() : GUIObject("INFO") { }

    // Picture 0 or the background, then the value text; answers the rectangle.
    GUIRect Draw() override;
    void OnIdle(int32_t page) override;

private:
    // The text last drawn; a tick with the same text draws nothing.
    char mShownText[64] = {};
};
