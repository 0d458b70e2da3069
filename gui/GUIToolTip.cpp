// The view manager's tool tip: the hint of the object the pointer rests on.
#include "gui/GUIToolTip.h"

#include <cstdlib>
#include <cstring>

#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

void GUIToolTip::Update()
{
    GUIObject* hover = mHead.GetHoverObject();
    const GUIPoint mouse = mHead.GetMousePoint();
    // While a tip is up, the pointer's position is not tracked; only a change of hover object
    // takes the tip down.
    if (mTipShown != 0) {
        if (hover != mTipObject) {
            mTipShown = 0;
            mHead.RequestRedraw();
        }
        return;
    }
    // Manhattan distance from the previous Update; a tip needs the pointer to rest through one
    // whole Update.
    const int32_t moved =
        std::abs(mouse.x - mPreviousPoint.x) + std::abs(mouse.y - mPreviousPoint.y);
    // mTipObject stays set after the tip hides, so the same object is not tipped again until
    // another object is hovered at rest or ForgetObject clears it.
    if (hover != nullptr && hover != mTipObject && moved == 0) {
        Show();
        // Set even when Show found no hint, so such an object is not asked again on every still
        // Update.
        mTipObject = hover;
    }
    mPreviousPoint = mouse;
}

void GUIToolTip::Show()
{
    GUIObject* hover = mHead.GetHoverObject();
    CUnifiedDC* renderer = mHead.GetRenderer();
    if (hover == nullptr || renderer == nullptr)
        return;
    const GUIPoint mouse = mHead.GetMousePoint();
    const char* text = hover->GetHint(mouse);
    // A hint shorter than two characters shows nothing, and mTipShown stays 0.
    if (text == nullptr || std::strlen(text) < 2)
        return;
    mTipShown = 1;
    CGLFont& font = renderer->GetFont();
    // Measured in the font it is drawn in.
    font.SelectFont(0);
    const int32_t w = font.GetTextWidth(text) / 4;
    const int32_t mx = mouse.x;
    const int32_t my = mouse.y;
    // The tip sits 12 right of and 20 below the pointer and is 16 high: a pointer at (100, 50)
    // with w 40 gives (112, 70, 160, 86).
    mTipRect = GUIRect{mx + 12, my + 20, mx + w + 20, my + 36};
    const int32_t windowWidth =
        renderer->GetWindow() != nullptr ? renderer->GetWindow()->GetWidth() : renderer->GetWidth();
    // A tip past the window's right edge is moved to end at it: a window width of 150 gives (102,
    // 70, 150, 86).
    if (windowWidth < mTipRect.right)
        mTipRect = GUIRect{windowWidth - w - 8, my + 20, windowWidth, my + 36};
    renderer->SetColor(GUIHead::kTipColour);
    renderer->FillRect(mTipRect, 1.0f);
    renderer->SetColor(0);
    renderer->FrameRect(mTipRect);
    renderer->DrawText(mTipRect.left + 4, mTipRect.top + 4, text, -1, CUnifiedDC::kTextTransparent,
                       2);
    // Painted at once; Hide and Update remove it by asking the head for a redraw.
    renderer->PaintAll(renderer->GetWindow());
}

void GUIToolTip::Hide()
{
    if (mTipShown == 0)
        return;
    mTipShown = 0;
    mHead.RequestRedraw();
}

void GUIToolTip::ForgetObject(const GUIObject* object)
{
    // Only the remembered object is cleared; any other object leaves the state as it is.
    if (mTipObject == object)
        mTipObject = nullptr;
}
