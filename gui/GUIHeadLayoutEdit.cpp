// The view manager's layout editing: the layout menu, creating, pasting and deleting objects,
// and selecting and moving them in design mode.
#include "gui/GUIHead.h"

#include <algorithm>

#include "gui/GLBitmapCache.h"
#include "gui/GUIObjectFactory.h"

namespace {

// Items of the layout menu that are not type ids.
constexpr int32_t kItemDesignMode = 49;
constexpr int32_t kItemPaste = 56;
constexpr int32_t kItemSaveAndLeave = 60;

// The layer of objects created inside an open dialog: above its frame and fields.
constexpr int32_t kDialogObjectLayer = 11;
constexpr int32_t kPageMaskBits = 32;

bool HoldsImage(const GUIObject& object, int32_t id)
{
    return std::find(std::begin(object.imageIds), std::end(object.imageIds), id) !=
           std::end(object.imageIds);
}

} // namespace

void GUIHead::OnLayoutMenu(int32_t value)
{
    // Objects are placed on even pixels.
    mContextPoint.x &= ~1;
    mContextPoint.y &= ~1;
    switch (value) {
    case kItemDesignMode: mDesignMode = mDesignMode != 0 ? 0 : 1; break;
    case kItemProperties: OpenDialog(mContextPoint, kPropertiesDialog, 0); break;
    case kItemDelete: DeleteContextObject(); break;
    case kItemPaste: PasteObject(); break;
    case kItemSaveAndLeave:
        SaveLayoutIfChanged();
        // Design mode belongs to layout-edit mode: left on, the controls would stay frozen.
        mLayoutEditMode = 0;
        mDesignMode = 0;
        break;
    default: CreateObjectOfType(value); break;
    }
    Redraw();
}

GUIObject* GUIHead::CreateObjectOfType(int32_t typeId)
{
    std::unique_ptr<GUIObject> object = CreateGUIObjectOfType(typeId);
    if (!object)
        return nullptr;
    object->renderer = mRenderer;
    object->owner = this;
    object->x = mContextPoint.x;
    object->y = mContextPoint.y;
    object->Setup();
    if (mDialogId != 0) {
        object->dialogId = mDialogId;
        object->layer = kDialogObjectLayer;
    }
    GUIObject* added = AddObject(std::move(object));
    mLayoutChanged = 1;
    Redraw();
    return added;
}

GUIObject* GUIHead::PasteObject()
{
    if (mClipboardFull == 0 || mClipboardObject == nullptr)
        return nullptr;
    std::unique_ptr<GUIObject> object = CreateGUIObject(mClipboardObject->GetTag());
    if (!object)
        return nullptr;
    object->renderer = mRenderer;
    object->owner = this;
    CopyGUIObject(*object, *mClipboardObject);
    object->x = mContextPoint.x;
    object->y = mContextPoint.y;
    // A page outside the mask's bits could never show the copy.
    object->pageMask = mPage >= 0 && mPage < kPageMaskBits ? 1u << mPage : 0u;
    object->dialogId = 0;
    // The copy is a new object: the source's selection and pending redraw stay with the source.
    object->active = 0;
    object->Setup();
    GUIObject* added = AddObject(std::move(object));
    mLayoutChanged = 1;
    Redraw();
    return added;
}

void GUIHead::DeleteContextObject()
{
    GUIObject* target = mContextObject;
    if (target != nullptr) {
        // A properties dialog left open would write into the deleted object on OK.
        if (mDialogController != nullptr && mDialogController->owner == target)
            CloseDialog();
        std::unique_ptr<GUIObject> taken = RemoveObject(target);
        if (taken) {
            mLayoutChanged = 1;
            CGLBitmapCache cache;
            for (int32_t id : taken->imageIds) {
                const bool stillHeld = std::any_of(
                    mObjects.begin(), mObjects.end(),
                    [id](const std::unique_ptr<GUIObject>& o) { return HoldsImage(*o, id); });
                if (!stillHeld)
                    cache.FreeUserBitmap(id);
            }
        }
        mContextObject = nullptr;
    }
    Redraw();
}

void GUIHead::StartDragSelection(GUIPoint point)
{
    for (const auto& object : mObjects)
        if (object->IsActive())
            object->SetDragOffset(point);
}

void GUIHead::DragSelection(GUIPoint point)
{
    for (const auto& object : mObjects) {
        if (!object->IsActive())
            continue;
        const GUIPoint before{object->x, object->y};
        object->MoveBy(point);
        // The window clamp keeps the right and bottom edges in; the layout file keeps no
        // negative position.
        object->x = std::max(object->x, 0);
        object->y = std::max(object->y, 0);
        if (object->x != before.x || object->y != before.y)
            mLayoutChanged = 1;
    }
    Redraw();
}

void GUIHead::SelectInRubberBand()
{
    // Both end points belong to the band.
    const GUIRect band{std::min(mRubberBand.start.x, mRubberBand.end.x),
                       std::min(mRubberBand.start.y, mRubberBand.end.y),
                       std::max(mRubberBand.start.x, mRubberBand.end.x) + 1,
                       std::max(mRubberBand.start.y, mRubberBand.end.y) + 1};
    DeactivateAll();
    for (const auto& object : mObjects) {
        const bool onPage =
            mPage >= 0 && mPage < kPageMaskBits && (object->pageMask >> mPage & 1u) != 0;
        GUIRect common;
        if (onPage && object->dialogId == mDialogId && object->layer > 0 &&
            !object->HasTag("DLOG") && IntersectGUIRect(object->GetRect(), band, common))
            object->Activate();
    }
    Redraw();
}
