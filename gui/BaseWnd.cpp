// The editor window's size, its back-end window and the process-wide window table.
#include "gui/BaseWnd.h"

#include <algorithm>

#include "gui/UnifiedDC.h"

namespace {

// Every open editor window of the process. On X11 there is no window class to register: the
// count and the table stand for it (the first window opens the class, the last one closes it).
int g_windowCount = 0;
const CBaseWnd* g_windowTable[CBaseWnd::kTableSize] = {};

void Enter(const CBaseWnd* window)
{
    for (auto& slot : g_windowTable)
        if (slot == nullptr) {
            slot = window;
            return;
        }
}

void Leave(const CBaseWnd* window)
{
    for (auto& slot : g_windowTable)
        if (slot == window)
            slot = nullptr;
}

} // namespace

CBaseWnd::~CBaseWnd()
{
    Close();
    m_owner = nullptr;
}

WindowBackend::NativeWindow* CBaseWnd::Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                            uintptr_t parent, CEditorHost* owner)
{
    Close();
    ClampSize(width, height);
    WindowBackend::NativeWindow* native = WindowBackend::Create(parent, x, y, m_width, m_height);
    if (native == nullptr)
        return nullptr;
    m_native = native;
    m_owner = owner;
    ++g_windowCount;
    Enter(this);
    return m_native;
}

void CBaseWnd::Close()
{
    if (m_native == nullptr)
        return;
    Leave(this);
    if (g_windowCount > 0)
        --g_windowCount;
    WindowBackend::Destroy(m_native);
    m_native = nullptr;
    m_timerPeriod = 0;
}

void CBaseWnd::ClampSize(int32_t width, int32_t height)
{
    m_width = std::max(width, kMinSize);
    m_height = std::max(height, kMinSize);
}

void CBaseWnd::SetTimer(int32_t id, int32_t milliseconds)
{
    if (m_native != nullptr && id == 1 && milliseconds > 0)
        m_timerPeriod = milliseconds;
}

void CBaseWnd::OnPaint(CUnifiedDC& renderer)
{
    if (m_native != nullptr)
        renderer.PaintAll(this);
}

int CBaseWnd::WindowCount()
{
    return g_windowCount;
}

const CBaseWnd* CBaseWnd::TableEntry(int slot)
{
    if (slot < 0 || slot >= kTableSize)
        return nullptr;
    return g_windowTable[slot];
}
