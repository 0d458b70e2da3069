// Lookups, value stepping, walks and geometry of the menu table.
#include "engine/UIMenuResource.h"

#include <algorithm>

namespace {

// Submenus of the content nest one level deep. The bound only keeps a malformed table (a link
// that opens its own menu) from recursing without end.
constexpr int32_t kMaxMenuDepth = 16;

// The smallest label width a menu is measured with, in pixels.
constexpr int32_t kMinLabelWidth = 20;

// Entry 0 and every end marker appended between menus have menu id 0. Forward walks stop at the
// first one, so it ends a top-level run.
bool IsEndMarker(const MenuEntry& entry)
{
    return entry.menuId == 0;
}

} // namespace

CUIMenuResource::CUIMenuResource() = default;

CUIMenuResource::~CUIMenuResource() = default;

// ---------------------------------------------------------------------------------------------
// Building

void CUIMenuResource::ResetEntries()
{
    // With menuCount at 0, FindFirstEntry sees only the menus begun since this reset, while
    // entryCount still bounds the scans.
    writeIndex = 0;
    menuCount = 0;
    // entryCount keeps the previous content visible until the new one is published.
    AddEntry(0, 0, kMenuEntryItem, 0, 0, 0, 0, "", "");
}

void CUIMenuResource::BeginMenu(int32_t menuId)
{
    // A menu begun past kMaxMenus gets no index slot, so FindFirstEntry answers -1 for it even
    // when its entries are appended.
    if (menuCount >= kMaxMenus)
        return;
    starts[menuCount].menuId = menuId;
    // The slot records the index that the menu's next AddEntry will take, so BeginMenu must come
    // before the menu's first entry is appended. After the end marker at 0, the first menu starts
    // at 1.
    starts[menuCount].firstEntry = writeIndex;
    ++menuCount;
}

void CUIMenuResource::AddEntry(int32_t menuId, int32_t position, EMenuEntryKind kind,
                               int32_t subMenuId, int32_t value, int32_t itemId, uint8_t state,
                               const char* label, const char* shortLabel)
{
    if (writeIndex >= kMaxEntries)
        return;
    MenuEntry& entry = entries[writeIndex];
    entry.menuId = menuId;
    entry.position = position;
    entry.kind = kind;
    entry.subMenuId = subMenuId;
    entry.value = value;
    entry.itemId = itemId;
    entry.state = state;
    // A null label becomes the empty text, so walkers and font measurement read labels without
    // checking.
    entry.label = label != nullptr ? label : "";
    entry.shortLabel = shortLabel != nullptr ? shortLabel : "";
    ++writeIndex;
}

void CUIMenuResource::PublishEntries()
{
    // Everything appended since ResetEntries becomes visible here. Slots from writeIndex on keep
    // whatever they held but lie beyond entryCount.
    entryCount = writeIndex;
    // Every slot, used or not, gets its own index as itemId. This replaces the itemId given to
    // AddEntry, so a reported item id can be fed straight to GetEntryValue.
    for (int32_t i = 0; i < kMaxEntries; ++i)
        entries[i].itemId = i;
}

// ---------------------------------------------------------------------------------------------
// Lookups by menu id

int32_t CUIMenuResource::FindFirstEntry(int32_t menuId) const
{
    // The first slot with the id decides, even when its start is rejected below; a later slot with
    // the same id is never reached.
    for (int32_t slot = 0; slot < menuCount; ++slot) {
        if (starts[slot].menuId != menuId)
            continue;
        const int32_t first = starts[slot].firstEntry;
        // Entry 0 is the leading end marker, so no menu starts there; a start that is not yet
        // published is not visible.
        if (first < 1 || first >= entryCount)
            return -1;
        return first;
    }
    return -1;
}

MenuEntry* CUIMenuResource::FindMenuStart()
{
    const int32_t first = FindFirstEntry(openMenuId);
    if (first < 0)
        return nullptr;
    cursor = first;
    return &entries[first];
}

