// The editor's view manager: every object of the editor in one list ordered by layer, the
// current page and the open dialog, full and partial redraws, the idle tick with its tool tips,
// the about box, and the services through which objects reach the editor host.
//
// User-interface thread only, except RequestRedraw (any thread). The editor host builds one
// when the editor opens and deletes it, with every object, when the editor closes. Input
// routing, the value bridge, menus, the layout file and layout-edit mode build on this class.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EditorView.h"
#include "gui/GUIObject.h"
#include "gui/GUIRect.h"
#include "gui/UIBaseDialog.h"
#include "gui/UIMenu.h"

class CBrowser;
class CEditorHost;
class CPIBase;
class CUnifiedDC;

// True when the object's tag is one of the text-entry tags "EDIT", "EDTB" and "EDTS".
bool IsEditFieldTag(const GUIObject* object);

class GUIHead : public CEditorView
{
public:
    static constexpr int32_t kAboutBoxDialog = 500;
    static constexpr uint32_t kTipColour = 0xC8FFFF;
    static constexpr uint32_t kFrameColour = 0xC4C4A0;
    // The dialogs the view opens itself, and the items of its parameter and layout menus that
    // act on an object.
    static constexpr int32_t kPropertiesDialog = 1;
    static constexpr int32_t kModulationDialog = 10;
    static constexpr int32_t kItemProperties = 50;
    static constexpr int32_t kItemDelete = 51;
    // The page switches: index 140 of the page group; pages are part x 3 + tab.
    static constexpr int32_t kPageSwitchIndex = 140;
    static constexpr int32_t kTabsPerPart = 3;

    // The renderer of the editor window and the editor host (either may be null in tests).
    // Page 1, the main view, no dialog; the MIDI-controller badges are switched off.
    explicit GUIHead(CUnifiedDC* renderer = nullptr, CEditorHost* host = nullptr);
    // Deletes every object, then the dialog controller.
    virtual ~GUIHead();

    GUIHead(const GUIHead&) = delete;
    GUIHead& operator=(const GUIHead&) = delete;

    // ---- The object list ----
    // Takes the object, gives it the renderer and this view manager and inserts it after every
    // object whose layer (as unsigned) is not above its own. Answers the object.
    GUIObject* AddObject(std::unique_ptr<GUIObject> object);
    // Takes the object out of the list (and out of every reference the view manager keeps);
    // null when it is not in the list.
    std::unique_ptr<GUIObject> RemoveObject(GUIObject* object);
    // Deletes every object.
    void DeleteObjects();
    // Sorts the list again by layer, stable, layers compared as unsigned (after layers changed).
    void SortObjects();
    const std::vector<std::unique_ptr<GUIObject>>& GetObjects() const { return mObjects; }
    // The first object in list order whose tag equals the four bytes; null when none does.
    GUIObject* FindObjectByTag(const char tag[4]) const;
    // The topmost object hit at the point ("GLSS" objects only in layout-edit mode); when none is
    // hit the first object of the list (the page background); null for an empty list.
    GUIObject* ObjectAt(GUIPoint point) const;

    // ---- Drawing ----
    // Every visible object in list order, with design-mode frames, then the whole window shown.
    // The open dialog's objects come after the page's whatever their layers, so nothing of the
    // page paints over an open dialog (hit testing takes them first in the same way).
    void Redraw();
    // The visible objects above layer 0 that meet r redraw inside r, the open dialog's last; r
    // is shown.
    void RedrawRect(const GUIRect& r);
    // Flags the whole editor for redrawing at its next idle tick (any thread).
    void RequestRedraw() override { mRedrawRequested.store(true); }
    // Reads and clears the flag.
    bool TakeRedrawRequest() { return mRedrawRequested.exchange(false); }

    // ---- Pages ----
    // Page = part x 3 + tab; the page masks have a bit per page.
    int32_t GetPage() const { return mPage; }
    // Sets the page and redraws.
    void SetPage(int32_t page);
    // Page switches (descriptors of index 140): dialogs 1..99 close; a sub-index below 10 selects
    // that part keeping the tab, 10 and above the tab (sub-index - 10) keeping the part; the
    // parameter interface then re-applies the page. Always false (the value bridge's result).
    bool SelectPage(const CIParameter& descriptor);
    // The current page again (a full redraw).
    void RefreshPage() override { SetPage(mPage); }
    // The part whose values the editor shows (written by the editor host).
    int GetCurrentPart() const override { return mCurrentPart; }
    void SetCurrentPart(int part) { mCurrentPart = part; }

