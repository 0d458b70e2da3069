// The view manager's tool tip: the hint of the object the pointer rests on.
//
// User-interface thread only. Owned by the view manager; its idle tick and the input drive it.
#pragma once

#include <cstdint>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"

class GUIObject;

class GUIToolTip : public GUIHeadPart
{
public:
    using GUIHeadPart::GUIHeadPart;

    // Shows the hover object's tip after it has rested for a tick; hides it when the mouse
    // leaves the object.
    void Update();
    // Draws the hover object's hint (of two characters or more) below the pointer.
    void Show();
    // A shown tip goes at the next idle tick's redraw.
    void Hide();
    bool IsShown() const { return mTipShown != 0; }
    const GUIRect& GetRect() const { return mTipRect; }
    // The object leaves the view: the tip no longer refers to it.
    void ForgetObject(const GUIObject* object);
    // The pointer left the window: the next rest shows the tip again.
    void Forget() { mTipObject = nullptr; }

private:
    GUIObject* mTipObject = nullptr;
    uint8_t mTipShown = 0;
    GUIRect mTipRect;
    GUIPoint mPreviousPoint;
};
