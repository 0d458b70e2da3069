// About box: captured background, shadow, product picture and version line.
#include "editor/UIAboutBox.h"

#include <cstdio>

#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

CUIAboutBox::CUIAboutBox() : GUIObject("ABOX")
{
    // A virtual call made in the constructor resolves to this class's Init, so the fields are in
    // their default state before any Capture.
    Init();
}

CUIAboutBox::~CUIAboutBox() = default;

void CUIAboutBox::Init()
{
    GUIObject::Init();
    mCaptured = false;
    mCapturedRect = GUIRect{};
    mShadow = GUIPoint{kShadow, kShadow};
}

GUIRect CUIAboutBox::Capture()
{
    // The box grown by the shadow on the side the shadow falls.
    GUIRect r = GetRect();
    // A negative offset grows the rectangle left or up instead; with a shadow of (4, 4), a box
    // spanning 0..100 on each axis becomes 0..104.
    if (mShadow.x > 0)
        r.right += mShadow.x;
    else
        r.left += mShadow.x;
    if (mShadow.y > 0)
        r.bottom += mShadow.y;
    else
        r.top += mShadow.y;
    mCapturedRect = r;
    // The flag is cleared before the checks below, so a capture that fails leaves Draw nothing to
    // restore while mCapturedRect still holds the area.
    mCaptured = false;
    if (renderer == nullptr || renderer->GetSurface() == nullptr || r.IsEmpty())
        return r;
    if (!mSurface)
        mSurface = std::make_unique<CUnifiedDC>();
    // The offscreen surface is created again on every capture so that it matches the current
    // rectangle's size.
    mSurface->CreateOffscreen(r.Width(), r.Height(), 24);
    // Copies the screen area starting at r's corner into the offscreen surface, beginning at its
    // origin.
    mSurface->DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, r.Width(), r.Height()},
                         renderer->GetSurface(), r.left, r.top);
    mCaptured = true;
    return r;
}

GUIRect CUIAboutBox::Draw()
{
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    // Restoring the saved area first means the translucent shadow and picture blend over the
    // original background each time, not over the previous draw.
    if (mCaptured && mSurface)
        renderer->DrawBitmap(CUnifiedDC::kBlitCopy, mCapturedRect, mSurface->GetSurface(), 0, 0);
    const GUIRect r = GetRect();
    // The previous colour returned here is set back at the end.
    const uint32_t colour = renderer->SetColor(0x000000);
    renderer->FillRect(
        GUIRect{r.left + mShadow.x, r.top + mShadow.y, r.right + mShadow.x, r.bottom + mShadow.y},
        kShadowOpacity);
    CGLBitmapCache cache;
    if (CGLBitmap* picture = cache.GetUserBitmap(imageIds[0]))
        renderer->DrawBitmap(CUnifiedDC::kBlitAlpha, r, picture, 0, 0, kPictureOpacity);
    char text[64];
    std::snprintf(text, sizeof text, "%s Build  %s", kVersion, kBuildDate);
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(kTextColour);
    // The text is centred 5 pixels right of the box's middle and drawn 235 pixels below its top.
    renderer->DrawText(x + width / 2 + 5, y + 235, text, -1,
                       CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    renderer->SetColor(colour);
    redrawPending = 0;
    // Without a captured rectangle, the answer is the box extended right and down by the shadow
    // offset.
    return mCapturedRect.IsEmpty()
               ? GUIRect{r.left, r.top, r.right + mShadow.x, r.bottom + mShadow.y}
               : mCapturedRect;
}

void CUIAboutBox::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    if (owner != nullptr)
        owner->CloseAboutBoxOnClick();
    // With the flag cleared, a later Draw does not put back the old background.
    mCaptured = false;
}