    // ---- Dialogs and the about box ----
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
    // The first object tagged "ABOX"; null when none.
    GUIObject* FindAboutBox() const;
    // Opens or closes the about box (dialog 500); nothing without an "ABOX" object. Opening it
    // over a dialog deletes that dialog's controller.
    void ToggleAboutBox();
    // The about box's own press: closes it.
    void CloseAboutBoxOnClick();

    // ---- Idle and tool tips ----
    // The 50 ms tick: a pending full redraw, else the objects' idle steps, and the tool tip.
    void OnIdle();
    // Shows the hover object's tip after it has rested for a tick; hides it when the mouse
    // leaves the object.
    void UpdateToolTip();
    void ShowToolTip();
    bool IsToolTipShown() const { return mTipShown != 0; }
    const GUIRect& GetToolTipRect() const { return mTipRect; }

    // Deactivates every active object; text-entry objects redraw; design mode redraws all.
    void DeactivateAll();

    // ---- Resynthesis view ----
    // The first object tagged "RSYN", when it is a resynthesis view, switches to its pole-zero
    // filter editor.
    void ShowPoleZeroEditor() override;

    // ---- State the input routing and layout editing share ----
    GUIPoint GetMousePoint() const { return mMousePoint; }
    void SetMousePoint(GUIPoint point) { mMousePoint = point; }
    GUIObject* GetHoverObject() const { return mHoverObject; }
    void SetHoverObject(GUIObject* object) { mHoverObject = object; }
    GUIObject* GetCapturedObject() const { return mCapturedObject; }
    void SetCapturedObject(GUIObject* object) { mCapturedObject = object; }
    GUIObject* GetContextObject() const { return mContextObject; }
    void SetContextObject(GUIObject* object) { mContextObject = object; }
    GUIPoint GetContextPoint() const { return mContextPoint; }
    void SetContextPoint(GUIPoint point) { mContextPoint = point; }
    int32_t GetOpenMenuId() const { return mOpenMenuId; }
    void SetOpenMenuId(int32_t id) { mOpenMenuId = id; }
    // The pop-up menu: while it is open it takes every input and the idle tick rests.
    bool IsMenuOpen() const { return mMenu.IsOpen(); }
    CUIMenu& GetMenu() { return mMenu; }
    bool IsDesignMode() const { return mDesignMode != 0; }
    void SetDesignMode(bool on) { mDesignMode = on ? 1 : 0; }
    bool IsLayoutEditMode() const { return mLayoutEditMode != 0; }
    void SetLayoutEditMode(bool on) { mLayoutEditMode = on ? 1 : 0; }

    // ---- The editor host ----
    CUnifiedDC* GetRenderer() const { return mRenderer; }
    CEditorHost* GetEditorHost() const { return mHost; }
    // The editor host's parameter interface; null without a host.
    CPIBase* GetParameterInterface() const;
    // The host's value of (value type, index); 0 without a host.
    float QueryEngine(uint32_t type, int32_t index);
    // Writes (value type, index) through the host, then lets the parameter interface check the
    // filter view.
    void SetParameter(uint32_t type, int32_t index, float value);
    // The MIDI controller mapped to the descriptor's group and index; -1 without a host.
    int32_t GetMidiController(const CIParameter& descriptor);
    // Maps the controller number to the descriptor's group and index (-1 removes the mapping).
    void AssignMidiController(const CIParameter& descriptor, int32_t controller);

    // ---- Input routing (GUIHeadInput.cpp) ----
    // From the window: mouse flags are GUIObject::kMouseLeft, kMouseShift, kMouseCtrl (and 0x10
    // for the middle button); points are window pixels. An open pop-up menu takes every event;
    // otherwise a press captures the object under the mouse (or opens its left-click menu), the
    // captured object gets the drags, the release and the keys first, and the focus follows the
    // mouse. Every call first hides a shown tool tip.
    void OnMouseDown(uint32_t flags, GUIPoint point);
    void OnMouseUp(uint32_t flags, GUIPoint point);
    void OnDoubleClick(uint32_t flags, GUIPoint point);
    void OnMouseMove(uint32_t flags, GUIPoint point);
    // Keys (the keyboard and the wheel: Windows virtual-key codes with the translated
    // character); true when the editor handled the key, false to pass it on to the host. Only
    // the wheel produces key-up calls.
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
    // The handlers of the view manager's own menus: 1 layout (below), 2 and 4 parameter, 3
    // colours.
    void OnParameterMenu(int32_t value);
    void OnColorSchemeMenu(int32_t value);
    // Dialog 10 at the context point, when the context object has a modulation dialog.
    void OpenModulationDialog();
    bool IsButtonDown() const { return mButtonDown != 0; }
    // The object copied for pasting (layout-edit mode); null when none.
    GUIObject* GetClipboardObject() const
    {
        return mClipboardFull != 0 ? mClipboardObject : nullptr;
    }

