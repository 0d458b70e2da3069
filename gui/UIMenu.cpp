// The editor's pop-up menus: opening, drawing, submenus, mouse and keys.
#include "gui/UIMenu.h"

#include <algorithm>
#include <cstdlib>

#include "engine/UIMenuResource.h"
#include "gui/GLBitmapCache.h"
#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kMenuWhite = 0xFFFFFF;
// Side in pixels of the square that the submenu arrow and the check mark are drawn into, set 2
// pixels in from the row's top.
constexpr int32_t kMarkSize = 10;
// The clip rectangle every drawing outside a partial redraw uses.
constexpr GUIRect kMenuNoClip{0, 0, 10000, 10000};

// Moves a rectangle by (dx, dy). It turns the table's menu-relative item rectangles into window
// coordinates by adding the menu's origin, and it places the shadow.
GUIRect Offset(const GUIRect& r, int32_t dx, int32_t dy)
{
    return GUIRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

GUIRect ToRect(const MenuRect& r)
{
    return GUIRect{r.left, r.top, r.right, r.bottom};
}

// Half-open test: the right and bottom edges are outside, so {0, 0, 10, 10} contains x = 9 but not
// x = 10.
bool Contains(const GUIRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Puts back the renderer's colours, font and clip rectangle when a menu has drawn.
class RendererState
{
public:
    explicit RendererState(CUnifiedDC& dc)
        : mDc(dc), mColour(dc.GetColor()), mShadow(dc.GetShadowColor()),
          mFont(dc.GetFont().GetFont()), mClip(dc.GetClipRect())
    {
        // The clip is lifted here, so everything drawn while this object lives ignores the
        // caller's partial-redraw clip until the destructor puts it back.
        mDc.SetClipRect(kMenuNoClip);
    }
    ~RendererState()
    {
        mDc.SetColor(mColour);
        mDc.SetShadowColor(mShadow);
        mDc.GetFont().SelectFont(mFont);
        mDc.SetClipRect(mClip);
    }
    RendererState(const RendererState&) = delete;
    RendererState& operator=(const RendererState&) = delete;

private:
    CUnifiedDC& mDc;
    uint32_t mColour;
    uint32_t mShadow;
    int32_t mFont;
    GUIRect mClip;
};

} // namespace

// Every level of a menu chain shares this one table; submenus are built with the same pointer.
CUIMenu::CUIMenu(CUIMenuResource* table) : mTable(table) { }

CUIMenu::~CUIMenu() = default;

// The table keeps a single open-menu state for all levels. Each level writes back its own id,
// first entry and size before asking the table anything, so calls on a parent and its submenu can
// interleave; otherwise hit tests would use the layout of whichever menu opened last.
void CUIMenu::Select() const
{
    mTable->openMenuId = mMenuId;
    mTable->openFirst = mStart;
    mTable->openWidth = mWidth;
    mTable->openHeight = mHeight;
}

// Besides finding the entry, this leaves the table's cursor on it, which the Up and Down keys rely
// on.
MenuEntry* CUIMenu::EntryAtPosition(int32_t position)
{
    Select();
    return mTable->FindItemAtPosition(position);
}

MenuEntry* CUIMenu::EntryAtPoint(int32_t x, int32_t y)
{
    Select();
    // The window point becomes menu-relative by subtracting this level's origin.
    return mTable->HitTest(MenuPoint{x - mX, y - mY});
}

// Empty when the menu is closed or the position has no row; otherwise the row in window
// coordinates.
GUIRect CUIMenu::GetEntryRect(int32_t position)
{
    if (mOpen == 0)
        return GUIRect{};
    Select();
    const GUIRect r = ToRect(mTable->GetItemRect(position));
    if (r.IsEmpty())
        return GUIRect{};
    return Offset(r, mX, mY);
}

CUIMenu* CUIMenu::GetDeepest()
{
    CUIMenu* level = this;
    while (level->mSubmenu != nullptr)
        level = level->mSubmenu.get();
    return level;
}

// Null without a submenu; for a chain A, B, C called on A it answers B, the level whose submenu is
// the deepest.
CUIMenu* CUIMenu::ParentOfDeepest()
{
    if (mSubmenu == nullptr)
        return nullptr;
    CUIMenu* level = this;
    while (level->mSubmenu->mSubmenu != nullptr)
        level = level->mSubmenu.get();
    return level;
}

// Tests the full area, shadow included, of every open level down the chain.
bool CUIMenu::ContainsPoint(int32_t x, int32_t y) const
{
    for (const CUIMenu* level = this; level != nullptr; level = level->mSubmenu.get())
        if (level->mOpen != 0 && Contains(level->mFull, x, y))
            return true;
    return false;
}

int32_t CUIMenu::GetItemValue(int32_t index) const
{
    return mTable != nullptr ? mTable->GetEntryValue(index) : -1;
}

void CUIMenu::Open(CUnifiedDC* renderer, int32_t x, int32_t y, int32_t menuId,
                   const GUIRect& anchor, int32_t kind)
{
    // Reopening first closes, so the old pixels are put back before the new area is saved.
    if (mOpen != 0)
        Close();
    if (mTable == nullptr || renderer == nullptr || renderer->GetSurface() == nullptr)
        return;
    // A negative answer means the table has no such menu; the menu then stays closed.
    if (mTable->OpenMenu(menuId) < 0)
        return;
    mRenderer = renderer;
    mKind = kind;
    mMenuId = menuId;
    mStart = mTable->openFirst;
    mWidth = mTable->openWidth;
    mHeight = mTable->openHeight;
    // The highlight starts on position 1 and moves to the first entry that holds the current
    // value, if any.
    mHighlight = 1;
    if (const int32_t current = MarkCurrentValue(); current > 0)
        mHighlight = current;
    // The saved and redrawn area is widened by the shadow's offsets so the shadow is restored too.
    mFullWidth = mWidth + std::abs(kShadowX);
    mFullHeight = mHeight + std::abs(kShadowY);

    // A submenu that would reach the right edge opens on the left of its parent entry instead.
    if (!anchor.IsEmpty() && mFullWidth + kSubmenuGap + anchor.right >= kAreaWidth)
        x = 4 + anchor.left - mFullWidth - kSubmenuGap;
    // Clamped to the area: with a full width of 100, an x whose right side reaches kAreaWidth
    // becomes kAreaWidth - 100; the same holds for y.
    if (x + mFullWidth >= kAreaWidth)
        x = kAreaWidth - mFullWidth;
    if (y + mFullHeight >= kAreaHeight)
        y = kAreaHeight - mFullHeight;
    mX = x;
    mY = y;
    mBody = GUIRect{x, y, x + mWidth, y + mHeight};
    mFull = GUIRect{x, y, x + mFullWidth, y + mFullHeight};

    // The window pixels under the whole area, drawn back on every redraw and on closing. The
    // part of the area outside the drawing surface stays black in the copy and is never shown.
    mSaved = std::make_unique<CUnifiedDC>();
    mSaved->CreateOffscreen(mFullWidth, mFullHeight, 24);
    int32_t w = 0, h = 0;
    renderer->GetSurface()->GetSize(w, h);
    GUIRect inside;
    // Only the part of the area on the surface is copied, into offscreen coordinates (the area's
    // origin moved to 0, 0).
    if (IntersectGUIRect(mFull, GUIRect{0, 0, w, h}, inside)) {
        mSaved->DrawBitmap(CUnifiedDC::kBlitCopy, Offset(inside, -x, -y), renderer->GetSurface(),
                           inside.left, inside.top);
    }

    // Opening cascades: a highlighted link entry opens its submenu straight after the first draw.
    mOpen = 1;
    Draw();
    OpenHighlightedSubmenu();
}

// Walks every row, sets state 1 on each item entry whose value equals the current value and 0 on
// the rest, then answers the position of the first match. It answers 0 when there is no current
// value or no match. The marks live in the shared table entries.
int32_t CUIMenu::MarkCurrentValue()
{
    if (mCurrentValue == kNoValue)
        return 0;
    int32_t found = 0;
    Select();
    MenuPoint origin;
    for (MenuEntry* entry = mTable->GetCursorEntry(origin); entry != nullptr;
         entry = mTable->NextEntryRow(origin)) {
        const bool current = entry->kind == kMenuEntryItem && entry->value == mCurrentValue;
        entry->state = current ? 1 : 0;
        if (current && found == 0)
            found = entry->position;
    }
    return found;
}

void CUIMenu::Draw()
{
    if (mRenderer == nullptr || mSaved == nullptr)
        return;
    CUnifiedDC& dc = *mRenderer;
    RendererState keep(dc);

    // Putting the saved pixels back first keeps the translucent shadow fills from building up over
    // repeated redraws and wipes the old highlight.
    dc.DrawBitmap(CUnifiedDC::kBlitCopy, mFull, mSaved->GetSurface(), 0, 0);

    Select();
    const GUIRect highlight = Offset(ToRect(mTable->GetItemRect(mHighlight)), mX, mY);
    dc.SetColor(kBlack);
    dc.FillRect(Offset(mBody, kShadowX, kShadowY), kShadowOpacity);
    if (!highlight.IsEmpty())
        dc.FillRect(Offset(highlight, kShadowX, kShadowY), kHighlightShadowOpacity);

    dc.SetColor(kBodyColour);
    dc.FillRect(mBody, kBodyOpacity);
    dc.SetColor(kFrameColour);
    dc.FrameRect(mBody);
    // The highlight is filled opaque in the frame colour over the body, so lit rows draw their
    // text in white.
    if (!highlight.IsEmpty())
        dc.FillRect(highlight, 1.0f);

    CGLBitmapCache cache;
    dc.GetFont().SelectFont(0);
    dc.SetShadowColor(kMenuWhite);
    Select();
    MenuPoint origin;
    for (MenuEntry* entry = mTable->GetCursorEntry(origin); entry != nullptr;
         entry = mTable->NextEntryRow(origin)) {
        const bool lit = entry->position == mHighlight;
        const GUIRect row = Offset(ToRect(mTable->GetItemRect(entry->position)), mX, mY);
        if (entry->kind == kMenuEntrySeparator) {
            dc.SetColor(kBlack);
            dc.FillRect(GUIRect{row.left, row.top + 2, row.right, row.top + 5}, kSeparatorOpacity);
            continue;
        }
        dc.SetColor(lit ? kMenuWhite : kBlack);
        dc.DrawText(mX + origin.x, mY + origin.y, entry->label, -1, CUnifiedDC::kTextTransparent,
                    CGLFont::kDefaultSpacing);
        if (entry->kind == kMenuEntryLink) {
            dc.SetColor(lit ? kMenuWhite : kBlack);
            dc.DrawBitmap(CUnifiedDC::kBlitInk,
                          GUIRect{row.right - 10, row.top + 2, row.right - 10 + kMarkSize,
                                  row.top + 2 + kMarkSize},
                          cache.GetArrowBitmap(), 0, 0);
        }
        if (entry->state != 0) {
            dc.SetColor(lit ? kMenuWhite : kBlack);
            dc.DrawBitmap(CUnifiedDC::kBlitInk,
                          GUIRect{row.left + 2, row.top + 2, row.left + 2 + kMarkSize,
                                  row.top + 2 + kMarkSize},
                          cache.GetCheckBitmap(), 0, 0);
        }
        // GetItemRect does not move the table's cursor, so the walk goes on from this entry.
    }
    // Nothing reaches the window until the full area is painted here.
    dc.PaintRect(dc.GetWindow(), mFull, 0.0f);
}

// Any open submenu is closed first. A new one opens only for a link entry, to the right of its
// row, with the row as anchor so Open can flip it to the left. It is kept only if it really
// opened.
void CUIMenu::OpenHighlightedSubmenu()
{
    CloseSubmenu();
    MenuEntry* entry = EntryAtPosition(mHighlight);
    if (entry == nullptr || entry->kind != kMenuEntryLink)
        return;
    Select();
    const MenuRect row = mTable->GetItemRect(mHighlight);
    auto submenu = std::make_unique<CUIMenu>(mTable);
    // The submenu inherits the current value so its matching entries get check marks.
    submenu->mCurrentValue = mCurrentValue;
    submenu->Open(mRenderer, mX + row.right + kSubmenuGap, mY + row.top, entry->subMenuId,
                  Offset(ToRect(row), mX, mY), 1);
    if (submenu->IsOpen())
        mSubmenu = std::move(submenu);
}

void CUIMenu::CloseSubmenu()
{
    if (mSubmenu == nullptr)
        return;
    mSubmenu->Close();
    mSubmenu.reset();
}

void CUIMenu::Close()
{
    // The deepest level puts its pixels back before its parent does, undoing the opening order.
    CloseSubmenu();
    if (mRenderer != nullptr && mSaved != nullptr) {
        CUnifiedDC& dc = *mRenderer;
        const GUIRect clip = dc.GetClipRect();
        dc.SetClipRect(kMenuNoClip);
        dc.DrawBitmap(CUnifiedDC::kBlitCopy, mFull, mSaved->GetSurface(), 0, 0);
        dc.SetClipRect(clip);
        dc.PaintRect(dc.GetWindow(), mFull, 0.0f);
    }
    mSaved.reset();
    mOpen = 0;
}

void CUIMenu::OnMouseDown(int32_t /*flags*/, int32_t x, int32_t y)
{
    // A press outside every open level closes the whole chain. A press inside does nothing,
    // because choosing happens on release.
    if (mOpen != 0 && !ContainsPoint(x, y))
        Close();
}

int32_t CUIMenu::OnMouseUp(int32_t /*flags*/, int32_t x, int32_t y)
{
    if (mOpen == 0)
        return -1;
    // Levels are searched from the top down, and link and separator entries are passed over. An
    // item whose id is 0 or below answers -1 and leaves the menus open.
    for (CUIMenu* level = this; level != nullptr; level = level->mSubmenu.get()) {
        const MenuEntry* entry = level->EntryAtPoint(x, y);
        if (entry == nullptr || entry->kind != kMenuEntryItem)
            continue;
        const int32_t index = entry->itemId;
        if (index <= 0)
            return -1;
        Close();
        return index;
    }
    return -1;
}

bool CUIMenu::OnMouseMove(int32_t flags, int32_t x, int32_t y)
{
    if (mOpen == 0)
        return false;
    // Deeper levels are asked first; true means the pointer is over this level or a deeper one.
    if (mSubmenu != nullptr && mSubmenu->OnMouseMove(flags, x, y))
        return true;
    const MenuEntry* entry = EntryAtPoint(x, y);
    if (entry == nullptr)
        return false;
    if (entry->position != mHighlight) {
        // The submenu goes first, so the pixels it puts back are not drawn over the new look.
        CloseSubmenu();
        mHighlight = entry->position;
        Draw();
        OpenHighlightedSubmenu();
    }
    return true;
}

int32_t CUIMenu::OnKey(int32_t key, int32_t /*character*/, int32_t /*keyData*/)
{
    if (mOpen == 0)
        return -1;
    // Every key acts on the deepest open level.
    CUIMenu* deepest = GetDeepest();
    CUIMenu* parent = ParentOfDeepest();
    const MenuEntry* current = deepest->EntryAtPosition(deepest->mHighlight);
    if (current == nullptr)
        return -1;
    switch (key) {
    case kVKReturn: {
        // Return closes the whole chain and answers the highlighted entry's item id, whatever its
        // kind.
        const int32_t index = current->itemId;
        Close();
        return index;
    }
    case kVKEscape: Close(); return -1;
    case kVKLeft:
        // Left closes only the deepest submenu; on a menu without a submenu it does nothing.
        if (parent != nullptr)
            parent->CloseSubmenu();
        return -1;
    case kVKRight: deepest->OpenHighlightedSubmenu(); return -1;
    case kVKUp:
    case kVKDown: {
        // EntryAtPosition left the table's cursor on the highlighted entry.
        const MenuEntry* next = key == kVKUp ? mTable->PreviousItem() : mTable->NextItem();
        // At either end the table answers null and the highlight stays put.
        if (next != nullptr) {
            deepest->mHighlight = next->position;
            deepest->Draw();
        }
        return -1;
    }
    default: return -1;
    }
}
