// Text typed into the editor's text fields.
#include "editor/TextEntry.h"

#include <algorithm>
#include <cstring>

int32_t CTextEntry::Length() const
{
    return static_cast<int32_t>(strnlen(m_text, sizeof m_text));
}

void CTextEntry::Set(const char* text)
{
    std::strncpy(m_text, text != nullptr ? text : "", kMaxLength);
    m_text[kMaxLength] = 0;
    m_caret = Length();
    m_allSelected = 0;
}

void CTextEntry::Start(const char* text)
{
    Set(text);
    m_allSelected = 1;
}

int32_t CTextEntry::ClampCaret()
{
    m_caret = std::clamp(m_caret, 0, Length());
    return m_caret;
}

CTextEntry::EResult CTextEntry::Key(int32_t key, int32_t character, int32_t rightLimit)
{
    const bool printable =
        character >= 32 && key != kKeyDelete && key != kKeyLeft && key != kKeyRight;
    if (m_allSelected != 0 && key != kKeyShift) {
        if (printable || key == kKeyBackspace || key == kKeyDelete) {
            m_text[0] = 0;
            m_caret = 0;
        }
        m_allSelected = 0;
    }
    int32_t length = Length();
    ClampCaret();
    switch (key) {
    case kKeyBackspace:
        if (m_caret > 0 && length > 0) {
            std::memmove(m_text + m_caret - 1, m_text + m_caret, size_t(length - m_caret) + 1);
            --m_caret;
        }
        return kEdited;
    case kKeyReturn: return kReturn;
    case kKeyEscape: return kEscape;
    case kKeyLeft:
        if (m_caret > 0)
            --m_caret;
        return kEdited;
    case kKeyRight:
        if (m_caret < length && m_caret < rightLimit)
            ++m_caret;
        return kEdited;
    case kKeyDelete:
        m_text[0] = 0;
        m_caret = 0;
        return kEdited;
    default: break;
    }
    if (!printable || character > 255 || length >= kMaxLength)
        return kIgnored;
    std::memmove(m_text + m_caret + 1, m_text + m_caret, size_t(length - m_caret) + 1);
    m_text[m_caret] = static_cast<char>(character);
    ++m_caret;
    return kInserted;
}
