// The editor's view manager: controls, pages, input routing and every value between controls and
// the synthesizer.
// Minimal stand-in until the editor lands: it records redraw requests, names the part the editor
// shows (always part 0) and keeps the list of controls, which stays empty until the editor's
// layout exists.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "gui/GUIObject.h"

class GUIHead
{
public:
    GUIHead() = default;
    virtual ~GUIHead() = default;

    GUIHead(const GUIHead&) = delete;
    GUIHead& operator=(const GUIHead&) = delete;

    // Flags the whole editor for redrawing at its next idle tick (any thread).
    void RequestRedraw() { m_redrawRequested.store(true); }
    // Reads and clears the flag (the idle tick).
    bool TakeRedrawRequest() { return m_redrawRequested.exchange(false); }
    // The part whose values the editor shows.
    int GetCurrentPart() const { return 0; }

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
    std::atomic<bool> m_redrawRequested{false};
    std::vector<std::unique_ptr<GUIObject>> m_objects;
};
