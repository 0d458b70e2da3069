// The dialog frame: a picture with a drop shadow and a close box, under which a dialog's
// controls lie.
#pragma once

#include "gui/GUIObject.h"

class GUIDialog : public GUIObject
{
public:
    static constexpr int32_t kShadow = 4;
    static constexpr float kShadowOpacity = 0.4f;
    // The close box: x from right - 18 up to right - 2, y from top + 2 up to top + 18.
    static constexpr int32_t kCloseLeft = 18;
    static constexpr int32_t kCloseRight = 2;
    static constexpr int32_t kCloseTop = 2;
    static constexpr int32_t kCloseBottom = 18;

    GUIDialog() : GUIObject("DLOG") { Init(); }

    // The base defaults, variant 0, layer 3.
    void Init() override;
    // The shadow (the rectangle moved by (4, 4), black at opacity 0.4), then the picture of the
    // variant's image id, or the dialog backdrop repainted when that slot is empty. Answers the
    // rectangle enlarged by the shadow.
    GUIRect Draw() override;
    // A press inside the close box closes the dialog.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Which image id is the picture; variants outside the 16 image ids are refused.
    void SetVariant(int32_t variant, GUIPoint point) override;
    // The picture of the current variant; null when its slot is empty.
    CGLBitmap* GetBackdrop() override;

    int32_t GetVariant() const { return mVariant; }

private:
    int32_t mVariant = 0;
};
