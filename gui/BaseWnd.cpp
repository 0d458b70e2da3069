// The editor window's size, its back-end window and the process-wide window table.
#include "gui/BaseWnd.h"

#include <algorithm>
#include <cstdlib>

#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"
#include "platform/Clock.h"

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
                                            uintptr_t parent, CWindowOwner* owner)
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
    m_hasFocus = false;
    m_pressArmed = false;
}

void CBaseWnd::ClampSize(int32_t width, int32_t height)
{
    m_width = std::max(width, kMinSize);
    m_height = std::max(height, kMinSize);
}

void CBaseWnd::SetTimer(int32_t id, int32_t milliseconds)
{
    if (m_native != nullptr && id == 1 && milliseconds > 0) {
        m_timerPeriod = milliseconds;
        m_lastTimerNs = platform::PerformanceCounter();
    }
}

bool CBaseWnd::Pump()
{
    if (m_native == nullptr)
        return false;
    WindowBackend::NativeWindow* const native = m_native;
    GUIRect exposed;
    bool anyExposed = false;
    // A bounded number per call, so a flood of motion cannot hold the host's thread.
    WindowBackend::Event event;
    for (int i = 0; i < 512 && m_native == native && WindowBackend::NextEvent(native, event); ++i)
        Dispatch(event, exposed, anyExposed);
    if (m_native != native)
        return false; // closed by what an event did
    if (anyExposed && m_owner != nullptr)
        m_owner->OnWindowPaint();
    if (m_native != native || m_timerPeriod <= 0 || m_owner == nullptr)
        return false;
    const int64_t now = platform::PerformanceCounter();
    if (now - m_lastTimerNs < int64_t(m_timerPeriod) * 1'000'000)
        return false;
    m_lastTimerNs = now;
    m_owner->OnWindowTimer();
    return true;
}

void CBaseWnd::Dispatch(const WindowBackend::Event& event, GUIRect& exposed, bool& anyExposed)
{
    using WindowBackend::EventType;
    switch (event.type) {
    case EventType::Exposed:
        if (!event.area.IsEmpty()) {
            if (anyExposed)
                UnionGUIRect(exposed, event.area, exposed);
            else
                exposed = event.area;
            anyExposed = true;
        }
        return;
    case EventType::FocusGained: m_hasFocus = true; return;
    case EventType::FocusLost: m_hasFocus = false; return;
    default: break;
    }
    CWindowInput* input = m_owner != nullptr ? m_owner->GetWindowInput() : nullptr;
    if (input == nullptr)
        return;
    switch (event.type) {
    case EventType::PointerMotion: input->OnMouseMove(event.flags, event.point); return;
    case EventType::ButtonDown:
        if (event.button == 1) {
            const uint32_t flags = event.flags | WindowBackend::kFlagLeftButton;
            const bool doubleClick =
                m_pressArmed && event.timeMs - m_pressTime <= kDoubleClickTime &&
                std::abs(event.point.x - m_pressPoint.x) <= kDoubleClickDistance &&
                std::abs(event.point.y - m_pressPoint.y) <= kDoubleClickDistance;
            WindowBackend::TakeFocus(m_native);
            if (doubleClick) {
                // The second press of a double click arrives as the double click only; a third
                // press starts over.
                m_pressArmed = false;
                input->OnDoubleClick(flags, event.point);
            } else {
                m_pressArmed = true;
                m_pressTime = event.timeMs;
                m_pressPoint = event.point;
                input->OnMouseDown(flags, event.point);
            }
        } else if (event.button == 4 || event.button == 5) {
            WheelAsKeys(*input, event);
        }
        return;
    case EventType::ButtonUp:
        if (event.button == 1)
            input->OnMouseUp(event.flags & ~uint32_t(WindowBackend::kFlagLeftButton), event.point);
        else if (event.button == 3)
            input->OnContextMenu(event.point);
        return;
    case EventType::KeyDown: input->OnKeyDown(event.key, event.character, event.keyData); return;
    default: return;
    }
}

void CBaseWnd::WheelAsKeys(CWindowInput& input, const WindowBackend::Event& event)
{
    // One key press per notch: button 4 is a notch away from the user (up).
    const bool up = event.button == 4;
    uint32_t key = 0;
    if (event.flags & WindowBackend::kFlagMiddleButton)
        key = up ? kVKUp : kVKDown;
    else
        key = up ? kVKPageUp : kVKPageDown;
    input.OnKeyDown(key, 0, 0);
    input.OnKeyUp(key, 0, 0, event.point);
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
