// The view manager's input routing: mouse, keys and context menus to the pop-up menu and the
// objects, and what a menu choice does.
//
// User-interface thread only. Owned by the view manager, which forwards the window's input here.
#pragma once

#include <cstdint>

#include "gui/GUIHeadPart.h"
#include "gui/GUIRect.h"
#include "gui/UIMenu.h"

class GUIObject;

class GUIInputRouter : public GUIHeadPart
{
public:
    using GUIHeadPart::GUIHeadPart;

    // From the window: mouse flags are GUIObject::kMouseLeft, kMouseShift, kMouseCtrl (and 0x10
    // for the middle button); points are window pixels. An open pop-up menu takes every event;
    // otherwise a press captures the object under the mouse (or opens its left-click menu), the
    // captured object gets the drags, the release and the keys first, and the focus follows the
    // mouse. Every call first hides a shown tool tip. While the message box is shown, a press
    // (and its release), a double click or a right click only closes it.
    void OnMouseDown(uint32_t flags, GUIPoint point);
    void OnMouseUp(uint32_t flags, GUIPoint point);
    void OnDoubleClick(uint32_t flags, GUIPoint point);
    void OnMouseMove(uint32_t flags, GUIPoint point);
    // Keys (the keyboard and the wheel: Windows virtual-key codes with the translated
    // character); true when the editor handled the key, false to pass it on to the host. Only
    // the wheel produces key-up calls. A key going down closes the message box: Escape and
    // Return are then taken, every other key goes on as usual.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData);
    bool OnKeyUp(int32_t key, int32_t character, int32_t keyData, GUIPoint point);
    // The window's context-menu message (a right click).
    void OnContextMenu(GUIPoint point);
    // The pointer left the window: nothing is hovered, and the control that showed its value
    // because the pointer rested on it goes back to its label (a drag or a text field being
    // typed into keeps its control).
    void OnMouseLeave();
    // True while the view takes typing: a text field is being typed into or the menu is open.
    bool WantsKeyboard() const;
    // A choice of the pop-up menu: the entry's index in the menu table (nothing for 0 or less).
    void OnMenuResult(int32_t entry);
    // The handlers of the view manager's own menus: 1 layout (the layout editor's), 2 and 4
    // parameter, 3 colours.
    void OnParameterMenu(int32_t value);
    void OnColorSchemeMenu(int32_t value);
    // Dialog 10 at the context point, when the context object has a modulation dialog.
    void OpenModulationDialog();
    bool IsButtonDown() const { return mButtonDown != 0; }
    // The pop-up menu: while it is open it takes every input and the idle tick rests.
    bool IsMenuOpen() const { return mMenu.IsOpen(); }
    CUIMenu& GetMenu() { return mMenu; }

private:
    // A key going down (releasedAt null) or up: to the open menu, else to the captured object or
    // the one under the pointer.
    bool RouteKey(int32_t key, int32_t character, int32_t keyData, const GUIPoint* releasedAt);
    // Opens a menu of the table at the position (the menu table is the parameter interface's).
    // With a control, the entry of the control's value is marked and highlighted.
    void OpenMenu(GUIPoint position, int32_t menuId, const GUIObject* control = nullptr);
    bool Contains(const GUIObject* object) const;
    // Closes a shown message box; true when there was one (the input that closed it does nothing
    // more, and the release of a press that closed it neither).
    bool CloseMessageBox();

    CUIMenu mMenu{nullptr};
    uint8_t mButtonDown = 0;
    uint8_t mPressClosedMessage = 0; // the button held down closed the message box
    uint8_t mDropPending = 0;        // nothing starts a drag-and-drop yet
    void* mDropData = nullptr;
};
