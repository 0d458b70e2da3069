// The value bridge: every value, value text and change between the controls and the
// synthesizer, the open dialog's controller and the page switches.
#include "gui/GUIValueBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/PIBase.h"
#include "engine/UIMenuResource.h"
#include "gui/EditorHost.h"
#include "gui/GUIHead.h"

namespace {

// Value types of the editor host (EParamType) the descriptor groups address.

// Descriptor kinds above the layout's (up to this one) describe nothing that shows a value.
constexpr int32_t kKindLastInert = 5;

// The dialog fields whose commit closes the dialog: "OK" and "Cancel".
constexpr int32_t kDialogButtonIndex = 0;
constexpr int32_t kDialogOkSubIndex = 1;
constexpr int32_t kDialogCancelSubIndex = 2;

// Bytes a dialog controller may write for one field (a text of the properties dialog).
constexpr size_t kFieldBufferSize = 256;

// (type, index) of a synthesizer value (kind 0) for reading, or for writing; false for groups
// that address nothing (group 8 is handled by the callers: it reads 0 and writes nothing).
bool Destination(const CIParameter& d, bool writing, uint32_t& type, int32_t& index)
{
    index = d.index;
    switch (d.group) {
    case kParamGroupPart: type = kParamTypePart; return true;
    case kParamGroupMix: type = kParamTypeMix; return true;
    case kParamGroupGlobal: type = kParamTypeGlobal; return true;
    case kParamGroupSystem: type = kParamTypeSystem; return true;
    case kParamGroupValueType:
        // The index is itself the value type; reading asks index 0, writing the sub-index.
        type = static_cast<uint32_t>(d.index);
        index = writing ? d.subIndex : 0;
        return true;
    case kParamGroupRecorder: type = kParamTypeRecorder; return true;
    default: return false;
    }
}

// v x range as an int, for value texts; values that do not fit an int (or are not numbers)
// saturate instead of being undefined.
int32_t Steps(float v, float range)
{
    const double x = double(v) * double(range);
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(x);
}

void Copy(char* text, size_t size, const char* source)
{
    if (text != nullptr && size > 0)
        std::snprintf(text, size, "%s", source != nullptr ? source : "");
}

} // namespace

GUIValueBridge::GUIValueBridge(GUIHead& head) : mHead(head) { }

CEditorHost* GUIValueBridge::Host() const
{
    return mHead.GetEditorHost();
}

// ---- Reading ------------------------------------------------------------------------------

bool GUIValueBridge::GetParameterData(const CIParameter& d, void* out)
{
    if (d.kind == kParamKindSynth) {
        if (d.group == kParamGroupNone) {
            *static_cast<float*>(out) = 0.0f;
            return true;
        }
        uint32_t type = 0;
        int32_t index = 0;
        if (Host() == nullptr || !Destination(d, false, type, index))
            return false;
        const float v = Host()->getValue(type, index);
        *static_cast<float*>(out) = d.displayType == kDisplaySwitch ? (v > 0.0f ? 1.0f : 0.0f) : v;
        return true;
    }
    if (d.kind == kParamKindLayout && d.group == kParamGroupDialog &&
        mHead.GetDialogController() != nullptr)
        return mHead.GetDialogController()->GetValue(d, out);
    if (d.kind == kParamKindLayout && d.group == kParamGroupPage &&
        d.index == GUIHead::kPageSwitchIndex) {
        // A page switch is on while it shows its page: a part switch (sub-index below 10) while
        // its part is shown, a tab (10 and above) while its tab is.
        const int32_t s = d.subIndex;
        const bool shown = s < 10 ? s == mHead.GetPage() / GUIHead::kTabsPerPart
                                  : s - 10 == mHead.GetPage() % GUIHead::kTabsPerPart;
        *static_cast<float*>(out) = shown ? 1.0f : 0.0f;
        return true;
    }
    return false;
}

bool GUIValueBridge::GetParameterValue(const CIParameter& d, float& out)
{
    // The controller may write an int or a text for its field: a buffer large enough for any.
    alignas(8) char buffer[kFieldBufferSize] = {};
    std::memcpy(buffer, &out, sizeof out);
    const bool ok = GetParameterData(d, buffer);
    std::memcpy(&out, buffer, sizeof out);
    return ok;
}

bool GUIValueBridge::GetFloatValue(const CIParameter& d, float& out)
{
    return GetParameterValue(d, out);
}

bool GUIValueBridge::GetBoolValue(const CIParameter& d, uint8_t& out)
{
    float v = 0.0f;
    const bool ok = GetParameterValue(d, v);
    out = v != 0.0f ? 1 : 0;
    return ok;
}

const char* GUIValueBridge::GetEngineText(uint32_t type, int32_t index)
{
    if (Host() != nullptr)
        Host()->getValueText(type, index, mTextBuffer);
    return mTextBuffer;
}

