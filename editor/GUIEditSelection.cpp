// The selection with an editable name.
#include "editor/GUIEditSelection.h"

#include <cmath>
#include <cstring>

#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

// The program's name: its value text starts with the program number ("001 "), which is not
// part of the name.
constexpr int32_t kProgramNameGroup = kParamGroupSystem;
// Together with the system group, picks the one binding whose value text loses its leading program
// number before editing.
constexpr int32_t kProgramNameIndex = 5;
constexpr size_t kProgramNumberLength = 4;
// Handed to every CTextEntry::Key call as its right limit.
constexpr int32_t kSelectionRightLimit = 31;
// Width in pixels of the strip at the field's right edge that opens the value menu.
constexpr int32_t kMenuStrip = 10;

} // namespace

void GUIEditSelection::Init()
{
    GUITypingObject::Init();
    units = 0;
}

// Drops at most four leading characters, so a text shorter than the program number becomes empty
// instead of underflowing; the move copies the terminator too. Example: "001 Bass" (8 characters)
// loses 4 and moves 5 bytes, leaving "Bass".
void GUIEditSelection::EditableValueText(char* text)
{
    FormatObjectValue(*this, text);
    if (descriptor.group == kProgramNameGroup && descriptor.index == kProgramNameIndex) {
        const size_t length = std::strlen(text);
        const size_t drop = length < kProgramNumberLength ? length : kProgramNumberLength;
        std::memmove(text, text + drop, length - drop + 1);
    }
}

void GUIEditSelection::Activate()
{
    active = 1;
    char text[kControlTextSize];
    // The entry starts from the text without the program number, so that is also what Return sends
    // if nothing was typed.
    EditableValueText(text);
    entry.Start(text);
}

GUIRect GUIEditSelection::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    // Value in 1/128 units: 0.5 gives 64 and 1.0 gives 128; units outside 0..128, or NaN, fail the
    // test and record 0.
    const float u = std::floor(ReadObjectValue(*this) * 128.0f);
    units = u >= 0.0f && u <= 128.0f ? static_cast<int32_t>(u) : 0;
    DrawObjectImageOrWhite(*this, active != 0 ? 1 : 0);
    if (active != 0) {
        DrawEntry(x + 2, 0);
    } else {
        char text[kControlTextSize];
        FormatObjectValue(*this, text);
        DrawText(GetRect(), 2, 2, text, kTextColour);
    }
    return GetRect();
}

void GUIEditSelection::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    const float u = std::floor(ReadObjectValue(*this) * 128.0f);
    units = u >= 0.0f && u <= 128.0f ? static_cast<int32_t>(u) : 0;
}

bool GUIEditSelection::OnKeyDown(int32_t key, int32_t character, int32_t /*keyData*/)
{
    if (renderer != nullptr)
        renderer->SetCursorKind(0);
    const CTextEntry::EResult result = entry.Key(key, character, kSelectionRightLimit);
    // Characters and Return go to the owner at once; Escape only resets the entry to the value
    // text and sends nothing, and edits that are not insertions redraw without sending.
    switch (result) {
    case CTextEntry::kInserted:
        // The name changes while the user types.
        if (owner != nullptr)
            owner->SetParameterText(descriptor, entry.Text());
        break;
    case CTextEntry::kReturn:
        if (owner != nullptr)
            owner->SetParameterText(descriptor, entry.Text());
        Deactivate();
        break;
    case CTextEntry::kEscape: {
        char text[kControlTextSize];
        EditableValueText(text);
        entry.Set(text);
        Deactivate();
        break;
    }
    case CTextEntry::kEdited: break;
    // An ignored key redraws but answers false, leaving the key unhandled.
    case CTextEntry::kIgnored: Invalidate(); return false;
    }
    Invalidate();
    return true;
}

bool GUIEditSelection::OnMenuCommand(int32_t /*menuId*/, int32_t value)
{
    units = value;
    // Example: item value 64 writes 0.5.
    if (owner != nullptr)
        owner->SetFloatValue(descriptor, static_cast<float>(value) / 128.0f);
    Invalidate();
    return true;
}

int32_t GUIEditSelection::GetLeftClickMenu(GUIPoint point)
{
    // Example: with x 100 and width 80, only clicks at x 171 and beyond open descriptor.menuId;
    // elsewhere 0 is answered.
    return point.x > x + width - kMenuStrip ? descriptor.menuId : 0;
}