int32_t CUIMenuResource::OpenMenu(int32_t menuId)
{
    openMenuId = menuId;
    // FindMenuStart leaves the cursor on the menu's first entry, which becomes openFirst.
    if (FindMenuStart() == nullptr)
        return -1;
    openFirst = cursor;
    MenuSize size;
    // MeasureMenu reads openFirst and openMenuId, so it must run after both are set.
    MeasureMenu(size);
    openWidth = size.width;
    openHeight = size.height;
    return openFirst;
}

const char* CUIMenuResource::GetLabel(int32_t menuId, int32_t value)
{
    const char* text = "error";
    const int32_t first = FindFirstEntry(menuId);
    if (first < 0)
        return text;
    // The search walks into submenus where their links stand, so a value listed in a submenu is
    // found too.
    if (!FindLabel(menuId, first, value, &text))
        return "error";
    return text;
}

template <class Visit>
bool CUIMenuResource::VisitItems(int32_t menuId, int32_t start, const Visit& visit,
                                 int32_t depth) const
{
    if (depth > kMaxMenuDepth || start < 0)
        return false;
    for (int32_t i = start; i < entryCount; ++i) {
        const MenuEntry& entry = entries[i];
        if (entry.menuId != menuId)
            continue;
        if (entry.kind == kMenuEntryItem && visit(entry))
            return true;
        // The submenu is searched from the link's own index, since its entries follow the link.
        // The outer menu then goes on, so items are visited in menu order.
        if (entry.kind == kMenuEntryLink && VisitItems(entry.subMenuId, i, visit, depth + 1))
            return true;
    }
    return false;
}

bool CUIMenuResource::FindLabel(int32_t menuId, int32_t start, int32_t value,
                                const char** text) const
{
    // The first matching item wins, and its shortLabel, not its label, is answered.
    return VisitItems(menuId, start, [&](const MenuEntry& entry) {
        if (entry.value != value)
            return false;
        *text = entry.shortLabel;
        return true;
    });
}

bool CUIMenuResource::SetItem(int32_t menuId, int32_t position, uint8_t state, const char* label)
{
    const int32_t first = FindFirstEntry(menuId);
    if (first < 0)
        return false;
    for (int32_t i = first; i < entryCount; ++i) {
        MenuEntry& entry = entries[i];
        // Any kind matches, separators and links included, and the scan runs on to entryCount
        // rather than stopping at the menu's end marker.
        if (entry.menuId != menuId || entry.position != position)
            continue;
        entry.label = label != nullptr ? label : "";
        // Both labels share the caller's text, so GetLabel answers the new text too.
        entry.shortLabel = entry.label;
        entry.state = state;
        return true;
    }
    return false;
}

int32_t CUIMenuResource::GetMaxValue(int32_t menuId) const
{
    // The scan starts at entry 0, not at the menu's first entry; entries are matched by menu id
    // wherever they lie.
    return MaxValueFrom(menuId, 0, 0);
}

int32_t CUIMenuResource::MaxValueFrom(int32_t menuId, int32_t start, int32_t max) const
{
    // The visitor answers false so every item is passed. Because max starts at the given floor,
    // values -1, 3, 2 give 3, and values -2, -1 with floor 0 give 0.
    VisitItems(menuId, start, [&](const MenuEntry& entry) {
        max = std::max(max, entry.value);
        return false;
    });
    return max;
}

// Running results of one pass over a menu's items in menu order.
struct CUIMenuResource::StepScan
{
    bool haveFirst = false;
    int32_t first = 0;
    int32_t last = 0;
    bool found = false; // an item with the given value has been passed
    bool havePrevious = false;
    int32_t previous = 0;
    bool wantNext = false; // the item just passed was the current one
    bool haveNext = false;
    int32_t next = 0;

