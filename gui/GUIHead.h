// The editor's view manager: controls, pages, input routing and every value between controls and
// the synthesizer.
// Minimal stand-in until the editor lands: it records redraw requests, keeps the part the editor
// shows, the open dialog's id and the list of controls, which stays empty until the editor's
// layout exists; the layout, drawing and idle calls the editor host makes do what the stand-in
// can (nothing to load, a pending full redraw consumed at the idle tick).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/EditorView.h"
#include "gui/GUIObject.h"
#include "gui/PoleZeroView.h"

class CUnifiedDC;
class CVSTEditor;

class GUIHead : public CEditorView
{
public:
    // The editor host builds it on open with its surface and itself; every opening turns the
    // MIDI-controller badges off.
    GUIHead() = default;
    GUIHead(CUnifiedDC* surface, CVSTEditor* editor);
    virtual ~GUIHead() = default;

    GUIHead(const GUIHead&) = delete;
    GUIHead& operator=(const GUIHead&) = delete;

    // Flags the whole editor for redrawing at its next idle tick (any thread).
    void RequestRedraw() override { m_redrawRequested.store(true); }
    // Reads and clears the flag (the idle tick).
    bool TakeRedrawRequest() { return m_redrawRequested.exchange(false); }
    // The part whose values the editor shows (written by the editor host).
    int GetCurrentPart() const override { return m_currentPart; }
    void SetCurrentPart(int part) { m_currentPart = part; }

    // The editor host's calls on open, idle and close (user-interface thread).
    void LoadLayout() {}
    void SaveLayout() {}
    void Redraw() { m_redrawRequested.store(false); }
    void OnIdle() { TakeRedrawRequest(); }
    // The first control tagged "RSYN", when it is a resynthesis view, switches to its pole-zero
    // filter editor (user-interface thread).
    void ShowPoleZeroEditor() override
    {
        if (auto* view = dynamic_cast<CPoleZeroView*>(FindObjectByTag("RSYN")))
            view->ShowPoleZeroEditor();
    }

    // Dialogs (user-interface thread). The open dialog's id: 0 while only the main view shows.
    int GetDialogId() const { return m_dialogId; }
    // Closes any open dialog and opens dialog `id` with its top left corner near (x, y); the
    // variant selects a dialog's flavour. The stand-in has no dialog frames to place: it records
    // the id and requests a full redraw.
    void OpenDialog(int x, int y, int id, int variant)
    {
        (void)x;
        (void)y;
        (void)variant;
        m_dialogId = id;
        RequestRedraw();
    }
    // Closes the open dialog, when there is one, and requests a full redraw.
    void CloseDialog()
    {
        if (m_dialogId == 0)
            return;
        m_dialogId = 0;
        RequestRedraw();
    }

    // Takes ownership of a control and appends it to the list (user-interface thread).
    void AddObject(std::unique_ptr<GUIObject> object) { m_objects.push_back(std::move(object)); }
    // The first control in list order whose tag equals the four bytes; null when none does.
    GUIObject* FindObjectByTag(const char tag[4]) const
    {
        for (const auto& object : m_objects)
            if (object->HasTag(tag))
                return object.get();
        return nullptr;
    }

private:
    CUnifiedDC* m_surface = nullptr;
    CVSTEditor* m_editor = nullptr;
    int m_currentPart = 0;
    int m_dialogId = 0;
    std::atomic<bool> m_redrawRequested{false};
    std::vector<std::unique_ptr<GUIObject>> m_objects;
};
