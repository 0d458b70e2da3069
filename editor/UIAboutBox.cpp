// About box: captured background, shadow, product picture and version line.
#include "editor/UIAboutBox.h"

#include <cstdio>

#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

CUIAboutBox::CUIAboutBox() : GUIObject("ABOX")
{
    Init();
}

CUIAboutBox::~CUIAboutBox() = default;

void CUIAboutBox::Init()
{
    GUIObject::Init();
    m_captured = false;
    m_capturedRect = GUIRect{};
    m_shadow = GUIPoint{kShadow, kShadow};
}

GUIRect CUIAboutBox::Capture()
{
    // The box grown by the shadow on the side the shadow falls.
    GUIRect r = GetRect();
    if (m_shadow.x > 0)
        r.right += m_shadow.x;
    else
        r.left += m_shadow.x;
    if (m_shadow.y > 0)
        r.bottom += m_shadow.y;
    else
        r.top += m_shadow.y;
    m_capturedRect = r;
    m_captured = false;
    if (renderer == nullptr || renderer->GetSurface() == nullptr || r.IsEmpty())
        return r;
    if (!m_surface)
        m_surface = std::make_unique<CUnifiedDC>();
    m_surface->CreateOffscreen(r.Width(), r.Height(), 24);
    m_surface->DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, r.Width(), r.Height()},
                          renderer->GetSurface(), r.left, r.top);
    m_captured = true;
    return r;
}

GUIRect CUIAboutBox::Draw()
{
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    if (m_captured && m_surface)
        renderer->DrawBitmap(CUnifiedDC::kBlitCopy, m_capturedRect, m_surface->GetSurface(), 0, 0);
    const GUIRect r = GetRect();
    const uint32_t colour = renderer->SetColor(0x000000);
    renderer->FillRect(GUIRect{r.left + m_shadow.x, r.top + m_shadow.y, r.right + m_shadow.x,
                               r.bottom + m_shadow.y},
                       kShadowOpacity);
    CGLBitmapCache cache;
    if (CGLBitmap* picture = cache.GetUserBitmap(imageIds[0]))
        renderer->DrawBitmap(CUnifiedDC::kBlitAlpha, r, picture, 0, 0, kPictureOpacity);
    char text[64];
    std::snprintf(text, sizeof text, "%s Build  %s", kVersion, kBuildDate);
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(kTextColour);
    renderer->DrawText(x + width / 2 + 5, y + 235, text, -1,
                       CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    renderer->SetColor(colour);
    redrawPending = 0;
    return m_capturedRect.IsEmpty()
               ? GUIRect{r.left, r.top, r.right + m_shadow.x, r.bottom + m_shadow.y}
               : m_capturedRect;
}

void CUIAboutBox::OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/)
{
    if (owner != nullptr)
        owner->CloseAboutBoxOnClick();
    m_captured = false;
}
