// The text entry field.
#include "editor/GUIEditField.h"

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kRightLimit = 31;
constexpr int32_t kLearnMenu = 4;
constexpr int32_t kFirstLearnField = 143;
constexpr int32_t kLastLearnField = 150;
constexpr int32_t kTextPointer = 5;

} // namespace

void GUIEditField::Activate()
{
    // Typing starts from the parameter's current formatted value.
    active = 1;
    char text[kControlTextSize];
    FormatObjectValue(*this, text);
    entry.Start(text);
    caretVisible = 1;
    Invalidate();
}

GUIRect GUIEditField::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr)
        return GUIRect{};
    // While inactive, the entry follows the parameter on every draw; while active, it keeps what
    // was typed.
    if (active == 0) {
        char text[kControlTextSize];
        FormatObjectValue(*this, text);
        entry.Set(text);
    }
    const GUIRect body = GetRect();
    DrawObjectImageOrWhite(*this, 0);
    DrawLabel(body, 0, 12, ObjectName(*this), active != 0);
    const uint32_t colour = LayoutTextColour(*this, 0);
    if (active == 0) {
        renderer->GetFont().SelectFont(0);
        renderer->SetColor(colour);
        renderer->DrawText(x + width / 2, y + 2, entry.Text(), -1,
                           CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    } else {
        DrawEntry(x + 3, colour);
    }
    return body;
}

void GUIEditField::OnHover(GUIPoint /*point*/)
{
    // The pointer turns to kind 5 over the field.
    if (renderer != nullptr)
        renderer->SetCursorKind(kTextPointer);
}

bool GUIEditField::OnKeyDown(int32_t key, int32_t character, int32_t /*keyData*/)
{
    if (active == 0)
        return false;
    // The pointer is reset to kind 0 while typing.
    if (renderer != nullptr)
        renderer->SetCursorKind(0);
    const CTextEntry::EResult result = entry.Key(key, character, kRightLimit);
    // Escape restores the formatted value first, so the text written below is the old value.
    if (result == CTextEntry::kEscape) {
        char text[kControlTextSize];
        FormatObjectValue(*this, text);
        entry.Set(text);
    }
    if (result == CTextEntry::kReturn || result == CTextEntry::kEscape)
        Deactivate();
    // Most fields follow the typing; the recorder's file name opens a file, so it is taken
    // only when Return ends the typing.
    const bool onReturnOnly = descriptor.group == kParamGroupRecorder;
    // Most fields write their text on every key the field is active for. The recorder group writes
    // only when Return ends the typing.
    if (owner != nullptr && (!onReturnOnly || result == CTextEntry::kReturn))
        owner->SetParameterText(descriptor, entry.Text());
    Invalidate();
    // Only keys the entry ignores are left for others.
    return result != CTextEntry::kIgnored;
}

int32_t GUIEditField::GetParameterMenu(CPIBase* /*parameters*/, GUIPoint /*point*/)
{
    // System values 143 to 150 answer menu 4; every other field has no parameter menu.
    const bool learnField = descriptor.group == kParamGroupSystem &&
                            descriptor.index >= kFirstLearnField &&
                            descriptor.index <= kLastLearnField;
    return learnField ? kLearnMenu : 0;
}
