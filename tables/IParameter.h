// Descriptor of one value or layout property that an editor control can be bound to.
#pragma once

#include <cstdint>

// Kind of a descriptor: what it describes.
enum EParamKind : int32_t
{
    kParamKindSynth = 0,  // a value of the synthesizer
    kParamKindLayout = 1, // a property of the editor's layout (kinds 2..5 are inert)
};

// Group of a descriptor: which family of values its index addresses.
enum EParamGroup : int32_t
{
    kParamGroupPart = 0,      // part parameters 0..263 of the current program
    kParamGroupMix = 1,       // mix parameters of the current part
    kParamGroupGlobal = 2,    // global parameters
    kParamGroupSystem = 3,    // system parameters and synth commands
    kParamGroupDialog = 4,    // properties of a control in the layout dialog
    kParamGroupPage = 5,      // page switch; index 140, the sub-index selects the tab
    kParamGroupValueType = 7, // the index is itself the editor value type (tempo: 13)
    kParamGroupNone = 8,      // no value; reads as 0
    kParamGroupRecorder = 9,  // wave recorder
    kParamGroupBrowser = 10,  // browser models: 1 the preset browser, 2 the analysis-file browser
};

// How a control presents its value.
enum EParamDisplay : int32_t
{
    kDisplayPlain = 0,   // the browser records
    kDisplaySwitch = 1,  // switches and buttons
    kDisplayPercent = 2, // envelope sustain levels
    kDisplayVolume = 3,  // volume in dB
    kDisplayTime = 4,    // times in seconds
    kDisplayInteger = 5,
    kDisplayCents = 6, // fine tune
    kDisplayPan = 7,
    kDisplaySemitones = 8,
    kDisplayRate = 9,       // LFO rates
    kDisplayKnob10 = 10,    // formats like kDisplayKnob
    kDisplayKnob11 = 11,    // formats like kDisplayKnob
    kDisplaySelection = 12, // label of the value in the record's value menu
    kDisplayKnob = 13,      // plain knobs
    kDisplayNumber = 14,    // numbers
    kDisplayText = 15,      // texts and files
};

// Behaviour bits of a descriptor.
enum EParamFlags : int32_t
{
    kParamFlagMidiAssignable = 0x20, // shows and accepts a learnt MIDI controller number
    kParamFlagOneShot = 0x40,        // one-shot command button
    kParamFlagMomentary = 0x80,      // button is 1 while pressed, 0 on release
    kParamFlagSwapImages = 0x100,    // button draws its two images in swapped order
};

// One descriptor. The texts point at static strings: a record owns nothing and copying it
// copies the pointers. Read-only once placed in the parameter table.
class CIParameter
{
public:
    // Default: a plain switch-like record; scale and maximum 1, step 0.1, empty name and long
    // name, no description, active.
    CIParameter();
    // Keyed: kind, group, index and sub-index; everything else as the default.
    CIParameter(int32_t kind, int32_t group, int32_t index, int32_t subIndex);
    // Active: every field but the active byte, which is 1.
    CIParameter(int32_t kind, int32_t group, int32_t index, int32_t subIndex, int32_t displayType,
                int32_t flags, float scale, float minimum, float maximum, float defaultValue,
                float step, int32_t menuId, int32_t secondMenuId, int32_t reserved,
                const char* name, const char* longName, const char* description, uint8_t mark);
    // Full: every field.
    CIParameter(int32_t kind, int32_t group, int32_t index, int32_t subIndex, int32_t displayType,
                int32_t flags, float scale, float minimum, float maximum, float defaultValue,
                float step, int32_t menuId, int32_t secondMenuId, int32_t reserved,
                const char* name, const char* longName, const char* description, uint8_t mark,
                uint8_t active);
    virtual ~CIParameter() = default;

    CIParameter(const CIParameter&) = default;
    CIParameter& operator=(const CIParameter&) = default;

    // The state a control starts from before the layout binds it: no group, index or menu,
    // range 0..1, default 0.5, no name or description, active. Kind, scale and long name stay.
    void Reset();

    // The short label drawn at the control; the same for every part; never null (the empty text
    // for a reset descriptor).
    const char* GetName(int32_t part) const;

    int32_t kind = 0;  // 0 a synthesizer value, 1 a property of the editor itself
    int32_t group = 0; // EParamGroup
    int32_t index = 0;
    int32_t subIndex = 0;
    int32_t displayType = 0; // EParamDisplay
    int32_t flags = 0;       // EParamFlags
    float scale = 1.0f;      // equals the maximum; not read
    float minimum = 0.0f;
    float maximum = 1.0f;      // steps = integer part of maximum - minimum
    float defaultValue = 0.0f; // fraction of the steps
    float step = 0.1f;         // page step as a fraction of the steps
    int32_t menuId = 0;        // value menu of a selection; 0 none
    int32_t secondMenuId = 0;  // menu opened by a right click; 0 none
    int32_t reserved = 0;
    const char* name = "";
    const char* longName = "";
    const char* description = nullptr; // tool tip; null: none
    uint8_t mark = 0;
    uint8_t active = 1; // 0: layout controls bound to it are skipped outside layout editing
};
