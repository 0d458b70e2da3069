// The view manager's dialogs: the one open dialog with its controller, where it shows, and the
// about box.
//
// User-interface thread only. Owned by the view manager, which forwards its dialog calls here.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"
#include "gui/UIBaseDialog.h"

class GUIObject;

class GUIDialogManager : public GUIHeadPart
{
public:
    using GUIHeadPart::GUIHeadPart;

    // 0: the main view only; 500: the about box.
    int32_t GetDialogId() const { return mDialogId; }
    UIBaseDialog* GetDialogController() const { return mDialogController.get(); }
    // Closes an open dialog, then opens the dialog with the frame ("DLOG") of that id near the
    // position, with its controller (Algorithms in the .cpp). A dialog id without a frame opens
    // nothing.
    void OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant);
    // Deletes the controller, back to the main view, redraws; nothing when no dialog is open.
    void CloseDialog();
    // Adds the delta to the position of every object of the dialog.
    void MoveDialogObjects(int32_t dialogId, GUIPoint delta);
    // Moves the objects of the dialog that OpenDialog placed back by what it moved them.
    void PutDialogBack();
    // The open dialog whose objects OpenDialog moved (0 for none), and by how much.
    int32_t GetShiftedDialog() const { return mShiftedDialog; }
    GUIPoint GetDialogShift() const { return mDialogShift; }
    // The first object tagged "ABOX"; null when none.
    GUIObject* FindAboutBox() const;
    // Opens or closes the about box (dialog 500); nothing without an "ABOX" object. Opening it
    // over a dialog deletes that dialog's controller.
    void ToggleAboutBox();
    // The about box's own press: closes it.
    void CloseAboutBoxOnClick();
    // Return, Escape and F5 close an open dialog; true when one was closed.
    bool CloseDialogOnKey(int32_t key);
    // The object leaves the view: the controller no longer edits it.
    void ForgetObject(const GUIObject* object);
    // Deletes the controller without a redraw (the view manager is going away).
    void DeleteController() { mDialogController.reset(); }

private:
    int32_t mDialogId = 0;
    // The open dialog whose objects OpenDialog moved to where it shows, and by how much.
    int32_t mShiftedDialog = 0;
    GUIPoint mDialogShift{0, 0};
    std::unique_ptr<UIBaseDialog> mDialogController;
};
