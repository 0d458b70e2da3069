// The value bridge: controls hold no values; they read and write their descriptor's value here.
//
// User-interface thread only. Owned by the view manager, which forwards its value calls here.
#pragma once

#include <cstddef>
#include <cstdint>

class CBrowser;
class CEditorHost;
class CIParameter;
class GUIHead;
class GUIObject;

// Kind 0 (synthesizer values) goes through the editor host by (value type, index) chosen by the
// group: 0 part (0, index), 1 mix (1, index), 2 global (2, index), 3 system (9, index), 7 direct
// (index, 0) for reading and (index, sub-index) for writing, 9 recorder (54, index), 8 none
// (reads 0, writes nothing); other groups fail. Kind 1: group 4 goes to the open dialog's
// controller, group 5 is the page switch. Kinds 2 to 5 are accepted without effect.
class GUIValueBridge
{
public:
    static constexpr size_t kTextBufferSize = 256;

    explicit GUIValueBridge(GUIHead& head);
    GUIValueBridge(const GUIValueBridge&) = delete;
    GUIValueBridge& operator=(const GUIValueBridge&) = delete;

    // ---- Reading ----
    // The value; a switch (display type 1) reads 1 for a value above 0, else 0. False when
    // nothing answers (no host, no dialog controller, another group).
    bool GetParameterValue(const CIParameter& descriptor, float& out);
    bool GetFloatValue(const CIParameter& descriptor, float& out);
    bool GetBoolValue(const CIParameter& descriptor, uint8_t& out);
    // The value text, into text (size bytes, at least 1): the synthesizer's own text for
    // synthesizer groups, nothing for group 8, else formatted by display type.
    void FormatParameterValue(const CIParameter& descriptor, char* text, size_t size);
    // The host's text of (value type, index) in the bridge's buffer (kept between calls).
    const char* GetEngineText(uint32_t type, int32_t index);
    // The host's value of (value type, index); 0 without a host.
    float QueryEngine(uint32_t type, int32_t index);

    // ---- Writing ----
    // The one routing point of changes. Data of size 1 is an on/off byte, of size 4 a float,
    // any other size a text of that length (not necessarily terminated); texts of other sizes
    // go through SetTextValue. Synthesizer switches (display type 1) send 1.0 or 0.0; a part
    // parameter also lets the parameter interface check the filter view; the OK and Cancel
    // fields of a dialog close it after its controller took the value.
    bool SetParameterValue(const CIParameter& descriptor, const void* data, int32_t size);
    bool SetFloatValue(const CIParameter& descriptor, float value);
    bool SetIntValue(const CIParameter& descriptor, uint8_t on);
    bool SetTextValue(const CIParameter& descriptor, const char* text);
    // A text field commits: selections and texts (display types 12, 15) of system parameters
    // go to the synthesizer as text, others as a text value; numbers (14) are read as a decimal
    // integer. A typed number or text for any other synthesizer value counts steps of the
    // descriptor's range (clamped to 0..1 of it) and is refused when it is not a number. False
    // for other display types.
    bool SetParameterText(const CIParameter& descriptor, const char* text);
    // Writes (value type, index) through the host, then lets the parameter interface check the
    // filter view (controls that address the engine without a descriptor).
    void SetParameter(uint32_t type, int32_t index, float value);

    // ---- Services ----
    // The host's automation gesture around a part parameter's change; false for other groups
    // or without a host.
    bool BeginEdit(const CIParameter& descriptor);
    bool EndEdit(const CIParameter& descriptor);
    // The MIDI controller mapped to the descriptor's group and index; -1 without a host.
    int32_t GetMidiController(const CIParameter& descriptor);
    // Maps the controller number to the descriptor's group and index (-1 removes the mapping).
    void AssignMidiController(const CIParameter& descriptor, int32_t controller);
    // The modulation wheel's position 0..127.
    void SetModWheelPosition(int32_t position);
    // The value of the descriptor's value menu that the control's value selects; false when
    // the descriptor has no menu or no value.
    bool GetMenuValue(const CIParameter& descriptor, int32_t& value);
    // The next, previous, first or last value of the descriptor's value menu for a navigation
    // key; the value itself without a menu.
    int32_t StepItemValue(const CIParameter& descriptor, int32_t value, int32_t key);
    // The list model a browser control shows; null when none.
    CBrowser* GetBrowserSource(const GUIObject* browser);

private:
    // How the data handed to the bridge is to be read.
    enum class DataKind
    {
        Float,
        Byte,
        Int,
        Text
    };
    bool GetParameterData(const CIParameter& descriptor, void* out);
    bool SetParameterData(const CIParameter& descriptor, const void* data, int32_t size,
                          DataKind kind);
    CEditorHost* Host() const;

    GUIHead& mHead;
    char mTextBuffer[kTextBufferSize] = {};
};
