// The category buttons (tag "CATB"): a column of eighteen toggle buttons under a title, one bit
// each of a preset category mask, labelled with one of the five category vocabularies. The bound
// system value (166..170, vocabulary = index - 166) is the mask itself, a whole number carried
// as a float: in browse mode the preset list's filter, in edit mode the current program's
// attribute word.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "engine/ParamNames.h"
#include "gui/GUIObject.h"

class GUICatButtons : public GUIObject
{
public:
    static constexpr int32_t kButtons = 18;
    static constexpr int32_t kTitleHeight = 15;
    static constexpr int32_t kButtonPitch = 13;
    static constexpr uint32_t kBrowseColour = 0xC8FAFA; // set buttons while browse mode is on
    static constexpr uint32_t kEditColour = 0xC8FAC8;   // set buttons in edit mode
    static constexpr uint32_t kClearColour = 0x3B3026;
    static constexpr uint32_t kTitleColour = 0xDCDCDC;
    static constexpr uint32_t kTitleTextColour = 0x323232;

    GUICatButtons() : GUIObject("CATB") { }

    // The object defaults, then 120 x 249.
    void Init() override;
    GUIRect Draw() override;
    // A press below the title flips the button's bit of the mask and writes the mask.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // A quick second press arrives as a double click only; it flips the bit like a press.
    void OnDoubleClick(uint32_t flags, GUIPoint point) override { OnMouseDown(flags, point); }
    void OnMouseUp(uint32_t flags, GUIPoint point) override;

    // The vocabulary the binding selects (index - 166); outside 0..4 the labels are empty.
    int32_t Vocabulary() const { return descriptor.index - kCommandCategory0; }
    // The mask as the bound value holds it (negative or non-numbers read as 0).
    uint32_t ReadMask();

    uint32_t mask = 0; // as last read
};