    // Passes the next item, of value itemValue, looking for the given value.
    void Pass(int32_t itemValue, int32_t value)
    {
        // The pending next is filled before this item is tested, so the item right after the match
        // becomes next.
        if (wantNext) {
            next = itemValue;
            haveNext = true;
            wantNext = false;
        }
        // Only the first match counts. Previous is the item passed just before it, and there is
        // none when the match is the menu's first item.
        if (!found && itemValue == value) {
            found = true;
            wantNext = true;
            if (haveFirst) {
                previous = last;
                havePrevious = true;
            }
        }
        if (!haveFirst) {
            first = itemValue;
            haveFirst = true;
        }
        last = itemValue;
    }
};

int32_t CUIMenuResource::StepValue(int32_t menuId, int32_t value, int32_t key) const
{
    StepScan scan;
    const int32_t first = FindFirstEntry(menuId);
    if (first >= 0)
        VisitItems(menuId, first, [&](const MenuEntry& entry) {
            scan.Pass(entry.value, value);
            return false;
        });

    // With items 10, 20, 30: value 20 gives Up 10 and Down 30. Value 25 gives Up 30 and Down 25.
    // Value -1 gives Down 10 and Up -1. Home gives 10 and End gives 30.
    if (value < 0) {
        // A value below every item steps down onto the first item.
        scan.haveNext = scan.haveFirst;
        scan.next = scan.first;
    } else if (!scan.found && scan.haveFirst) {
        // A value that no item has steps up onto the last item and cannot step down.
        scan.havePrevious = true;
        scan.previous = scan.last;
        scan.haveNext = false;
    }

    switch (key) {
    case kMenuKeyPageUp:
    case kMenuKeyUp: return scan.havePrevious ? scan.previous : value;
    case kMenuKeyPageDown:
    case kMenuKeyDown: return scan.haveNext ? scan.next : value;
    case kMenuKeyEnd: return scan.haveFirst ? scan.last : value;
    case kMenuKeyHome: return scan.haveFirst ? scan.first : value;
    // Left, Right and any other key leave the value unchanged.
    default: return value;
    }
}

int32_t CUIMenuResource::GetEntryValue(int32_t index) const
{
    if (index <= 0 || index >= entryCount)
        return -1;
    return entries[index].value;
}

// ---------------------------------------------------------------------------------------------
// Walking the open menu

int32_t CUIMenuResource::WalkEnd() const
{
    return entryCount;
}

int32_t CUIMenuResource::EntryRowHeight(const MenuEntry& entry) const
{
    // A separator row is separatorHeight high; links and items take one text row.
    return entry.kind == kMenuEntrySeparator ? separatorHeight : font.GetHeight() + rowPad;
}

MenuEntry* CUIMenuResource::FirstEntry()
{
    if (openFirst < 0 || openFirst >= entryCount)
        return nullptr;
    cursor = openFirst;
    return &entries[cursor];
}

MenuEntry* CUIMenuResource::GetCursorEntry(MenuPoint& origin)
{
    origin.x = sideMargin;
    origin.y = rowPad;
    return FirstEntry();
}

MenuEntry* CUIMenuResource::NextEntry()
{
    if (cursor < 0 || cursor >= entryCount)
        return nullptr;
    const int32_t menuId = entries[cursor].menuId;
    // The walk stops at the next end marker, so it stays inside the open menu's run. It returns
    // only entries of the cursor's menu id, stepping over the entries of submenus that follow
    // their links. On failure the cursor stays where it was.
    for (int32_t i = cursor + 1; i < WalkEnd(); ++i) {
        const MenuEntry& entry = entries[i];
        if (IsEndMarker(entry))
            return nullptr;
        if (entry.menuId == menuId) {
            cursor = i;
            return &entries[i];
        }
    }
    return nullptr;
}

MenuEntry* CUIMenuResource::NextItem()
{
    MenuEntry* entry = NextEntry();
    while (entry != nullptr && entry->kind == kMenuEntrySeparator)
        entry = NextEntry();
    return entry;
}

MenuEntry* CUIMenuResource::NextEntryRow(MenuPoint& origin)
{
    MenuEntry* entry = NextEntry();
    // The height added is that of the entry just reached, so a separator advances y by
    // separatorHeight and a text row by a full row.
    if (entry != nullptr)
        origin.y += EntryRowHeight(*entry);
    return entry;
}

