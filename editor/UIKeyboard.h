// The on-screen keyboard (tag "KEYB"): seven octaves from note 12 that play notes into the
// synthesizer with the mouse and show which keys sound, whether the mouse, MIDI or the
// arpeggiator plays them.
//
// User-interface thread only. Notes go out through the value bridge as value type 50 (index 1
// plays note / 128, index 0 releases it); the keys' states come back as value type 24 by note.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"

class CUIKeyboard : public GUIObject
{
public:
    static constexpr int32_t kKeys = 84;
    static constexpr int32_t kLowestNote = 12;
    static constexpr int32_t kOctaveWidth = 77;
    static constexpr int32_t kWhiteHeight = 59;
    static constexpr int32_t kBlackHeight = 36;
    static constexpr int32_t kWhiteWidth = 10;
    static constexpr int32_t kBlackWidth = 6;

    CUIKeyboard() : GUIObject("KEYB") { }

    // The object defaults, then 540 x 60, no note held, every key shown up.
    void Init() override;
    // White keys first, then black ones, each in its state; nothing when not visible.
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // The window reports a quick second press as a double click only: it plays like a press, so
    // a key struck twice in a row sounds twice.
    void OnDoubleClick(uint32_t flags, GUIPoint point) override { OnMouseDown(flags, point); }
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Redraws once when any key's state differs from what was last drawn.
    void OnIdle(int32_t page) override;

    // The note under a point relative to the keyboard's corner; -1 outside the keys. Notes of
    // octave 7 (96 and above) come back as they are: the callers play nothing there.
    static int32_t NoteAt(GUIPoint relative);
    // Left edge of a key within its octave, and whether it is white.
    static int32_t KeyEdge(int32_t keyInOctave);
    static bool IsWhite(int32_t keyInOctave);
    int32_t HeldNote() const { return heldNote; }
    bool IsKeyShownDown(int32_t note) const;

    int32_t lowestNote = kLowestNote;
    int32_t heldNote = -1;
    uint8_t shownDown[kKeys] = {};

private:
    // A press or a drag at a window point: follows the key under it.
    void Follow(GUIPoint point);
    void Release();
    bool KeyDown(int32_t note);
};
