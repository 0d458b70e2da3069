// Page background: picture, about-box mark and help menu.
#include "editor/GUIBackground.h"

#include "common/sys/OSystem.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

void GUIBackground::Init()
{
    GUIObject::Init();
    // Layer is set after the base defaults so that they cannot override it; the menu anchor starts
    // at the origin.
    layer = 0;
    mContextPoint = GUIPoint{};
}

GUIRect GUIBackground::Draw()
{
    if (renderer == nullptr || owner == nullptr)
        return GUIRect{};
    const int32_t page = owner->GetPage();
    CGLBitmap* picture = nullptr;
    // The current page number picks the image id: page 2 uses imageIds[2], while a negative page
    // or one at kImageCount or beyond leaves the picture null.
    if (page >= 0 && page < kImageCount) {
        CGLBitmapCache cache;
        picture = cache.GetUserBitmap(imageIds[page]);
    }
    renderer->SetBackground(picture);
    renderer->DrawBackground();
    return GetRect();
}

void GUIBackground::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    // Both bounds are exclusive: a press at (49, 29) toggles the box, one at x 50 does not.
    if (owner != nullptr && point.x < kAboutAreaWidth && point.y < kAboutAreaHeight)
        owner->ToggleAboutBox();
}

bool GUIBackground::OnMenuCommand(int32_t /*menuId*/, int32_t value)
{
    COSystem system;
    switch (value) {
    case kHelpManual:
        // The data folder and the manual's name, joined by the data-folder rule.
        system.OpenDocument(system.MakePath(COSystem::kManualName));
        break;
    case kHelpWebPage:
    // Both web-page entries open the same address.
    case kHelpWebPage2: system.OpenWebPage(COSystem::kHomePageAddress); break;
    case kHelpAbout:
        if (owner != nullptr)
            owner->ToggleAboutBox();
        break;
    case kHelpLayoutEdit:
        if (owner != nullptr)
            owner->SetLayoutEditMode(true);
        break;
    default: break;
    }
    // Unknown values and a missing owner still report the command as handled.
    return true;
}

int32_t GUIBackground::GetContextMenu(GUIPoint point)
{
    // The press point is stored for GetContextMenuAnchor to return.
    mContextPoint = point;
    return kHelpMenu;
}
