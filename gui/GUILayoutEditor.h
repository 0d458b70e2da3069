// The view manager's layout editing: the layout menu, creating, pasting and deleting objects, and
// selecting and moving them in design mode.
//
// User-interface thread only. Owned by the view manager; the input routing drives it.
#pragma once

#include <cstdint>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"

class GUIObject;

class GUILayoutEditor : public GUIHeadPart
{
public:
    using GUIHeadPart::GUIHeadPart;

    // The layout menu's choices: the context point is first made even; 49 toggles design mode,
    // 50 opens the properties dialog at the context point, 51 deletes the context object, 56
    // pastes, 60 saves the layout and leaves layout-edit mode (and design mode with it); any
    // other value creates an object of that type id. Then a full redraw.
    void OnLayoutMenu(int32_t value);
    // An object of the type id (a picture for ids outside the table) at the context point, on
    // every page; while a dialog is open it joins that dialog at layer 11. Answers it.
    GUIObject* CreateObjectOfType(int32_t typeId);
    // A new object of the clipboard object's tag, copied from it, at the context point, on the
    // current page only and in the main view. Nothing without a clipboard object.
    GUIObject* PasteObject();
    // Removes and deletes the context object (closing the properties dialog that edits it
    // first), frees the user pictures no remaining object names, and redraws.
    void DeleteContextObject();
    // Design mode: every active object keeps where the point lies inside it (even pixels).
    void StartDragSelection(GUIPoint point);
    // Design mode: every active object moves with the point, kept inside the window and at 0
    // or above; then a full redraw.
    void DragSelection(GUIPoint point);
    // Design mode: a press on the page background starts a rubber band at the point.
    void StartRubberBand(GUIPoint point);
    // The release ends the band there and selects in it; false when no band was started.
    bool FinishRubberBand(GUIPoint point);
    void CancelRubberBand() { mRubberBand.active = 0; }
    // Design mode: the objects of the current page and of the open dialog (the main view when
    // none is open), above layer 0 and not dialog frames, that meet the rubber band (both end
    // points included) become the selection; then a full redraw.
    void SelectInRubberBand();

    // The object copied for pasting; null when none.
    void CopyObject(GUIObject* object);
    GUIObject* GetClipboardObject() const
    {
        return mClipboardFull != 0 ? mClipboardObject : nullptr;
    }
    // The object leaves the view: it can no longer be pasted.
    void ForgetObject(const GUIObject* object);

private:
    struct RubberBand
    {
        uint8_t active = 0;
        GUIPoint start;
        GUIPoint end;
    } mRubberBand;
    uint8_t mClipboardFull = 0;
    GUIObject* mClipboardObject = nullptr;
};
