// The base of the controls that edit one value over a continuous range (knob, slider, spin field,
// modulation wheel): vertical drags of 128 pixels for the whole range, fine drags with Shift, the
// default with Ctrl, steps by keys, the host's automation gesture around a drag, and the
// MIDI-controller badge while the MIDI-assignment display mode is on.
//
// User-interface thread only. The value lives in the synthesizer: every read and write goes
// through the view manager's value bridge by the descriptor.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"
#include "gui/GUIValueTravel.h"

class GUIContinous : public GUIObject
{
public:
    explicit GUIContinous(const char tag[4]) : GUIObject(tag) { }

    // The base defaults, then modulation amount and step value 0.
    void Init() override;
    // In MIDI-assignment mode activation also shows the mapped controller in the badge, ready
    // to be typed over; deactivation commits what was typed.
    void Activate() override;
    void Deactivate() override;
    // A press reads the value, lays it on the travel and opens the automation gesture; with Ctrl
    // it then writes the default inside that gesture.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // Closes the automation gesture.
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    // Follows the mouse rows since the previous event (GUIValueTravel); Ctrl writes the default.
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Page Up/Down, End, Home, Up, Down and Delete step the value (GUIValueTravel::Key); in
    // MIDI-assignment mode every key edits the badge instead.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;

    // The host's automation gesture (part parameters only; the view manager decides).
    bool BeginEdit();
    bool EndEdit();

    // The badge of any object: the mapped controller as text (empty when none), replaced by the
    // next digit typed. Selections share these.
    static void RefreshMidiBadge(GUIObject& object);
    // Reads the badge text as a controller number: empty removes the mapping, 0..126 maps it,
    // anything else (127 and above) is refused. The caret goes back to 0 in every case. Only
    // for descriptors with the MIDI-controller flag.
    static void CommitMidiBadge(GUIObject& object);

    // The value as the control last read it (0..1; 0 when the bridge has none).
    float ReadValue();

    GUIValueTravel travel;
    // Reserved for dragging a modulation amount (-63..63); nothing enables that mode.
    int32_t modulationAmount = 0;
    int32_t amountAtPress = 0;
};

// True while the process-wide MIDI-assignment display mode is on.
bool IsMidiAssignmentMode();
