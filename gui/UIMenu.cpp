// The editor's pop-up menus: opening, drawing, submenus, mouse and keys.
#include "gui/UIMenu.h"

#include <algorithm>
#include <cstdlib>

#include "engine/UIMenuResource.h"
#include "gui/GLBitmapCache.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyLeft = 37;
constexpr int32_t kKeyUp = 38;
constexpr int32_t kKeyRight = 39;
constexpr int32_t kKeyDown = 40;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kMarkSize = 10;
// The clip rectangle every drawing outside a partial redraw uses.
constexpr GUIRect kNoClip{0, 0, 10000, 10000};

GUIRect Offset(const GUIRect& r, int32_t dx, int32_t dy)
{
    return GUIRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

GUIRect ToRect(const MenuRect& r)
{
    return GUIRect{r.left, r.top, r.right, r.bottom};
}

bool Contains(const GUIRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Puts back the renderer's colours, font and clip rectangle when a menu has drawn.
class RendererState
{
public:
    explicit RendererState(CUnifiedDC& dc)
        : m_dc(dc), m_colour(dc.GetColor()), m_shadow(dc.GetShadowColor()),
          m_font(dc.GetFont().GetFont()), m_clip(dc.GetClipRect())
    {
        m_dc.SetClipRect(kNoClip);
    }
    ~RendererState()
    {
        m_dc.SetColor(m_colour);
        m_dc.SetShadowColor(m_shadow);
        m_dc.GetFont().SelectFont(m_font);
        m_dc.SetClipRect(m_clip);
    }
    RendererState(const RendererState&) = delete;
    RendererState& operator=(const RendererState&) = delete;

private:
    CUnifiedDC& m_dc;
    uint32_t m_colour;
    uint32_t m_shadow;
    int32_t m_font;
    GUIRect m_clip;
};

} // namespace

CUIMenu::CUIMenu(CUIMenuResource* table) : m_table(table) { }

CUIMenu::~CUIMenu() = default;

void CUIMenu::Select() const
{
    m_table->openMenuId = m_menuId;
    m_table->openFirst = m_start;
    m_table->openWidth = m_width;
    m_table->openHeight = m_height;
}

MenuEntry* CUIMenu::EntryAtPosition(int32_t position)
{
    Select();
    return m_table->FindItemAtPosition(position);
}

MenuEntry* CUIMenu::EntryAtPoint(int32_t x, int32_t y)
{
    Select();
    return m_table->HitTest(MenuPoint{x - m_x, y - m_y});
}

GUIRect CUIMenu::GetEntryRect(int32_t position)
{
    if (m_open == 0)
        return GUIRect{};
    Select();
    const GUIRect r = ToRect(m_table->GetItemRect(position));
    if (r.IsEmpty())
        return GUIRect{};
    return Offset(r, m_x, m_y);
}

CUIMenu* CUIMenu::GetDeepest()
{
    CUIMenu* level = this;
    while (level->m_submenu != nullptr)
        level = level->m_submenu.get();
    return level;
}

CUIMenu* CUIMenu::ParentOfDeepest()
{
    if (m_submenu == nullptr)
        return nullptr;
    CUIMenu* level = this;
    while (level->m_submenu->m_submenu != nullptr)
        level = level->m_submenu.get();
    return level;
}

bool CUIMenu::ContainsPoint(int32_t x, int32_t y) const
{
    for (const CUIMenu* level = this; level != nullptr; level = level->m_submenu.get())
        if (level->m_open != 0 && Contains(level->m_full, x, y))
            return true;
    return false;
}

int32_t CUIMenu::GetItemValue(int32_t index) const
{
    return m_table != nullptr ? m_table->GetEntryValue(index) : -1;
}

void CUIMenu::Open(CUnifiedDC* renderer, int32_t x, int32_t y, int32_t menuId,
                   const GUIRect& anchor, int32_t kind)
{
    if (m_open != 0)
        Close();
    if (m_table == nullptr || renderer == nullptr || renderer->GetSurface() == nullptr)
        return;
    if (m_table->OpenMenu(menuId) < 0)
        return;
    m_renderer = renderer;
    m_kind = kind;
    m_menuId = menuId;
    m_start = m_table->openFirst;
    m_width = m_table->openWidth;
    m_height = m_table->openHeight;
    m_highlight = 1;
    m_fullWidth = m_width + std::abs(kShadowX);
    m_fullHeight = m_height + std::abs(kShadowY);

    // A submenu that would reach the right edge opens on the left of its parent entry instead.
    if (!anchor.IsEmpty() && m_fullWidth + kSubmenuGap + anchor.right >= kAreaWidth)
        x = 4 + anchor.left - m_fullWidth - kSubmenuGap;
    if (x + m_fullWidth >= kAreaWidth)
        x = kAreaWidth - m_fullWidth;
    if (y + m_fullHeight >= kAreaHeight)
        y = kAreaHeight - m_fullHeight;
    m_x = x;
    m_y = y;
    m_body = GUIRect{x, y, x + m_width, y + m_height};
    m_full = GUIRect{x, y, x + m_fullWidth, y + m_fullHeight};

    // The window pixels under the whole area, drawn back on every redraw and on closing. The
    // part of the area outside the drawing surface stays black in the copy and is never shown.
    m_saved = std::make_unique<CUnifiedDC>();
    m_saved->CreateOffscreen(m_fullWidth, m_fullHeight, 24);
    int32_t w = 0, h = 0;
    renderer->GetSurface()->GetSize(w, h);
    GUIRect inside;
    if (IntersectGUIRect(m_full, GUIRect{0, 0, w, h}, inside)) {
        m_saved->DrawBitmap(CUnifiedDC::kBlitCopy, Offset(inside, -x, -y), renderer->GetSurface(),
                            inside.left, inside.top);
    }

    m_open = 1;
    Draw();
    OpenHighlightedSubmenu();
}

void CUIMenu::Draw()
{
    if (m_renderer == nullptr || m_saved == nullptr)
        return;
    CUnifiedDC& dc = *m_renderer;
    RendererState keep(dc);

    dc.DrawBitmap(CUnifiedDC::kBlitCopy, m_full, m_saved->GetSurface(), 0, 0);

    Select();
    const GUIRect highlight = Offset(ToRect(m_table->GetItemRect(m_highlight)), m_x, m_y);
    dc.SetColor(kBlack);
    dc.FillRect(Offset(m_body, kShadowX, kShadowY), kShadowOpacity);
    if (!highlight.IsEmpty())
        dc.FillRect(Offset(highlight, kShadowX, kShadowY), kHighlightShadowOpacity);

    dc.SetColor(kBodyColour);
    dc.FillRect(m_body, kBodyOpacity);
    dc.SetColor(kFrameColour);
    dc.FrameRect(m_body);
    if (!highlight.IsEmpty())
        dc.FillRect(highlight, 1.0f);

    CGLBitmapCache cache;
    dc.GetFont().SelectFont(0);
    dc.SetShadowColor(kWhite);
    Select();
    MenuPoint origin;
    for (MenuEntry* entry = m_table->GetCursorEntry(origin); entry != nullptr;
         entry = m_table->NextEntryRow(origin)) {
        const bool lit = entry->position == m_highlight;
        const GUIRect row = Offset(ToRect(m_table->GetItemRect(entry->position)), m_x, m_y);
        if (entry->kind == kMenuEntrySeparator) {
            dc.SetColor(kBlack);
            dc.FillRect(GUIRect{row.left, row.top + 2, row.right, row.top + 5}, kSeparatorOpacity);
            continue;
        }
        dc.SetColor(lit ? kWhite : kBlack);
        dc.DrawText(m_x + origin.x, m_y + origin.y, entry->label, -1, CUnifiedDC::kTextTransparent,
                    CGLFont::kDefaultSpacing);
        if (entry->kind == kMenuEntryLink) {
            dc.SetColor(lit ? kWhite : kBlack);
            dc.DrawBitmap(CUnifiedDC::kBlitInk,
                          GUIRect{row.right - 10, row.top + 2, row.right - 10 + kMarkSize,
                                  row.top + 2 + kMarkSize},
                          cache.GetArrowBitmap(), 0, 0);
        }
        if (entry->state != 0) {
            dc.SetColor(lit ? kWhite : kBlack);
            dc.DrawBitmap(CUnifiedDC::kBlitInk,
                          GUIRect{row.left + 2, row.top + 2, row.left + 2 + kMarkSize,
                                  row.top + 2 + kMarkSize},
                          cache.GetCheckBitmap(), 0, 0);
        }
        // GetItemRect does not move the table's cursor, so the walk goes on from this entry.
    }
    dc.PaintRect(dc.GetWindow(), m_full, 0.0f);
}

void CUIMenu::OpenHighlightedSubmenu()
{
    CloseSubmenu();
    MenuEntry* entry = EntryAtPosition(m_highlight);
    if (entry == nullptr || entry->kind != kMenuEntryLink)
        return;
    Select();
    const MenuRect row = m_table->GetItemRect(m_highlight);
    auto submenu = std::make_unique<CUIMenu>(m_table);
    submenu->Open(m_renderer, m_x + row.right + kSubmenuGap, m_y + row.top, entry->subMenuId,
                  Offset(ToRect(row), m_x, m_y), 1);
    if (submenu->IsOpen())
        m_submenu = std::move(submenu);
}

void CUIMenu::CloseSubmenu()
{
    if (m_submenu == nullptr)
        return;
    m_submenu->Close();
    m_submenu.reset();
}

void CUIMenu::Close()
{
    CloseSubmenu();
    if (m_renderer != nullptr && m_saved != nullptr) {
        CUnifiedDC& dc = *m_renderer;
        const GUIRect clip = dc.GetClipRect();
        dc.SetClipRect(kNoClip);
        dc.DrawBitmap(CUnifiedDC::kBlitCopy, m_full, m_saved->GetSurface(), 0, 0);
        dc.SetClipRect(clip);
        dc.PaintRect(dc.GetWindow(), m_full, 0.0f);
    }
    m_saved.reset();
    m_open = 0;
}

void CUIMenu::OnMouseDown(int32_t /*flags*/, int32_t x, int32_t y)
{
    if (m_open != 0 && !ContainsPoint(x, y))
        Close();
}

int32_t CUIMenu::OnMouseUp(int32_t /*flags*/, int32_t x, int32_t y)
{
    if (m_open == 0)
        return -1;
    for (CUIMenu* level = this; level != nullptr; level = level->m_submenu.get()) {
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
    if (m_open == 0)
        return false;
    if (m_submenu != nullptr && m_submenu->OnMouseMove(flags, x, y))
        return true;
    const MenuEntry* entry = EntryAtPoint(x, y);
    if (entry == nullptr)
        return false;
    if (entry->position != m_highlight) {
        // The submenu goes first, so the pixels it puts back are not drawn over the new look.
        CloseSubmenu();
        m_highlight = entry->position;
        Draw();
        OpenHighlightedSubmenu();
    }
    return true;
}

int32_t CUIMenu::OnKey(int32_t key, int32_t /*character*/, int32_t /*keyData*/)
{
    if (m_open == 0)
        return -1;
    CUIMenu* deepest = GetDeepest();
    CUIMenu* parent = ParentOfDeepest();
    const MenuEntry* current = deepest->EntryAtPosition(deepest->m_highlight);
    if (current == nullptr)
        return -1;
    switch (key) {
    case kKeyReturn: {
        const int32_t index = current->itemId;
        Close();
        return index;
    }
    case kKeyEscape: Close(); return -1;
    case kKeyLeft:
        if (parent != nullptr)
            parent->CloseSubmenu();
        return -1;
    case kKeyRight: deepest->OpenHighlightedSubmenu(); return -1;
    case kKeyUp:
    case kKeyDown: {
        // EntryAtPosition left the table's cursor on the highlighted entry.
        const MenuEntry* next = key == kKeyUp ? m_table->PreviousItem() : m_table->NextItem();
        if (next != nullptr) {
            deepest->m_highlight = next->position;
            deepest->Draw();
        }
        return -1;
    }
    default: return -1;
    }
}
