// The view manager's dialogs: opening and closing them, where they show, and the about box.
#include "gui/GUIDialogManager.h"

#include "gui/AboutBoxView.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"

namespace {

// F1 moved on by four keys, so this names F5 only if the four F-key codes after F1 run in order.
constexpr int32_t kKeyF5 = kVKF1 + 4;

} // namespace

void GUIDialogManager::OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant)
{
    // Any dialog that an earlier open shifted goes back to its layout position before a new shift
    // is measured, so shifts never pile up across opens.
    PutDialogBack();
    if (mDialogId != 0) {
        mDialogController.reset();
        mDialogId = 0;
        mHead.Redraw();
    }
    // The frame is the first "DLOG" object in list order that carries the requested dialog id.
    GUIObject* frame = nullptr;
    for (const auto& object : mHead.GetObjects())
        if (object->HasTag("DLOG") && object->dialogId == dialogId) {
            frame = object.get();
            break;
        }
    // With no frame the earlier dialog stays closed and the id stays 0, so a bad id leaves just
    // the main view.
    if (frame == nullptr) {
        mHead.Redraw();
        return;
    }
    // The id is recorded even when no controller is made; the else branch then shows the frame
    // where the layout put it.
    mDialogController = CreateDialogController(dialogId);
    mDialogId = dialogId;
    if (mDialogController) {
        mDialogController->owner = mHead.GetContextObject();
        mDialogController->Open();
        // The dialog shows 4 pixels right of and below the point, kept inside the window. For
        // example, point (100,50) with the frame at (300,200) asks for (104,54), which gives a
        // shift of (-196,-146) if that spot fits.
        const GUIPoint placed = frame->ClampToWindow(GUIPoint{position.x + 4, position.y + 4});
        mDialogShift = GUIPoint{placed.x - frame->x, placed.y - frame->y};
        // Recording the shift lets PutDialogBack undo exactly this move later.
        mShiftedDialog = dialogId;
        MoveDialogObjects(dialogId, mDialogShift);
        if (dialogId == GUIHead::kModulationDialog)
            frame->SetVariant(variant, placed);
        if (mHead.GetRenderer() != nullptr)
            mHead.GetRenderer()->SetDialogBackdrop(frame->GetBackdrop(), placed.x, placed.y);
    } else {
        frame->SetVariant(variant, GUIPoint{frame->x, frame->y});
        if (mHead.GetRenderer() != nullptr)
            mHead.GetRenderer()->SetDialogBackdrop(frame->GetBackdrop(), frame->x, frame->y);
    }
    mHead.Redraw();
}

void GUIDialogManager::CloseDialog()
{
    if (mDialogId == 0)
        return;
    // The objects move back before the controller goes, so they rest at layout positions after
    // every close.
    PutDialogBack();
    mDialogController.reset();
    mDialogId = 0;
    mHead.Redraw();
}

void GUIDialogManager::PutDialogBack()
{
    // The dialog's objects go back to where the layout places them; the next open places them
    // from there again, and a saved layout holds them where they were read.
    if (mShiftedDialog != 0)
        MoveDialogObjects(mShiftedDialog, GUIPoint{-mDialogShift.x, -mDialogShift.y});
    mShiftedDialog = 0;
    mDialogShift = GUIPoint{0, 0};
}

void GUIDialogManager::MoveDialogObjects(int32_t dialogId, GUIPoint delta)
{
    for (const auto& object : mHead.GetObjects())
        if (object->dialogId == dialogId) {
            object->x += delta.x;
            object->y += delta.y;
        }
}

GUIObject* GUIDialogManager::FindAboutBox() const
{
    return mHead.FindObjectByTag("ABOX");
}

void GUIDialogManager::ToggleAboutBox()
{
    GUIObject* box = FindAboutBox();
    if (box == nullptr)
        return;
    // The cast is null when the "ABOX" object is not an about-box view; the toggle then skips only
    // the background capture and release.
    auto* view = dynamic_cast<CAboutBoxView*>(box);
    // The controller of a dialog the box covers is deleted, not only let go of: nothing else
    // owns it.
    PutDialogBack();
    mDialogController.reset();
    // The box was already open, so this press closes it with a full redraw.
    if (mDialogId == GUIHead::kAboutBoxDialog) {
        mDialogId = 0;
        mHead.Redraw();
        if (view != nullptr)
            view->ForgetBackground();
        return;
    }
    if (view != nullptr)
        view->CaptureBackground();
    mDialogId = GUIHead::kAboutBoxDialog;
    // Opening repaints just the box's rectangle, over the captured background.
    mHead.RedrawRect(box->GetRect());
}

void GUIDialogManager::CloseAboutBoxOnClick()
{
    if (mDialogId != GUIHead::kAboutBoxDialog)
        return;
    // A full redraw restores everything the box covered.
    mDialogId = 0;
    mHead.Redraw();
}

bool GUIDialogManager::CloseDialogOnKey(int32_t key)
{
    // Only Return, Escape and F5 close a dialog. The about box counts as one because its id is not
    // 0.
    if (mDialogId == 0 || (key != kVKReturn && key != kVKEscape && key != kKeyF5))
        return false;
    CloseDialog();
    return true;
}

void GUIDialogManager::ForgetObject(const GUIObject* object)
{
    // Only the controller's link to the object is cut. The controller itself stays open.
    if (mDialogController && mDialogController->owner == object)
        mDialogController->owner = nullptr;
}
