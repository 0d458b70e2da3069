// The selection (tag "SLCT"): the label of its parameter's value on a field; a left click opens
// the value menu under the field, a right click the second menu at the click, keys step through
// the menu's items, and a chosen item becomes the value.
//
// User-interface thread only. Activation and deactivation edit the MIDI-controller badge as the
// continuous controls do.
#pragma once

#include "gui/GUIObject.h"

class GUISelection : public GUIObject
{
public:
    static constexpr uint32_t kTextColour = 0x141414;

    GUISelection() : GUISelection("SLCT") { }

    // The object defaults; no value text made yet.
    void Init() override;
    void Activate() override;
    void Deactivate() override;
    // Picture (image 1 while active) or white, the badge, the value text; answers the rectangle.
    GUIRect Draw() override;
    // Reached only without a value menu: the value snaps to a whole unit.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Page Up/Down, End, Home, Up and Down step through the value menu's items; in
    // MIDI-assignment mode every key edits the badge.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;
    // The chosen item's value becomes the value.
    bool OnMenuCommand(int32_t menuId, int32_t value) override;
    int32_t GetLeftClickMenu(GUIPoint /*point*/) override { return descriptor.menuId; }
    GUIPoint GetLeftClickMenuAnchor() override { return GUIPoint{x, y + height}; }
    // Remembers the click and answers the second menu.
    int32_t GetContextMenu(GUIPoint point) override;
    GUIPoint GetContextMenuAnchor() override { return contextPoint; }

    // The parameter's maximum, at least 1 so no value divides by zero.
    float Maximum() const;
    // Writes units / maximum.
    void WriteUnits(int32_t value);

    int32_t units = 0;
    int32_t textUnits = -1;
    char valueText[256] = {};
    GUIPoint contextPoint;

protected:
    explicit GUISelection(const char tag[4]) : GUIObject(tag) { }
};
