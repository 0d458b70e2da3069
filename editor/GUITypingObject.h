// What the objects the user types into share (the edit field and the edit selection): the text
// being typed with its caret, which blinks while the object is active, and how that text is
// drawn while it is typed.
//
// User-interface thread only.
#pragma once

#include "editor/TextEntry.h"
#include "gui/GUIObject.h"

class GUITypingObject : public GUIObject
{
public:
    static constexpr uint32_t kSelectedColour = 0x00FFFF;

    // The object defaults, an empty text and a visible caret.
    void Init() override;
    // While active the caret flips every blinkTicks idle ticks.
    void OnIdle(int32_t page) override;

    CTextEntry entry;
    int32_t blinkCounter = 0;
    uint8_t caretVisible = 1;

protected:
    GUITypingObject(const char tag[4], int32_t blinkTicks) : GUIObject(tag), mBlinkTicks(blinkTicks)
    { }

    // The text being typed from `left`, 2 pixels down, in font 0: all selected, in
    // kSelectedColour on black; otherwise in `colour` with the caret while it shows.
    void DrawEntry(int32_t left, uint32_t colour);

private:
    int32_t mBlinkTicks;
};
