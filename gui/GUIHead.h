// The editor's view manager: every object of the editor in one list ordered by layer, the
// current page, full and partial redraws and the idle tick. Its other jobs are done by the
// collaborators it owns: the value bridge, the input routing, the dialogs, layout editing, the
// layout file, the tool tip and the message box; the calls the objects and the editor host make
// keep their names here as forwards.
//
// User-interface thread only, except RequestRedraw (any thread). The editor host builds one
// when the editor opens and deletes it, with every object, when the editor closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EditorView.h"
#include "gui/GUIDialogManager.h"
#include "gui/GUIInputRouter.h"
#include "gui/GUILayoutEditor.h"
#include "gui/GUILayoutFile.h"
#include "gui/GUIMessageBox.h"
#include "gui/GUIObject.h"
#include "gui/GUIRect.h"
#include "gui/GUIToolTip.h"
#include "gui/GUIValueBridge.h"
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

    // ---- Dialogs and the about box (GUIDialogManager) ----
    // 0: the main view only; 500: the about box.
    int32_t GetDialogId() const { return mDialogs.GetDialogId(); }
    UIBaseDialog* GetDialogController() const { return mDialogs.GetDialogController(); }
    void OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant)
    {
        mDialogs.OpenDialog(position, dialogId, variant);
    }
    void CloseDialog() { mDialogs.CloseDialog(); }
    void MoveDialogObjects(int32_t dialogId, GUIPoint delta)
    {
        mDialogs.MoveDialogObjects(dialogId, delta);
    }
    GUIObject* FindAboutBox() const { return mDialogs.FindAboutBox(); }
    void ToggleAboutBox() { mDialogs.ToggleAboutBox(); }
    void CloseAboutBoxOnClick() { mDialogs.CloseAboutBoxOnClick(); }

    // ---- Idle and tool tips (GUIToolTip) ----
    // The 50 ms tick: a pending full redraw, else the objects' idle steps, and the tool tip.
    void OnIdle();
    bool IsToolTipShown() const { return mToolTip.IsShown(); }
    const GUIRect& GetToolTipRect() const { return mToolTip.GetRect(); }

    // Deactivates every active object; text-entry objects redraw; design mode redraws all.
    void DeactivateAll();

    // ---- Resynthesis view ----
    // The first object tagged "RSYN", when it is a resynthesis view, switches to its pole-zero
    // filter editor.
    void ShowPoleZeroEditor() override;

    // ---- State the collaborators share ----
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
    bool IsDesignMode() const { return mDesignMode != 0; }
    void SetDesignMode(bool on) { mDesignMode = on ? 1 : 0; }
    bool IsLayoutEditMode() const { return mLayoutEditMode != 0; }
    void SetLayoutEditMode(bool on) { mLayoutEditMode = on ? 1 : 0; }

    // ---- The editor host ----
    CUnifiedDC* GetRenderer() const { return mRenderer; }
    CEditorHost* GetEditorHost() const { return mHost; }
    // The editor host's parameter interface; null without a host.
    CPIBase* GetParameterInterface() const;

    // ---- The collaborators that do the view manager's jobs ----
    GUIValueBridge& GetValues() { return mValues; }
    GUIInputRouter& GetInput() { return mInput; }
    GUIDialogManager& GetDialogs() { return mDialogs; }
    GUILayoutEditor& GetLayoutEditor() { return mLayoutEditor; }
    GUILayoutFile& GetLayoutFile() { return mLayoutFile; }
    GUIToolTip& GetToolTip() { return mToolTip; }

    // ---- The value bridge (GUIValueBridge) ----
    static constexpr size_t kTextBufferSize = GUIValueBridge::kTextBufferSize;
    bool GetParameterValue(const CIParameter& d, float& out)
    {
        return mValues.GetParameterValue(d, out);
    }
    bool GetFloatValue(const CIParameter& d, float& out) { return mValues.GetFloatValue(d, out); }
    bool GetBoolValue(const CIParameter& d, uint8_t& out) { return mValues.GetBoolValue(d, out); }
    void FormatParameterValue(const CIParameter& d, char* text, size_t size)
    {
        mValues.FormatParameterValue(d, text, size);
    }
    const char* GetEngineText(uint32_t type, int32_t index)
    {
        return mValues.GetEngineText(type, index);
    }
    float QueryEngine(uint32_t type, int32_t index) { return mValues.QueryEngine(type, index); }
    bool SetParameterValue(const CIParameter& d, const void* data, int32_t size)
    {
        return mValues.SetParameterValue(d, data, size);
    }
    bool SetFloatValue(const CIParameter& d, float value)
    {
        return mValues.SetFloatValue(d, value);
    }
    bool SetIntValue(const CIParameter& d, uint8_t on) { return mValues.SetIntValue(d, on); }
    bool SetTextValue(const CIParameter& d, const char* text)
    {
        return mValues.SetTextValue(d, text);
    }
    bool SetParameterText(const CIParameter& d, const char* text)
    {
        return mValues.SetParameterText(d, text);
    }
    void SetParameter(uint32_t type, int32_t index, float value)
    {
        mValues.SetParameter(type, index, value);
    }
    bool BeginEdit(const CIParameter& d) { return mValues.BeginEdit(d); }
    bool EndEdit(const CIParameter& d) { return mValues.EndEdit(d); }
    int32_t GetMidiController(const CIParameter& d) { return mValues.GetMidiController(d); }
    void AssignMidiController(const CIParameter& d, int32_t controller)
    {
        mValues.AssignMidiController(d, controller);
    }
    void SetModWheelPosition(int32_t position) { mValues.SetModWheelPosition(position); }
    bool GetMenuValue(const CIParameter& d, int32_t& value)
    {
        return mValues.GetMenuValue(d, value);
    }
    int32_t StepItemValue(const CIParameter& d, int32_t value, int32_t key)
    {
        return mValues.StepItemValue(d, value, key);
    }
    CBrowser* GetBrowserSource(const GUIObject* browser)
    {
        return mValues.GetBrowserSource(browser);
    }

    // ---- Input routing (GUIInputRouter) ----
    void OnMouseDown(uint32_t flags, GUIPoint point) { mInput.OnMouseDown(flags, point); }
    void OnMouseUp(uint32_t flags, GUIPoint point) { mInput.OnMouseUp(flags, point); }
    void OnDoubleClick(uint32_t flags, GUIPoint point) { mInput.OnDoubleClick(flags, point); }
    void OnMouseMove(uint32_t flags, GUIPoint point) { mInput.OnMouseMove(flags, point); }
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData)
    {
        return mInput.OnKeyDown(key, character, keyData);
    }
    bool OnKeyUp(int32_t key, int32_t character, int32_t keyData, GUIPoint point)
    {
        return mInput.OnKeyUp(key, character, keyData, point);
    }
    void OnContextMenu(GUIPoint point) { mInput.OnContextMenu(point); }
    void OnMouseLeave() { mInput.OnMouseLeave(); }
    bool WantsKeyboard() const { return mInput.WantsKeyboard(); }
    void OnParameterMenu(int32_t value) { mInput.OnParameterMenu(value); }
    bool IsMenuOpen() const { return mInput.IsMenuOpen(); }
    CUIMenu& GetMenu() { return mInput.GetMenu(); }

    // ---- Layout editing (GUILayoutEditor) ----
    void OnLayoutMenu(int32_t value) { mLayoutEditor.OnLayoutMenu(value); }
    GUIObject* GetClipboardObject() const { return mLayoutEditor.GetClipboardObject(); }

    // ---- The layout file "TESSARAN.gui" and the built-in layout (GUILayoutFile) ----
    void LoadLayout() { mLayoutFile.LoadLayout(); }
    void LoadLayoutFrom(const std::string& path) { mLayoutFile.LoadLayoutFrom(path); }
    const std::string& GetLayoutProblem() const { return mLayoutFile.GetLayoutProblem(); }
    bool SaveLayout() { return mLayoutFile.SaveLayout(); }
    bool SaveLayoutIfChanged() { return mLayoutFile.SaveLayoutIfChanged(); }
    void MarkLayoutChanged() { mLayoutFile.MarkLayoutChanged(); }
    GUIObject* AddObject(const char tag[4], int32_t group, int32_t index, int32_t subIndex,
                         int32_t layer, int32_t dialogId, GUIPoint position, int32_t width,
                         int32_t height)
    {
        return mLayoutFile.AddObject(tag, group, index, subIndex, layer, dialogId, position, width,
                                     height);
    }
    void BuildDefaultLayout() { mLayoutFile.BuildDefaultLayout(); }

    // A line drawn in a box over the page's middle while the editor waits for something outside
    // it (a file dialog); empty for none. A change redraws the window at the next idle tick.
    void SetWaitMessage(const std::string& text);
    const std::string& GetWaitMessage() const { return mWaitMessage; }

    // ---- The editor's message box (GUIMessageBox), drawn over everything else ----
    GUIMessageBox& GetMessageBox() { return mMessageBox; }

private:
    void ForgetObject(const GUIObject* object);
    // The object belongs to the dialog that is open.
    bool InOpenDialog(const GUIObject& object) const;
    void DrawWaitMessage();
    void PaintWindow();
    void PaintWindowRect(const GUIRect& r);

    std::vector<std::unique_ptr<GUIObject>> mObjects;
    int32_t mPage = 1;
    CUnifiedDC* mRenderer = nullptr;
    CEditorHost* mHost = nullptr;
    GUIPoint mContextPoint;
    GUIObject* mCapturedObject = nullptr;
    GUIObject* mContextObject = nullptr;
    GUIObject* mHoverObject = nullptr;
    GUIPoint mMousePoint;
    int32_t mOpenMenuId = 0;
    std::atomic<bool> mRedrawRequested{false};
    uint8_t mLayoutEditMode = 0;
    uint8_t mDesignMode = 0;
    int mCurrentPart = 0;
    std::string mWaitMessage;
    GUIValueBridge mValues;
    GUIInputRouter mInput;
    GUIDialogManager mDialogs;
    GUILayoutEditor mLayoutEditor;
    GUILayoutFile mLayoutFile;
    GUIToolTip mToolTip;
    GUIMessageBox mMessageBox;
};
