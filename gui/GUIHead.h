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
    const std::vector<std::unique_ptr<GUIObject>>& GetObjects() const { return m_objects; }
    // The first object in list order whose tag equals the four bytes; null when none does.
    GUIObject* FindObjectByTag(const char tag[4]) const;
    // The topmost object hit at the point ("GLSS" objects only in layout-edit mode); when none is
    // hit the first object of the list (the page background); null for an empty list.
    GUIObject* ObjectAt(GUIPoint point) const;

    // ---- Drawing ----
    // Every visible object in list order, with design-mode frames, then the whole window shown.
    void Redraw();
    // The visible objects above layer 0 that meet r redraw inside r; r is shown.
    void RedrawRect(const GUIRect& r);
    // Flags the whole editor for redrawing at its next idle tick (any thread).
    void RequestRedraw() override { m_redrawRequested.store(true); }
    // Reads and clears the flag.
    bool TakeRedrawRequest() { return m_redrawRequested.exchange(false); }

    // ---- Pages ----
    // Page = part x 3 + tab; the page masks have a bit per page.
    int32_t GetPage() const { return m_page; }
    // Sets the page and redraws.
    void SetPage(int32_t page);
    // Page switches (descriptors of index 140): dialogs 1..99 close; a sub-index below 10 selects
    // that part keeping the tab, 10 and above the tab (sub-index - 10) keeping the part; the
    // parameter interface then re-applies the page. Always false (the value bridge's result).
    bool SelectPage(const CIParameter& descriptor);
    // The current page again (a full redraw).
    void RefreshPage() override { SetPage(m_page); }
    // The part whose values the editor shows (written by the editor host).
    int GetCurrentPart() const override { return m_currentPart; }
    void SetCurrentPart(int part) { m_currentPart = part; }

    // ---- Dialogs and the about box ----
    // 0: the main view only; 500: the about box.
    int32_t GetDialogId() const { return m_dialogId; }
    UIBaseDialog* GetDialogController() const { return m_dialogController.get(); }
    // Closes an open dialog, then opens the dialog with the frame ("DLOG") of that id near the
    // position, with its controller (Algorithms in the .cpp). A dialog id without a frame opens
    // nothing.
    void OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant);
    // Deletes the controller, back to the main view, redraws; nothing when no dialog is open.
    void CloseDialog();
    // Adds the delta to the position of every object of the dialog.
    void MoveDialogObjects(int32_t dialogId, GUIPoint delta);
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
    bool IsToolTipShown() const { return m_tipShown != 0; }
    const GUIRect& GetToolTipRect() const { return m_tipRect; }

    // Deactivates every active object; text-entry objects redraw; design mode redraws all.
    void DeactivateAll();

    // ---- Resynthesis view ----
    // The first object tagged "RSYN", when it is a resynthesis view, switches to its pole-zero
    // filter editor.
    void ShowPoleZeroEditor() override;

    // ---- State the input routing and layout editing share ----
    GUIPoint GetMousePoint() const { return m_mousePoint; }
    void SetMousePoint(GUIPoint point) { m_mousePoint = point; }
    GUIObject* GetHoverObject() const { return m_hoverObject; }
    void SetHoverObject(GUIObject* object) { m_hoverObject = object; }
    GUIObject* GetCapturedObject() const { return m_capturedObject; }
    void SetCapturedObject(GUIObject* object) { m_capturedObject = object; }
    GUIObject* GetContextObject() const { return m_contextObject; }
    void SetContextObject(GUIObject* object) { m_contextObject = object; }
    GUIPoint GetContextPoint() const { return m_contextPoint; }
    void SetContextPoint(GUIPoint point) { m_contextPoint = point; }
    int32_t GetOpenMenuId() const { return m_openMenuId; }
    void SetOpenMenuId(int32_t id) { m_openMenuId = id; }
    bool IsMenuOpen() const { return m_menuOpen != 0; }
    void SetMenuOpen(bool open) { m_menuOpen = open ? 1 : 0; }
    bool IsDesignMode() const { return m_designMode != 0; }
    void SetDesignMode(bool on) { m_designMode = on ? 1 : 0; }
    bool IsLayoutEditMode() const { return m_layoutEditMode != 0; }
    void SetLayoutEditMode(bool on) { m_layoutEditMode = on ? 1 : 0; }

    // ---- The editor host ----
    CUnifiedDC* GetRenderer() const { return m_renderer; }
    CEditorHost* GetEditorHost() const { return m_host; }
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

    // ---- The layout file "TESSARAN.gui" in the data folder (GUIHeadLayout.cpp) ----
    // Reads the pictures into the user slots and appends the objects: nothing for a missing or
    // foreign file; the objects stop at a refused picture, at the end of the file or after
    // GUIResource::kMaxObjects. Objects bound to inactive descriptors are left out outside
    // layout-edit mode; the page background becomes 960 x 650. The list ends sorted by layer.
    void LoadLayout();
    void LoadLayoutFrom(const std::string& path);
    // Only in layout-edit mode: marks the pictures the objects use and writes the file through
    // a temporary file renamed over it. False when nothing was written.
    bool SaveLayout();
    bool SaveLayoutTo(const std::string& path);
    // Sets the used flag of every user slot 1..511 any object's image ids name.
    void MarkUsedBitmaps();

private:
    void ForgetObject(const GUIObject* object);
    void PaintWindow();
    void PaintWindowRect(const GUIRect& r);

    std::vector<std::unique_ptr<GUIObject>> m_objects;
    int32_t m_page = 1;
    int32_t m_dialogId = 0;
    CUnifiedDC* m_renderer = nullptr;
    CEditorHost* m_host = nullptr;
    GUIPoint m_contextPoint;
    GUIObject* m_capturedObject = nullptr;
    GUIObject* m_contextObject = nullptr;
    int32_t m_openMenuId = 0;
    std::unique_ptr<UIBaseDialog> m_dialogController;
    std::atomic<bool> m_redrawRequested{false};
    uint8_t m_layoutEditMode = 0;
    uint8_t m_designMode = 0;
    uint8_t m_menuOpen = 0;
    GUIPoint m_mousePoint;
    GUIPoint m_previousPoint;
    GUIObject* m_tipObject = nullptr;
    GUIObject* m_hoverObject = nullptr;
    uint8_t m_tipShown = 0;
    GUIRect m_tipRect;
    int m_currentPart = 0;
};