void GUIValueBridge::FormatParameterValue(const CIParameter& d, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    // Synthesizer values get the synthesizer's own text, by group alone.
    switch (d.group) {
    case kParamGroupPart:
    case kParamGroupMix:
    case kParamGroupGlobal:
    case kParamGroupSystem:
    case kParamGroupRecorder:
    case kParamGroupValueType: {
        uint32_t type = 0;
        int32_t index = 0;
        Destination(d, false, type, index);
        if (Host() != nullptr) {
            // The host writes up to its text size; a shorter buffer gets a cut copy.
            char hostText[kTextBufferSize];
            Copy(hostText, sizeof hostText, text);
            Host()->getValueText(type, index, hostText);
            hostText[sizeof hostText - 1] = 0;
            Copy(text, size, hostText);
        }
        return;
    }
    case kParamGroupNone: return;
    default: break;
    }

    // Everything else (dialog fields, page switches) is formatted here by display type.
    alignas(8) char data[kFieldBufferSize] = {};
    float v = 0.0f;
    GetParameterData(d, data);
    std::memcpy(&v, data, sizeof v);
    switch (d.displayType) {
    case kDisplayPlain: std::snprintf(text, size, "%6.2f", double(v)); break;
    case kDisplaySwitch: Copy(text, size, v != 0.0f ? "true" : "false"); break;
    case kDisplayPercent: std::snprintf(text, size, "%4.0f %%", double(v) * 100.0); break;
    case kDisplayVolume: std::snprintf(text, size, "%4.1f dB", double(v)); break;
    case kDisplayTime: std::snprintf(text, size, "%5.2f s", double(v)); break;
    case kDisplayInteger: std::snprintf(text, size, "%7.0f", double(v)); break;
    case kDisplayCents: std::snprintf(text, size, "%4.1f ct", double(v)); break;
    case kDisplayPan: std::snprintf(text, size, "%3.2f", (double(v) - 0.5) * 2.0); break;
    case kDisplaySemitones:
    case kDisplayRate:
    case kDisplayKnob10:
    case kDisplayKnob11:
    case kDisplayKnob: std::snprintf(text, size, "%5.2f", double(v)); break;
    case kDisplaySelection:
        if (d.menuId > 0) {
            mHead.SetOpenMenuId(d.menuId);
            CPIBase* parameters = mHead.GetParameterInterface();
            Copy(text, size,
                 parameters != nullptr
                     ? parameters->GetMenuResource().GetLabel(d.menuId, Steps(v, d.maximum))
                     : "error");
        } else {
            std::snprintf(text, size, "%6d", Steps(v, d.maximum));
        }
        break;
    case kDisplayNumber:
        if (d.kind == kParamKindLayout) {
            int32_t n = 0;
            std::memcpy(&n, data, sizeof n);
            std::snprintf(text, size, "%6d", n);
        } else {
            std::snprintf(text, size, "%6d", Steps(v, d.maximum));
        }
        break;
    case kDisplayText:
        // The controller wrote its text; it may have left it unterminated.
        data[sizeof data - 1] = 0;
        Copy(text, size, data);
        break;
    default: Copy(text, size, ""); break;
    }
}

// ---- Writing ------------------------------------------------------------------------------

bool GUIValueBridge::SetParameterData(const CIParameter& d, const void* data, int32_t size,
                                      DataKind kind)
{
    if (d.kind == kParamKindLayout) {
        if (d.group == kParamGroupDialog && mHead.GetDialogController() != nullptr) {
            const bool taken = mHead.GetDialogController()->SetValue(d, data, size);
            if (d.index == kDialogButtonIndex &&
                (d.subIndex == kDialogOkSubIndex || d.subIndex == kDialogCancelSubIndex))
                mHead.CloseDialog();
            return taken;
        }
        if (d.group == kParamGroupPage) {
            mHead.SelectPage(d);
            return false;
        }
        return false;
    }
    if (d.kind > kParamKindLayout && d.kind <= kKindLastInert)
        return true;
    if (d.kind != kParamKindSynth)
        return false;
    if (data == nullptr || size <= 0)
        return false;

    float value = 0.0f;
    if (kind == DataKind::Byte) {
        value = *static_cast<const uint8_t*>(data) != 0 ? 1.0f : 0.0f;
    } else if (kind == DataKind::Float) {
        if (size < int32_t(sizeof value))
            return false;
        std::memcpy(&value, data, sizeof value);
    } else {
        // A typed number or text for a synthesizer value: a count of the control's steps,
        // turned into the 0..1 value; refused when it is not a number or the range is empty.
        double steps = 0.0;
        if (kind == DataKind::Int) {
            if (size < int32_t(sizeof(int32_t)))
                return false;
            int32_t n = 0;
            std::memcpy(&n, data, sizeof n);
            steps = n;
        } else {
            char number[64];
            const size_t n = std::min(size_t(size), sizeof number - 1);
            std::memcpy(number, data, n);
            number[n] = 0;
            char* end = nullptr;
            steps = std::strtod(number, &end);
            if (end == number)
                return false;
        }
        if (!(d.maximum > 0.0f) || !std::isfinite(steps))
            return false;
        value = float(std::clamp(steps / double(d.maximum), 0.0, 1.0));
    }
    // A switch is on or off: any value but 0 switches it on.
    if (d.displayType == kDisplaySwitch)
        value = value != 0.0f ? 1.0f : 0.0f;

    if (d.group == kParamGroupNone)
        return true;
    uint32_t type = 0;
    int32_t index = 0;
    if (!Destination(d, true, type, index))
        return false;
    if (Host() != nullptr)
        Host()->setValue(type, index, value);
    if (d.group == kParamGroupPart) {
        if (CPIBase* parameters = mHead.GetParameterInterface())
            parameters->CheckFilterView(kParamTypePart, index, value);
    }
    return true;
}

