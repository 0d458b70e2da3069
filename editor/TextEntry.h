// The text being typed into an edit field or an edit selection: at most 27 characters, a caret,
// the whole text selected after activation (the next character replaces it), and the keys both
// controls share.
//
// User-interface thread only; nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

class CTextEntry
{
public:
    static constexpr int32_t kMaxLength = 27;

    // What a key did.
    enum EResult
    {
        kIgnored,  // nothing (the text may have been emptied by a replacing key)
        kInserted, // a character went in
        kEdited,   // Backspace, Delete, Left or Right
        kReturn,   // commit and finish
        kEscape,   // restore and finish
    };

    // The text becomes a copy of `text` (cut at 27 characters), the caret goes to its end and
    // the whole text is selected.
    void Start(const char* text);
    // Replaces the text, caret at its end, nothing selected.
    void Set(const char* text);
    // One key: with the whole text selected, a character, Backspace or Delete first empties it
    // (any key but Shift ends the selection); a character (32 or above) goes in at the caret
    // while the text is shorter than 27; Backspace deletes before the caret; Delete empties the
    // text; Left and Right move the caret (Right stops at the text's end and at rightLimit).
    EResult Key(int32_t key, int32_t character, int32_t rightLimit);
    // The caret pulled back into the text.
    int32_t ClampCaret();

    const char* Text() const { return mText; }
    int32_t Length() const;
    int32_t Caret() const { return mCaret; }
    bool AllSelected() const { return mAllSelected != 0; }

private:
    char mText[kMaxLength + 1] = {};
    int32_t mCaret = 0;
    uint8_t mAllSelected = 0;
};
