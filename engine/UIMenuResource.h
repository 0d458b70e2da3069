// The menu table of one plug-in instance: value names, pop-up menus and their geometry.
#pragma once

#include <cstdint>

#include "common/gfx/GLFont.h"

// Kind of a menu entry. End markers are items with menu id 0.
enum EMenuEntryKind : int32_t
{
    kMenuEntryLink = 0,      // opens the submenu subMenuId
    kMenuEntryItem = 1,      // stands for value
    kMenuEntrySeparator = 2, // a line between groups of entries
};

// One entry of the table. The labels point at static texts or at buffers of the caller of
// CUIMenuResource::SetItem; the table never owns or copies them and they are never null.
struct MenuEntry
{
    int32_t menuId = 0;   // 0 marks an end marker
    int32_t position = 0; // 1-based place in its menu; 0 in end markers
    EMenuEntryKind kind = kMenuEntryItem;
    int32_t subMenuId = 0; // for a link, the submenu it opens
    int32_t value = 0;     // for an item, the value it stands for
    int32_t itemId = 0;    // the entry's own index in the table
    uint8_t state = 0;     // non-zero: the pop-up draws a check mark
    const char* label = "";
    const char* shortLabel = "";
};

// One slot of the index from menu id to the menu's first entry.
struct MenuStart
{
    int32_t menuId = 0;
    int32_t firstEntry = 0;
};

struct MenuPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct MenuSize
{
    int32_t width = 0;
    int32_t height = 0;
};

struct MenuRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Windows virtual-key codes that StepValue understands.
enum EMenuStepKey : int32_t
{
    kMenuKeyPageUp = 0x21,
    kMenuKeyPageDown = 0x22,
    kMenuKeyEnd = 0x23,
    kMenuKeyHome = 0x24,
    kMenuKeyLeft = 0x25,
    kMenuKeyUp = 0x26,
    kMenuKeyRight = 0x27,
    kMenuKeyDown = 0x28,
};

// A fixed array of menu entries with an index by menu id. A menu id means the same to every
// user: pop-up menus open, measure, draw and hit-test menus through it; a selection parameter's
// value text is the short label of its menu's item with that value, its range the largest item
// value; navigation keys step a value through its menu; the program bank relabels the program
// menus.
//
// Content: a menu and all its submenus form one contiguous run of entries in menu order (each
// submenu's entries follow its link), each top-level run is followed by an end marker, entry 0
// is an end marker, positions count 1, 2, 3 within a menu and no menu starts with a separator.
//
// Threads: built once on the thread that opens the plug-in, then read and relabelled on the
// user-interface thread. No locks, no allocation. The walking operations keep their state in
// the cursor and the public open-menu record, so they serve one pop-up operation at a time.
class CUIMenuResource
{
public:
    static constexpr int32_t kMaxEntries = 1024;
    static constexpr int32_t kMaxMenus = 1024;

    CUIMenuResource();
    virtual ~CUIMenuResource();

    CUIMenuResource(const CUIMenuResource&) = delete;
    CUIMenuResource& operator=(const CUIMenuResource&) = delete;

    // ---- Content. Fills the table with the program's menus and publishes them; run once when
    // the plug-in is opened. The five builders append their menus in this order.
    void BuildMenus();
    void BuildEditorMenus(); // starts with ResetEntries
    void BuildSoundMenus();
    void BuildSetupMenus();
    void BuildArpeggioMenus();
    void BuildDeviceMenus(); // ends with PublishEntries

    // ---- Building steps. Nothing appended becomes visible to a lookup before PublishEntries.
    // Appends beyond the capacity (1024 entries, 1024 menus) are dropped.
    void ResetEntries();            // empties the building table and appends end marker 0
    void BeginMenu(int32_t menuId); // index slot (menuId, next entry)
    void AddEntry(int32_t menuId, int32_t position, EMenuEntryKind kind, int32_t subMenuId,
                  int32_t value, int32_t itemId, uint8_t state, const char* label,
                  const char* shortLabel);
    void PublishEntries(); // entryCount = entries written; itemId = slot index

