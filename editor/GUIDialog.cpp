// Dialog frame: shadow, picture and close box.
#include "editor/GUIDialog.h"

#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

// Variant 0 and layer 3 after the base defaults.
void GUIDialog::Init()
{
    GUIObject::Init();
    mVariant = 0;
    layer = 3;
}

CGLBitmap* GUIDialog::GetBackdrop()
{
    CGLBitmapCache cache;
    // A fresh cache object is made on each call and looked up by the variant's image id.
    return cache.GetUserBitmap(imageIds[mVariant]);
}

GUIRect GUIDialog::Draw()
{
    if (renderer == nullptr)
        return GUIRect{};
    const GUIRect r = GetRect();
    // The previous colour is restored after the black shadow fill.
    const uint32_t colour = renderer->SetColor(0x000000);
    // The shadow is filled first so the picture covers it, leaving only the 4-pixel strips to the
    // right and below.
    renderer->FillRect(
        GUIRect{r.left + kShadow, r.top + kShadow, r.right + kShadow, r.bottom + kShadow},
        kShadowOpacity);
    renderer->SetColor(colour);
    if (CGLBitmap* picture = GetBackdrop())
        renderer->DrawBitmap(CUnifiedDC::kBlitCopy, r, picture, 0, 0, 1.0f);
    else
        renderer->RestoreDialogRect(r);
    redrawPending = 0;
    // The strips beyond the object's own rectangle are included in the area reported as drawn.
    return GUIRect{r.left, r.top, r.right + kShadow, r.bottom + kShadow};
}

void GUIDialog::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    const int32_t right = x + width;
    // The bounds are half-open. For example, a 300-wide dialog at x 0 closes on x from 282 to 297.
    if (owner != nullptr && point.x >= right - kCloseLeft && point.x < right - kCloseRight &&
        point.y >= y + kCloseTop && point.y < y + kCloseBottom)
        owner->CloseDialog();
}

void GUIDialog::SetVariant(int32_t variant, GUIPoint /*point*/)
{
    // The point is ignored; out-of-range variants keep the current one.
    if (variant >= 0 && variant < kImageCount)
        mVariant = variant;
}
