// The static picture.
#include "gui/GUIPicture.h"

#include "gui/GLBitmapCache.h"
#include "gui/UnifiedDC.h"

GUIRect GUIPicture::Draw()
{
    // Cleared before either early return, so an object without a renderer or an image is not left
    // pending.
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    CGLBitmapCache cache;
    const CGLBitmap* image = cache.GetUserBitmap(imageIds[0]);
    if (image == nullptr)
        return GUIRect{};
    const GUIRect r = GetRect();
    renderer->DrawBitmap(CUnifiedDC::kBlitCopy, r, image, 0, 0, 1.0f);
    return r;
}
