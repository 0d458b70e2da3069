// A static picture: image slot 0 of the layout's user bitmaps drawn into the object's rectangle.
// The factory also makes one for every tag it does not know.
#pragma once

#include "gui/GUIObject.h"

class GUIPicture : public GUIObject
{
public:
    GUIPicture() : GUIObject("PICT") { }

    // Draws image 0 when its slot holds a bitmap and answers the rectangle; an empty slot
    // draws nothing and answers the empty rectangle.
    GUIRect Draw() override;
};