    // ---- Layout editing (GUIHeadLayoutEdit.cpp) ----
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
    // Design mode: the objects of the current page and of the open dialog (the main view when
    // none is open), above layer 0 and not dialog frames, that meet the rubber band (both end
    // points included) become the selection; then a full redraw.
    void SelectInRubberBand();

    // ---- The value bridge (GUIHeadValues.cpp) ----
    // Controls hold no values: they read and write their descriptor's value here. Kind 0
    // (synthesizer values) goes through the editor host by (value type, index) chosen by the
    // group: 0 part (0, index), 1 mix (1, index), 2 global (2, index), 3 system (9, index),
    // 7 direct (index, 0) for reading and (index, sub-index) for writing, 9 recorder (54,
    // index), 8 none (reads 0, writes nothing); other groups fail. Kind 1: group 4 goes to the
    // open dialog's controller, group 5 is the page switch. Kinds 2 to 5 are accepted without
    // effect.
    static constexpr size_t kTextBufferSize = 256;
    // The value; a switch (display type 1) reads 1 for a value above 0, else 0. False when
    // nothing answers (no host, no dialog controller, another group).
    bool GetParameterValue(const CIParameter& descriptor, float& out);
    bool GetFloatValue(const CIParameter& descriptor, float& out);
    bool GetBoolValue(const CIParameter& descriptor, uint8_t& out);
    // The value text, into text (size bytes, at least 1): the synthesizer's own text for
    // synthesizer groups, nothing for group 8, else formatted by display type.
    void FormatParameterValue(const CIParameter& descriptor, char* text, size_t size);
    // The host's text of (value type, index) in the view manager's buffer (kept between calls).
    const char* GetEngineText(uint32_t type, int32_t index);
    // The one routing point of changes. Data of size 1 is an on/off byte, of size 4 a float,
    // any other size a text of that length (not necessarily terminated); texts of other sizes
    // go through SetTextValue. Synthesizer switches (display type 1) send 1.0 or 0.0; a part
    // parameter also lets the parameter interface check the filter view; the OK and Cancel
    // fields of a dialog close it after its controller took the value.
    bool SetParameterValue(const CIParameter& descriptor, const void* data, int32_t size);
    bool SetFloatValue(const CIParameter& descriptor, float value);
    bool SetIntValue(const CIParameter& descriptor, uint8_t on);
    bool SetTextValue(const CIParameter& descriptor, const char* text);
    // A text field commits: selections and texts (display types 12, 15) of system parameters
    // go to the synthesizer as text, others as a text value; numbers (14) are read as a decimal
    // integer. A typed number or text for any other synthesizer value counts steps of the
    // descriptor's range (clamped to 0..1 of it) and is refused when it is not a number. False
    // for other display types.
    bool SetParameterText(const CIParameter& descriptor, const char* text);
    // The host's automation gesture around a part parameter's change; false for other groups
    // or without a host.
    bool BeginEdit(const CIParameter& descriptor);
    bool EndEdit(const CIParameter& descriptor);
    // The modulation wheel's position 0..127.
    void SetModWheelPosition(int32_t position);
    // The value of the descriptor's value menu that the control's value selects; false when
    // the descriptor has no menu or no value.
    bool GetMenuValue(const CIParameter& descriptor, int32_t& value);
    // The next, previous, first or last value of the descriptor's value menu for a navigation
    // key; the value itself without a menu.
    int32_t StepItemValue(const CIParameter& descriptor, int32_t value, int32_t key);
    // The list model a browser control shows; null when none.
    CBrowser* GetBrowserSource(const GUIObject* browser);

    // ---- The layout file "TESSARAN.gui" in the data folder (GUIHeadLayout.cpp) ----
    // Reads the pictures into the user slots and appends the objects: nothing for a missing or
    // foreign file; the objects stop at a refused picture, at the end of the file or after
    // GUIResource::kMaxObjects. Objects bound to inactive descriptors are left out outside
    // layout-edit mode; the page background becomes 960 x 650. The list ends sorted by layer.
    // A file that is missing or does not read leaves a message naming the file and its folder,
    // logged once per message; the view draws it while it holds no objects.
    void LoadLayout();
    void LoadLayoutFrom(const std::string& path);
    // Empty after a layout was read.
    const std::string& GetLayoutProblem() const { return mLayoutProblem; }
    // A line drawn in a box over the page's middle while the editor waits for something outside
    // it (a file dialog); empty for none. A change redraws the window at the next idle tick.
    void SetWaitMessage(const std::string& text);
    const std::string& GetWaitMessage() const { return mWaitMessage; }
    // Only in layout-edit mode: marks the pictures the objects use and writes the file through
    // a temporary file renamed over it. False when nothing was written.
    bool SaveLayout();
    bool SaveLayoutTo(const std::string& path);
    // Saves as SaveLayout does, but only when the layout was changed since it was loaded or last
    // saved this way (objects created, pasted, deleted, moved or given properties): entering
    // layout-edit mode and leaving it, or closing the editor, leaves the file as it was.
    bool SaveLayoutIfChanged();
    // Layout editing changed the objects (user-interface thread).
    void MarkLayoutChanged() { mLayoutChanged = 1; }
    bool IsLayoutChanged() const { return mLayoutChanged != 0; }
    // Sets the used flag of every user slot 1..511 any object's image ids name.
    void MarkUsedBitmaps();