bool GUIValueBridge::SetParameterValue(const CIParameter& d, const void* data, int32_t size)
{
    // Four bytes are a float and one byte a switch; any other size is a text.
    const DataKind kind = size == 1                        ? DataKind::Byte
                          : size == int32_t(sizeof(float)) ? DataKind::Float
                                                           : DataKind::Text;
    return SetParameterData(d, data, size, kind);
}

bool GUIValueBridge::SetFloatValue(const CIParameter& d, float value)
{
    return SetParameterData(d, &value, sizeof value, DataKind::Float);
}

bool GUIValueBridge::SetIntValue(const CIParameter& d, uint8_t on)
{
    return SetParameterData(d, &on, 1, DataKind::Byte);
}

bool GUIValueBridge::SetTextValue(const CIParameter& d, const char* text)
{
    if (text == nullptr)
        return false;
    return SetParameterData(d, text, int32_t(std::strlen(text)), DataKind::Text);
}

bool GUIValueBridge::SetParameterText(const CIParameter& d, const char* text)
{
    if (text == nullptr)
        return false;
    switch (d.displayType) {
    case kDisplaySelection:
    case kDisplayText:
        if (d.group == kParamGroupSystem || d.group == kParamGroupRecorder) {
            // The system parameter (the program name) and the recorder (its file name) take
            // the text itself.
            if (Host() != nullptr)
                Host()->setValueText(d.group == kParamGroupSystem ? kParamTypeSystem
                                                                  : kParamTypeRecorder,
                                     d.index, text);
        } else {
            SetTextValue(d, text);
        }
        return true;
    case kDisplayNumber: {
        const long n = std::strtol(text, nullptr, 10);
        const int32_t number = n > 2147483647L        ? 2147483647
                               : n < -2147483647L - 1 ? -2147483647 - 1
                                                      : int32_t(n);
        SetParameterData(d, &number, sizeof number, DataKind::Int);
        return true;
    }
    default: return false;
    }
}

// ---- Services -----------------------------------------------------------------------------

bool GUIValueBridge::BeginEdit(const CIParameter& d)
{
    return d.group == kParamGroupPart && Host() != nullptr && Host()->beginEdit(d.index);
}

bool GUIValueBridge::EndEdit(const CIParameter& d)
{
    return d.group == kParamGroupPart && Host() != nullptr && Host()->endEdit(d.index);
}

void GUIValueBridge::SetModWheelPosition(int32_t position)
{
    if (Host() != nullptr)
        Host()->setModWheel(position);
}

bool GUIValueBridge::GetMenuValue(const CIParameter& d, int32_t& value)
{
    float v = 0.0f;
    if (d.menuId <= 0 || !GetFloatValue(d, v))
        return false;
    value = Steps(v, d.maximum);
    return true;
}

int32_t GUIValueBridge::StepItemValue(const CIParameter& d, int32_t value, int32_t key)
{
    if (d.menuId <= 0)
        return value;
    mHead.SetOpenMenuId(d.menuId);
    CPIBase* parameters = mHead.GetParameterInterface();
    return parameters != nullptr ? parameters->GetMenuResource().StepValue(d.menuId, value, key)
                                 : value;
}

CBrowser* GUIValueBridge::GetBrowserSource(const GUIObject* browser)
{
    if (Host() == nullptr || browser == nullptr)
        return nullptr;
    return Host()->getBrowser(browser->descriptor);
}

// ---- Writes and queries without a descriptor ----------------------------------------------

float GUIValueBridge::QueryEngine(uint32_t type, int32_t index)
{
    return Host() != nullptr ? Host()->getValue(type, index) : 0.0f;
}

void GUIValueBridge::SetParameter(uint32_t type, int32_t index, float value)
{
    if (Host() == nullptr)
        return;
    Host()->setValue(type, index, value);
    if (CPIBase* parameters = mHead.GetParameterInterface())
        parameters->CheckFilterView(type, index, value);
}

int32_t GUIValueBridge::GetMidiController(const CIParameter& d)
{
    return Host() != nullptr ? Host()->findController(d.group, d.index) : -1;
}

void GUIValueBridge::AssignMidiController(const CIParameter& d, int32_t controller)
{
    if (Host() != nullptr)
        Host()->assignController(d.group, d.index, controller);
}
