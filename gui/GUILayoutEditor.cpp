// The view manager's layout editing: the layout menu, creating, pasting and deleting objects,
// and selecting and moving them in design mode.
#include "gui/GUILayoutEditor.h"

#include <algorithm>

#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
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

void GUILayoutEditor::OnLayoutMenu(int32_t value)
{
    // Objects are placed on even pixels.
    GUIPoint point = mHead.GetContextPoint();
    point.x &= ~1;
    point.y &= ~1;
    mHead.SetContextPoint(point);
    switch (value) {
    case kItemDesignMode: mHead.SetDesignMode(!mHead.IsDesignMode()); break;
    case GUIHead::kItemProperties: mHead.OpenDialog(point, GUIHead::kPropertiesDialog, 0); break;
    case GUIHead::kItemDelete: DeleteContextObject(); break;
    case kItemPaste: PasteObject(); break;
    case kItemSaveAndLeave:
        mHead.SaveLayoutIfChanged();
        // Design mode belongs to layout-edit mode: left on, the controls would stay frozen.
        mHead.SetLayoutEditMode(false);
        mHead.SetDesignMode(false);
        break;
    default: CreateObjectOfType(value); break;
    }
    mHead.Redraw();
}

GUIObject* GUILayoutEditor::CreateObjectOfType(int32_t typeId)
{
    std::unique_ptr<GUIObject> object = CreateGUIObjectOfType(typeId);
    if (!object)
        return nullptr;
    object->renderer = mHead.GetRenderer();
    object->owner = &mHead;
    object->x = mHead.GetContextPoint().x;
    object->y = mHead.GetContextPoint().y;
    object->Setup();
    if (mHead.GetDialogId() != 0) {
        object->dialogId = mHead.GetDialogId();
        object->layer = kDialogObjectLayer;
    }
    GUIObject* added = mHead.AddObject(std::move(object));
    mHead.MarkLayoutChanged();
    mHead.Redraw();
    return added;
}

GUIObject* GUILayoutEditor::PasteObject()
{
    if (mClipboardFull == 0 || mClipboardObject == nullptr)
        return nullptr;
    std::unique_ptr<GUIObject> object = CreateGUIObject(mClipboardObject->GetTag());
    if (!object)
        return nullptr;
    object->renderer = mHead.GetRenderer();
    object->owner = &mHead;
    CopyGUIObject(*object, *mClipboardObject);
    object->x = mHead.GetContextPoint().x;
    object->y = mHead.GetContextPoint().y;
    // A page outside the mask's bits could never show the copy.
    const int32_t page = mHead.GetPage();
    object->pageMask = page >= 0 && page < kPageMaskBits ? 1u << page : 0u;
    object->dialogId = 0;
    // The copy is a new object: the source's selection and pending redraw stay with the source.
    object->active = 0;
    object->Setup();
    GUIObject* added = mHead.AddObject(std::move(object));
    mHead.MarkLayoutChanged();
    mHead.Redraw();
    return added;
}

void GUILayoutEditor::DeleteContextObject()
{
    GUIObject* target = mHead.GetContextObject();
    if (target != nullptr) {
        // A properties dialog left open would write into the deleted object on OK.
        const UIBaseDialog* controller = mHead.GetDialogController();
        if (controller != nullptr && controller->owner == target)
            mHead.CloseDialog();
        std::unique_ptr<GUIObject> taken = mHead.RemoveObject(target);
        if (taken) {
            mHead.MarkLayoutChanged();
            CGLBitmapCache cache;
            for (int32_t id : taken->imageIds) {
                const bool stillHeld = std::any_of(
                    mHead.GetObjects().begin(), mHead.GetObjects().end(),
                    [id](const std::unique_ptr<GUIObject>& o) { return HoldsImage(*o, id); });
                if (!stillHeld)
                    cache.FreeUserBitmap(id);
            }
        }
        mHead.SetContextObject(nullptr);
    }
    mHead.Redraw();
}

void GUILayoutEditor::StartDragSelection(GUIPoint point)
{
    for (const auto& object : mHead.GetObjects())
        if (object->IsActive())
            object->SetDragOffset(point);
}

void GUILayoutEditor::DragSelection(GUIPoint point)
{
    for (const auto& object : mHead.GetObjects()) {
        if (!object->IsActive())
            continue;
        const GUIPoint before{object->x, object->y};
        object->MoveBy(point);
        // The window clamp keeps the right and bottom edges in; the layout file keeps no
        // negative position.
        object->x = std::max(object->x, 0);
        object->y = std::max(object->y, 0);
        if (object->x != before.x || object->y != before.y)
            mHead.MarkLayoutChanged();
    }
    mHead.Redraw();
}

void GUILayoutEditor::SelectInRubberBand()
{
    // Both end points belong to the band.
    const GUIRect band{std::min(mRubberBand.start.x, mRubberBand.end.x),
                       std::min(mRubberBand.start.y, mRubberBand.end.y),
                       std::max(mRubberBand.start.x, mRubberBand.end.x) + 1,
                       std::max(mRubberBand.start.y, mRubberBand.end.y) + 1};
    mHead.DeactivateAll();
    const int32_t page = mHead.GetPage();
    for (const auto& object : mHead.GetObjects()) {
        const bool onPage =
            page >= 0 && page < kPageMaskBits && (object->pageMask >> page & 1u) != 0;
        GUIRect common;
        if (onPage && object->dialogId == mHead.GetDialogId() && object->layer > 0 &&
            !object->HasTag("DLOG") && IntersectGUIRect(object->GetRect(), band, common))
            object->Activate();
    }
    mHead.Redraw();
}

void GUILayoutEditor::StartRubberBand(GUIPoint point)
{
    mRubberBand.active = 1;
    mRubberBand.start = point;
    mRubberBand.end = point;
}

bool GUILayoutEditor::FinishRubberBand(GUIPoint point)
{
    if (mRubberBand.active == 0)
        return false;
    mRubberBand.end = point;
    SelectInRubberBand();
    return true;
}

void GUILayoutEditor::CopyObject(GUIObject* object)
{
    mClipboardFull = 1;
    mClipboardObject = object;
}

void GUILayoutEditor::ForgetObject(const GUIObject* object)
{
    if (mClipboardObject == object)
        mClipboardObject = nullptr;
}