    // ---- The built-in default layout (GUIHeadLayout.cpp) ----
    // An object of the tag with the renderer, this view manager, the layer, dialog id, position
    // and size, bound to the parameter table's entry (group, index, sub-index) when the index is
    // 0 or more (the defaults when the table has none), appended. Answers it.
    GUIObject* AddObject(const char tag[4], int32_t group, int32_t index, int32_t subIndex,
                         int32_t layer, int32_t dialogId, GUIPoint position, int32_t width,
                         int32_t height);
    // The properties dialog (dialog 1): its frame at (0, 0), 400 x 200, in layer 10, and in
    // layer 11 its fields: the number fields of x, y, width, height, the binding, page mask,
    // layer and dialog id, the sixteen picture names and the OK and Cancel buttons.
    void BuildPropertiesDialog();
    // The layout without a layout file: the page background, one knob bound to part parameter 1 in
    // layer 2 at (100, 100), 20 x 20, and the properties dialog.
    void BuildDefaultLayout();

private:
    // How the data handed to the value bridge is to be read.
    enum class DataKind
    {
        Float,
        Byte,
        Int,
        Text
    };
    bool GetParameterData(const CIParameter& descriptor, void* out);
    bool SetParameterData(const CIParameter& descriptor, const void* data, int32_t size,
                          DataKind kind);
    void HideToolTip();
    // Opens a menu of the table at the position (the menu table is the parameter interface's).
    // With a control, the entry of the control's value is marked and highlighted.
    void OpenMenu(GUIPoint position, int32_t menuId, const GUIObject* control = nullptr);
    bool CloseDialogOnKey(int32_t key);
    bool Contains(const GUIObject* object) const;

    void ForgetObject(const GUIObject* object);
    // The object belongs to the dialog that is open.
    bool InOpenDialog(const GUIObject& object) const;
    void NoteLayoutProblem(const std::string& path);
    void DrawLayoutProblem();
    void DrawWaitMessage();
    void PaintWindow();
    void PaintWindowRect(const GUIRect& r);

    std::vector<std::unique_ptr<GUIObject>> mObjects;
    int32_t mPage = 1;
    int32_t mDialogId = 0;
    // The open dialog whose objects OpenDialog moved to where it shows, and by how much.
    int32_t mShiftedDialog = 0;
    GUIPoint mDialogShift{0, 0};
    CUnifiedDC* mRenderer = nullptr;
    CEditorHost* mHost = nullptr;
    GUIPoint mContextPoint;
    GUIObject* mCapturedObject = nullptr;
    GUIObject* mContextObject = nullptr;
    int32_t mOpenMenuId = 0;
    std::unique_ptr<UIBaseDialog> mDialogController;
    std::atomic<bool> mRedrawRequested{false};
    uint8_t mLayoutEditMode = 0;
    uint8_t mDesignMode = 0;
    uint8_t mLayoutChanged = 0;
    CUIMenu mMenu{nullptr};
    uint8_t mButtonDown = 0;
    struct RubberBand
    {
        uint8_t active = 0;
        GUIPoint start;
        GUIPoint end;
    } mRubberBand;
    uint8_t mDropPending = 0; // nothing starts a drag-and-drop yet
    void* mDropData = nullptr;
    uint8_t mClipboardFull = 0;
    GUIObject* mClipboardObject = nullptr;
    char mTextBuffer[kTextBufferSize] = {};
    GUIPoint mMousePoint;
    GUIPoint mPreviousPoint;
    GUIObject* mTipObject = nullptr;
    GUIObject* mHoverObject = nullptr;
    uint8_t mTipShown = 0;
    GUIRect mTipRect;
    int mCurrentPart = 0;
    std::string mLayoutProblem;
    std::string mWaitMessage;
};
