// A window owner for tests: records every input call the window makes, in order, as text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gui/WindowInput.h"

// Serves as both window owner and input handler: GetWindowInput hands the window this same object,
// so every input call lands in the members below.
class InputRecorder : public CWindowOwner, public CWindowInput
{
public:
    // One entry per recorded call, in arrival order; pointer calls read like "down 0x1 10,20",
    // with flags in hex and zero flags printed as plain "0".
    std::vector<std::string> calls;
    int paints = 0;
    int timerTicks = 0;
    bool takeKeys = true;       // what OnKeyDown answers
    bool wantsKeyboard = false; // what WantsKeyboard answers

    CWindowInput* GetWindowInput() override { return this; }
    void OnWindowPaint() override { ++paints; }
    void OnWindowTimer() override { ++timerTicks; }

    void OnMouseDown(uint32_t flags, GUIPoint p) override { Add("down", flags, p); }
    void OnMouseUp(uint32_t flags, GUIPoint p) override { Add("up", flags, p); }
    void OnDoubleClick(uint32_t flags, GUIPoint p) override { Add("double", flags, p); }
    void OnMouseMove(uint32_t flags, GUIPoint p) override { Add("move", flags, p); }
    bool OnKeyDown(uint32_t key, char character, uint32_t keyData) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "keydown %u '%c' %u", key,
                      character != 0 ? character : '-', keyData & 0xFFFFu);
        calls.push_back(text);
        return takeKeys;
    }
    bool WantsKeyboard() override { return wantsKeyboard; }
    void OnMouseLeave() override { calls.push_back("leave"); }
    bool OnKeyUp(uint32_t key, char character, uint32_t, GUIPoint p) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "keyup %u '%c' %d,%d", key,
                      character != 0 ? character : '-', p.x, p.y);
        calls.push_back(text);
        // Key releases are always reported as handled, unlike OnKeyDown, which answers takeKeys.
        return true;
    }
    void OnContextMenu(GUIPoint p) override { Add("context", 0, p); }

    // The calls without pointer moves.
    std::vector<std::string> WithoutMoves() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind("move", 0) != 0)
                out.push_back(c);
        return out;
    }

private:
    void Add(const char* what, uint32_t flags, GUIPoint p)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %#x %d,%d", what, flags, p.x, p.y);
        calls.push_back(text);
    }
};
