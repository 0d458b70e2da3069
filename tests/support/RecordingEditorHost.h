// The editor host of the view and control tests: no synthesizer behind it, values, texts and
// controller mappings in tables a test fills, and every call it receives recorded in order.
//
// What differs between the tests is set in its fields: whether reads are recorded too, whether
// writes land in the tables (so the next read returns them) and what unknown keys answer.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gui/EditorHost.h"

class RecordingEditorHost : public CEditorHost
{
public:
    // One call the host received. `what` names it: the writes "set", "setText", "begin", "end",
    // "assign", "learn", "forget", "wheel" (the value in index), "fileMenu" (menu in type); the
    // reads "get", "getText", "find", "browser" (group in type) when reads are recorded.
    struct Call
    {
        std::string what;
        uint32_t type = 0;
        int32_t index = 0;
        float value = 0.0f;
        std::string text;

        bool operator==(const Call&) const = default;
    };

    // How the text of a value without a stored text reads.
    enum class TextOfValue
    {
        Value,  // the value, "%.4f"
        Address // "host <type>/<index>", so a test sees which value was asked for
    };

    // ---- What it answers ----
    std::map<std::pair<uint32_t, int32_t>, float> values;
    std::map<std::pair<uint32_t, int32_t>, std::string> texts;
    std::map<std::pair<int, int>, int> controllers;
    float value = 0.0f;  // the value of a key without a stored one
    int controller = -1; // the controller of a parameter without a mapping
    TextOfValue textOfValue = TextOfValue::Value;
    bool takeFileMenu = false;     // what onFileMenu answers
    CBrowser* browser = nullptr;   // the model of every descriptor of the browser group
    CPIBase* parameters = nullptr; // the parameter interface it hands out

    // ---- What it records ----
    bool recordReads = false; // reads are recorded among the writes
    bool storeWrites = true;  // values, texts and mappings written land in the tables
    std::vector<Call> calls;
    int textReads = 0; // value texts asked for, recorded or not

    // The calls of one kind, in order.
    std::vector<Call> Calls(const std::string& what) const;

    float getValue(uint32_t type, int32_t index) override;
    void getValueText(uint32_t type, int32_t index, char* text) override;
    void setValue(uint32_t type, int32_t index, float v) override;
    void setValueText(uint32_t type, int32_t index, const char* text) override;
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    void learnController(int group, int index) override;
    void forgetController(int group, int index) override;
    int findController(int group, int index) override;
    bool assignController(int group, int index, int controllerNumber) override;
    void setModWheel(int v) override;
    bool onFileMenu(int32_t menu, int32_t v) override;
    CBrowser* getBrowser(const CIParameter& parameter) override;
    CPIBase* GetParameterInterface() override { return parameters; }
    void paint() override { }
    void refresh() override { }

private:
    void Read(const char* what, uint32_t type, int32_t index);
};

std::ostream& operator<<(std::ostream& out, const RecordingEditorHost::Call& c);
