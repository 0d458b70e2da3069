// The editor's view manager: controls, pages, input routing and every value between controls and
// the synthesizer.
// Minimal stand-in until the editor lands: it only records redraw requests and names the part the
// editor shows (always part 0).
#pragma once

#include <atomic>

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

private:
    std::atomic<bool> m_redrawRequested{false};
};
