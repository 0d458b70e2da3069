// The editor window's size and its back-end window.
#include "gui/BaseWnd.h"

#include <algorithm>

CBaseWnd::~CBaseWnd()
{
    Close();
}

WindowBackend::NativeWindow* CBaseWnd::Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                            uintptr_t parent, CVSTEditor* owner)
{
    Close();
    ClampSize(width, height);
    m_owner = owner;
    m_native = WindowBackend::Create(parent, x, y, m_width, m_height);
    return m_native;
}

void CBaseWnd::Close()
{
    WindowBackend::Destroy(m_native);
    m_native = nullptr;
}

void CBaseWnd::ClampSize(int32_t width, int32_t height)
{
    m_width = std::max(width, kMinSize);
    m_height = std::max(height, kMinSize);
}
