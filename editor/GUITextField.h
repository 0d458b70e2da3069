// The trigger field (tag "TEXT"): a picture with the parameter's name and value text; a press
// sends the text "trigger" to the parameter, so the field acts as a command button (towards a
// dialog controller or the page switch).
//
// User-interface thread only.
#pragma once

#include "gui/GUIObject.h"

class GUITextField : public GUIObject
{
public:
    GUITextField() : GUIObject("TEXT") { }

    // Picture 0 or white, the name, the value text in black; answers the field and its label.
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
};
