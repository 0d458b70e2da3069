// Text typed into the editor's text fields.
#include "editor/TextEntry.h"

#include <algorithm>
#include <cstring>

#include "gui/VirtualKeys.h"

int32_t CTextEntry::Length() const
{
    // The count is bounded by the 28-byte buffer, so the result is at most 28 even without a
    // terminator.
    return static_cast<int32_t>(strnlen(mText, sizeof mText));
}

void CTextEntry::Set(const char* text)
{
    // strncpy does not terminate a source of 27 or more characters, so the last byte is cleared by
    // hand; a 40-character text keeps only its first 27.
    std::strncpy(mText, text != nullptr ? text : "", kMaxLength);
    mText[kMaxLength] = 0;
    mCaret = Length();
    mAllSelected = 0;
}

void CTextEntry::Start(const char* text)
{
    Set(text);
    mAllSelected = 1;
}

int32_t CTextEntry::ClampCaret()
{
    mCaret = std::clamp(mCaret, 0, Length());
    return mCaret;
}

CTextEntry::EResult CTextEntry::Key(int32_t key, int32_t character, int32_t rightLimit)
{
    // A printable character has a code of 32 or above and is not one of the three editing keys,
    // which may also carry a code.
    const bool printable = character >= 32 && key != kVKDelete && key != kVKLeft && key != kVKRight;
    // Shift alone leaves the selection in place, so a shifted character that follows still
    // replaces the whole text.
    if (mAllSelected != 0 && key != kVKShift) {
        if (printable || key == kVKBack || key == kVKDelete) {
            mText[0] = 0;
            mCaret = 0;
        }
        mAllSelected = 0;
    }
    int32_t length = Length();
    ClampCaret();
    switch (key) {
    case kVKBack:
        if (mCaret > 0 && length > 0) {
            // Moves the tail, terminator included, one place to the left; for example "abc" with
            // the caret at 2 becomes "ac" with the caret at 1.
            std::memmove(mText + mCaret - 1, mText + mCaret, size_t(length - mCaret) + 1);
            --mCaret;
        }
        return kEdited;
    case kVKReturn: return kReturn;
    case kVKEscape: return kEscape;
    case kVKLeft:
        if (mCaret > 0)
            --mCaret;
        return kEdited;
    case kVKRight:
        if (mCaret < length && mCaret < rightLimit)
            ++mCaret;
        return kEdited;
    case kVKDelete:
        mText[0] = 0;
        mCaret = 0;
        return kEdited;
    default: break;
    }
    // Codes above 255 do not fit in a char. Reaching kIgnored here can still follow the emptying
    // of a selected text above.
    if (!printable || character > 255 || length >= kMaxLength)
        return kIgnored;
    // Shifts the tail and its terminator one place to the right; because length is below 27 here,
    // the terminator lands at index 27 at most.
    std::memmove(mText + mCaret + 1, mText + mCaret, size_t(length - mCaret) + 1);
    mText[mCaret] = static_cast<char>(character);
    ++mCaret;
    return kInserted;
}
