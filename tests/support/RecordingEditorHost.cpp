// The recording editor host of the view and control tests.
#include "support/RecordingEditorHost.h"

#include <cstdio>

#include "tables/IParameter.h"

// Copies out the matching calls in the order they were recorded; the full `calls` log is left as
// it is.
std::vector<RecordingEditorHost::Call> RecordingEditorHost::Calls(const std::string& what) const
{
    std::vector<Call> found;
    for (const Call& c : calls)
        if (c.what == what)
            found.push_back(c);
    return found;
}

void RecordingEditorHost::Read(const char* what, uint32_t type, int32_t index)
{
    // Reads are logged only when `recordReads` is set, while every write below is logged whatever
    // that flag says.
    if (recordReads)
        calls.push_back({what, type, index, 0.0f, {}});
}

float RecordingEditorHost::getValue(uint32_t type, int32_t index)
{
    Read("get", type, index);
    // A key with no stored value answers the default `value`: with values {(1,2): 0.5} and value
    // 0, get(1,2) gives 0.5 and get(1,3) gives 0.
    const auto it = values.find({type, index});
    return it != values.end() ? it->second : value;
}

void RecordingEditorHost::getValueText(uint32_t type, int32_t index, char* text)
{
    // Counted before Read, so `textReads` grows even when reads are not recorded.
    ++textReads;
    Read("getText", type, index);
    const auto it = texts.find({type, index});
    // A stored text wins; otherwise Address mode names the key, and Value mode formats the stored
    // or default value, so 0.5 reads "0.5000".
    if (it != texts.end())
        std::snprintf(text, 64, "%s", it->second.c_str());
    else if (textOfValue == TextOfValue::Address)
        std::snprintf(text, 64, "host %u/%d", unsigned(type), int(index));
    else {
        const auto stored = values.find({type, index});
        const float shown = stored != values.end() ? stored->second : value;
        std::snprintf(text, 64, "%.4f", static_cast<double>(shown));
    }
}

void RecordingEditorHost::setValue(uint32_t type, int32_t index, float v)
{
    // Always logged, but stored only with `storeWrites`, so with it off later reads keep answering
    // what the test put in the tables.
    calls.push_back({"set", type, index, v, {}});
    if (storeWrites)
        values[{type, index}] = v;
}

void RecordingEditorHost::setValueText(uint32_t type, int32_t index, const char* text)
{
    calls.push_back({"setText", type, index, 0.0f, text});
    if (storeWrites)
        texts[{type, index}] = text;
}

bool RecordingEditorHost::beginEdit(int32_t index)
{
    // Begin and end carry type 0 and always answer true.
    calls.push_back({"begin", 0, index, 0.0f, {}});
    return true;
}

bool RecordingEditorHost::endEdit(int32_t index)
{
    calls.push_back({"end", 0, index, 0.0f, {}});
    return true;
}

void RecordingEditorHost::learnController(int group, int index)
{
    // The group goes into the `type` field of the record, as in the other controller calls.
    calls.push_back({"learn", uint32_t(group), index, 0.0f, {}});
}

void RecordingEditorHost::forgetController(int group, int index)
{
    calls.push_back({"forget", uint32_t(group), index, 0.0f, {}});
}

int RecordingEditorHost::findController(int group, int index)
{
    Read("find", uint32_t(group), index);
    const auto it = controllers.find({group, index});
    // Without a mapping the default `controller` answers, which is -1 unless the test sets it.
    return it != controllers.end() ? it->second : controller;
}

bool RecordingEditorHost::assignController(int group, int index, int controllerNumber)
{
    // The controller number is logged in `value`; a negative number removes the mapping, so find
    // falls back to the default.
    calls.push_back({"assign", uint32_t(group), index, float(controllerNumber), {}});
    if (!storeWrites)
        return true;
    if (controllerNumber < 0)
        controllers.erase({group, index});
    else
        controllers[{group, index}] = controllerNumber;
    return true;
}

void RecordingEditorHost::setModWheel(int v)
{
    // The wheel position is logged in `index`.
    calls.push_back({"wheel", 0, v, 0.0f, {}});
}

bool RecordingEditorHost::onFileMenu(int32_t menu, int32_t v)
{
    calls.push_back({"fileMenu", uint32_t(menu), v, 0.0f, {}});
    return takeFileMenu;
}

CBrowser* RecordingEditorHost::getBrowser(const CIParameter& parameter)
{
    Read("browser", uint32_t(parameter.group), parameter.index);
    // The read is logged with the group in `type`; only browser-group parameters get the test's
    // browser, all others get null.
    return parameter.group == kParamGroupBrowser ? browser : nullptr;
}

std::ostream& operator<<(std::ostream& out, const RecordingEditorHost::Call& c)
{
    // Prints a call as, for example, set(1, 2, 0.5, "") for gtest failure messages.
    return out << c.what << "(" << c.type << ", " << c.index << ", " << c.value << ", \"" << c.text
               << "\")";
}