    // ---- Lookups by menu id (a menu's entries include those of its submenus, in menu order).
    // Opens a menu for walking: sets the open-menu record and measures the menu. Answers the
    // menu's first entry index, or -1 (only openMenuId changes) when the menu does not exist.
    int32_t OpenMenu(int32_t menuId);
    // First entry of the menu named by openMenuId, with the cursor set to it; null when none.
    MenuEntry* FindMenuStart();
    // Short label of the first item with the value; "error" when there is none.
    const char* GetLabel(int32_t menuId, int32_t value);
    bool FindLabel(int32_t menuId, int32_t start, int32_t value, const char** text) const;
    // Points both labels of the menu's entry at the position to label (not copied; it must live
    // as long as the table) and sets its state. false when there is no such entry.
    bool SetItem(int32_t menuId, int32_t position, uint8_t state, const char* label);
    // Largest item value of the menu; 0 when there is no positive one.
    int32_t GetMaxValue(int32_t menuId) const;
    int32_t MaxValueFrom(int32_t menuId, int32_t start, int32_t max) const;
    // The value a navigation key makes of the given value: neighbouring items in menu order,
    // first and last for Home and End, no wrap-around; the given value when there is none.
    int32_t StepValue(int32_t menuId, int32_t value, int32_t key) const;
    // Value of the entry at index (the item id a pop-up reports); -1 outside 1..entryCount-1.
    int32_t GetEntryValue(int32_t index) const;

    // ---- Walking the open menu (openMenuId, openFirst, openWidth, openHeight). A forward walk
    // ends at the first end marker or at entryCount.
    MenuEntry* FirstEntry();
    MenuEntry* GetCursorEntry(MenuPoint& origin); // origin of the first row's text: (16, 6)
    MenuEntry* NextEntry();
    MenuEntry* NextItem();                      // skips separators
    MenuEntry* NextEntryRow(MenuPoint& origin); // adds the found entry's row height to y
    MenuEntry* PreviousItem();
    MenuEntry* FindItemAtPosition(int32_t position);
    // Item or link whose row contains the point (menu coordinates); never a separator.
    MenuEntry* HitTest(MenuPoint point);
    // Row of the entry at the position, separators included; an empty rectangle when the open
    // menu has no entry there.
    MenuRect GetItemRect(int32_t position);
    void MeasureMenu(MenuSize& size);

    // ---- Read access for owners and tests.
    int32_t GetMenuCount() const { return menuCount; }
    int32_t GetEntryCount() const { return entryCount; }
    const MenuEntry& GetEntry(int32_t index) const { return entries[index]; }
    const MenuStart& GetMenuStart(int32_t slot) const { return starts[slot]; }
    int32_t GetCursor() const { return cursor; }
    int32_t GetRowHeight() const { return font.GetHeight() + rowPad; }
    int32_t GetSeparatorHeight() const { return separatorHeight; }
    // Index of the menu's first entry, -1 when the menu has no slot or no published entries.
    int32_t FindFirstEntry(int32_t menuId) const;

    // ---- The open-menu record. Pop-ups sharing this table each keep the four values that
    // their OpenMenu produced and write them back before any walking operation.
    int32_t openMenuId = 0;
    int32_t openWidth = 0;
    int32_t openHeight = 0;
    int32_t openFirst = -1;

private:
    struct StepScan;
    // Calls visit(item) for the menu's items from entry `start` on in menu order, walking into a
    // linked menu where its link stands (a bounded depth deep); stops at the first call that
    // answers true and answers whether one did.
    template <class Visit>
    bool VisitItems(int32_t menuId, int32_t start, const Visit& visit, int32_t depth = 0) const;
    int32_t WalkEnd() const;
    int32_t EntryRowHeight(const MenuEntry& entry) const;

    // The menu table's fields keep their documented names.
    // NOLINTBEGIN(readability-identifier-naming)
    MenuEntry entries[kMaxEntries];
    MenuStart starts[kMaxMenus];
    int32_t rowPad = 6;          // pixels added to the font height for each row
    int32_t sideMargin = 16;     // margin left and right of the labels
    int32_t separatorHeight = 6; // height of a separator row
    int32_t menuCount = 0;       // index slots in use
    int32_t entryCount = 0;      // published entries; no lookup reads at or beyond it
    CGLFont font;                // font 0, spacing 2, never changed
    int32_t cursor = 0;          // entry at which the last walk stopped
    int32_t writeIndex = 0;      // next entry to append while the content is built
    // NOLINTEND(readability-identifier-naming)
};
