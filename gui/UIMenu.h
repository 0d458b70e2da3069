// The editor's pop-up menus: drawn by the editor itself over the instance's menu table, with
// cascading submenus and the window pixels under them saved and put back.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "gui/GUIRect.h"

class CUIMenuResource;
class CUnifiedDC;
struct MenuEntry;

// One level of a pop-up menu. The view manager embeds the top level; each level owns the
// submenu it has open, so at most one chain of cascading submenus is open at a time. While a
// menu is open it takes every mouse and key event of the editor; a choice is reported as the
// chosen entry's index in the menu table, whose value GetItemValue looks up.
//
// The levels share one menu table, whose walking operations work on the table's open-menu
// record: every level writes its own record (id, first entry, size) back before it asks the
// table anything.
//
// User-interface thread only. Opening allocates (the saved background, a submenu); drawing
// does not. The menus live in the 960 x 650 editor area.
class CUIMenu
{
public:
    static constexpr int32_t kAreaWidth = 960;
    static constexpr int32_t kAreaHeight = 650;
    static constexpr int32_t kShadowX = 4;
    static constexpr int32_t kShadowY = 4;
    static constexpr int32_t kSubmenuGap = 5;

    // Colours of the drawing (Windows colour values).
    static constexpr uint32_t kBodyColour = 0xFFF2DA;
    static constexpr uint32_t kFrameColour = 0x463232;
    static constexpr float kBodyOpacity = 0.8f;
    static constexpr float kShadowOpacity = 0.3f;
    static constexpr float kHighlightShadowOpacity = 0.4f;
    static constexpr float kSeparatorOpacity = 0.2f;

    explicit CUIMenu(CUIMenuResource* table);
    virtual ~CUIMenu();
    CUIMenu(const CUIMenu&) = delete;
    CUIMenu& operator=(const CUIMenu&) = delete;

    // Opens the menu with its top-left corner at (x, y), closing an open one first; nothing
    // more when the id is not in the table. anchor: for a submenu, the parent entry's rectangle
    // in the window (the submenu flips to the entry's left when it would not fit on its right);
    // empty for a top-level menu. The menu is moved back into the editor area at the right and
    // bottom edges, drawn, and the submenu of its first entry opens when that entry is a link.
    void Open(CUnifiedDC* renderer, int32_t x, int32_t y, int32_t menuId, const GUIRect& anchor,
              int32_t kind);
    // The value the menu's control holds, for the next Open (and the submenus it opens): the
    // item of that value carries the check mark, every other item of the menu none, and it is
    // the highlighted entry when the menu opens. kNoValue (the default) leaves the marks as
    // they are and highlights the first entry. The value stays until it is set again.
    static constexpr int32_t kNoValue = INT32_MIN;
    void SetCurrentValue(int32_t value) { mCurrentValue = value; }
    bool IsOpen() const { return mOpen != 0; }
    // The menu table the menu opens its menus from; only while the menu is closed.
    void SetMenuTable(CUIMenuResource* table)
    {
        if (mOpen == 0)
            mTable = table;
    }

    // The value of the table entry at index; -1 for an index of 0 or less or beyond the table.
    int32_t GetItemValue(int32_t index) const;

    // A press outside every open level closes the whole menu.
    void OnMouseDown(int32_t flags, int32_t x, int32_t y);
    // The first level, from the top down, whose entry under the point is an item decides: the
    // menu closes and the entry's index is the answer. -1 when no level has an item there.
    int32_t OnMouseUp(int32_t flags, int32_t x, int32_t y);
    // The deepest open level first; a level takes the point when one of its entries is under
    // it, highlighting that entry and opening its submenu. False when no level took it.
    bool OnMouseMove(int32_t flags, int32_t x, int32_t y);
    // Return (the highlighted entry's index, the menu closes), Escape (closes, -1), Left and
    // Right (close or open a submenu), Up and Down (the previous or next entry that is not a
    // separator) act on the deepest open level. -1 for every key but Return.
    int32_t OnKey(int32_t key, int32_t character, int32_t keyData);

    // Closes and deletes the open submenu (its pixels are put back).
    void CloseSubmenu();
    // Closes the submenus, puts the saved pixels back over the full rectangle, shows it and
    // frees the saved image.
    void Close();

    // ---- State, for the view manager and tests.
    int32_t GetMenuId() const { return mMenuId; }
    int32_t GetKind() const { return mKind; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    int32_t GetHighlight() const { return mHighlight; }
    // The body, and the body with its shadow (the area the menu covers and restores).
    const GUIRect& GetBodyRect() const { return mBody; }
    const GUIRect& GetFullRect() const { return mFull; }
    CUIMenu* GetSubmenu() const { return mSubmenu.get(); }
    // The deepest open level (this one when it has no submenu).
    CUIMenu* GetDeepest();
    // The window rectangle of the entry at the 1-based position; empty when there is none.
    GUIRect GetEntryRect(int32_t position);

private:
    // Makes this level the table's open menu.
    void Select() const;
    // The entry (not a separator) at the position, or null.
    MenuEntry* EntryAtPosition(int32_t position);
    // The item or link under the window point, or null.
    MenuEntry* EntryAtPoint(int32_t x, int32_t y);
    void Draw();
    // Opens the submenu of the highlighted entry when it is a link; otherwise closes the open
    // submenu.
    void OpenHighlightedSubmenu();
    // The level whose submenu is the deepest one (null when this level is the deepest).
    CUIMenu* ParentOfDeepest();
    // True when the point lies in the full rectangle of this level or of a level below it.
    bool ContainsPoint(int32_t x, int32_t y) const;

    // Marks the item of the current value and answers its position; 0 when none has it.
    int32_t MarkCurrentValue();

    CUIMenuResource* mTable = nullptr;
    int32_t mCurrentValue = kNoValue;
    uint8_t mOpen = 0;
    int32_t mMenuId = 0;
    int32_t mStart = -1;
    int32_t mKind = 0;
    std::unique_ptr<CUIMenu> mSubmenu;
    int32_t mX = 0;
    int32_t mY = 0;
    GUIRect mBody;
    int32_t mHighlight = 0;
    CUnifiedDC* mRenderer = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFullWidth = 0;
    int32_t mFullHeight = 0;
    std::unique_ptr<CUnifiedDC> mSaved;
    GUIRect mFull;
};