MenuEntry* CUIMenuResource::PreviousItem()
{
    if (cursor < 0 || cursor >= entryCount || openFirst < 0)
        return nullptr;
    const int32_t menuId = entries[cursor].menuId;
    // The walk goes back no further than openFirst. The cursor moves onto separators it passes, so
    // it can rest on one when null is answered.
    for (int32_t i = cursor - 1; i >= openFirst; --i) {
        if (entries[i].menuId != menuId)
            continue;
        cursor = i;
        if (entries[i].kind != kMenuEntrySeparator)
            return &entries[i];
    }
    return nullptr;
}

MenuEntry* CUIMenuResource::FindItemAtPosition(int32_t position)
{
    // FirstEntry resets the cursor, so this restarts any walk in progress. On a hit the cursor
    // rests on the found entry.
    for (MenuEntry* entry = FirstEntry(); entry != nullptr; entry = NextEntry()) {
        if (entry->kind != kMenuEntrySeparator && entry->position == position)
            return entry;
    }
    return nullptr;
}

MenuEntry* CUIMenuResource::HitTest(MenuPoint point)
{
    const int32_t rowHeight = font.GetHeight() + rowPad;
    const int32_t left = sideMargin / 4;
    // With sideMargin 16 and openWidth 120, the hit band runs from x 4 up to x 116 exclusive: left
    // = 4, right = 120 - 8 + 4.
    const int32_t right = openWidth - sideMargin / 2 + sideMargin / 4;
    // Rows start half a pad down, matching GetItemRect. Links count as rows, so a link can be hit.
    int32_t top = rowPad / 2;
    for (MenuEntry* entry = FirstEntry(); entry != nullptr; entry = NextEntry()) {
        if (entry->kind == kMenuEntrySeparator) {
            top += separatorHeight;
            continue;
        }
        if (point.x >= left && point.x < right && point.y >= top && point.y < top + rowHeight)
            return entry;
        top += rowHeight;
    }
    return nullptr;
}

MenuRect CUIMenuResource::GetItemRect(int32_t position)
{
    MenuRect rect;
    if (openFirst < 0)
        return rect;
    int32_t top = rowPad / 2;
    // This scan does not stop at end markers. It adds the height of every entry of the open menu
    // before the one asked for, separators included.
    for (int32_t i = openFirst; i < entryCount; ++i) {
        const MenuEntry& entry = entries[i];
        if (entry.menuId != openMenuId)
            continue;
        const int32_t height = EntryRowHeight(entry);
        if (entry.position == position) {
            // The rectangle is inset 2 pixels from each side of the menu width.
            rect.left = 2;
            rect.top = top;
            rect.right = openWidth - 2;
            rect.bottom = top + height;
            return rect;
        }
        top += height;
    }
    return rect;
}

void CUIMenuResource::MeasureMenu(MenuSize& size)
{
    const int32_t rowHeight = font.GetHeight() + rowPad;
    int32_t widest = kMinLabelWidth;
    int32_t height = rowPad;
    if (openFirst >= 0) {
        for (int32_t i = openFirst; i < WalkEnd(); ++i) {
            const MenuEntry& entry = entries[i];
            if (IsEndMarker(entry))
                break;
            if (entry.menuId != openMenuId)
                continue;
            if (entry.kind == kMenuEntrySeparator) {
                height += separatorHeight;
                continue;
            }
            // The label, not the short label, is measured, and its width is divided by four. A
            // label of width 200 counts as 50, and with the floor of 20 and margins of 16 the menu
            // is 82 wide.
            const int32_t width = font.GetTextWidth(entry.label) / 4;
            if (width > widest)
                widest = width;
            // The height starts at rowPad and adds one row per item or link and separatorHeight
            // per separator, up to the run's end marker.
            height += rowHeight;
        }
    }
    size.width = widest + 2 * sideMargin;
    size.height = height;
}
