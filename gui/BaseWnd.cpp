// The editor window's size, its back-end window and the process-wide window table.
#include "gui/BaseWnd.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"
#include "platform/Clock.h"

namespace {

// Every open editor window of the process. On X11 there is no window class to register: the
// count and the table stand for it (the first window opens the class, the last one closes it).
// Editors of several instances may open and close on threads of their own.
std::mutex g_windowTableMutex;
int g_windowCount = 0;
const CBaseWnd* g_windowTable[CBaseWnd::kTableSize] = {};

void Enter(const CBaseWnd* window)
{
    const std::lock_guard<std::mutex> lock(g_windowTableMutex);
    ++g_windowCount;
    for (auto& slot : g_windowTable)
        if (slot == nullptr) {
            slot = window;
            return;
        }
}

void Leave(const CBaseWnd* window)
{
    const std::lock_guard<std::mutex> lock(g_windowTableMutex);
    for (auto& slot : g_windowTable)
        if (slot == window)
            slot = nullptr;
    if (g_windowCount > 0)
        --g_windowCount;
}

} // namespace

CBaseWnd::~CBaseWnd()
{
    Close();
    mOwner = nullptr;
}

WindowBackend::NativeWindow* CBaseWnd::Open(int32_t x, int32_t y, int32_t width, int32_t height,
                                            uintptr_t parent, CWindowOwner* owner)
{
    Close();
    ClampSize(width, height);
    WindowBackend::NativeWindow* native = WindowBackend::Create(parent, x, y, mWidth, mHeight);
    if (native == nullptr)
        return nullptr;
    mNative = native;
    mOwner = owner;
    Enter(this);
    return mNative;
}

void CBaseWnd::Close()
{
    if (mNative == nullptr)
        return;
    if (mFocusTaken)
        WindowBackend::ReleaseFocus(mNative);
    mFocusTaken = false;
    Leave(this);
    WindowBackend::Destroy(mNative);
    mNative = nullptr;
    mTimerPeriod = 0;
    mHasFocus = false;
    mPressArmed = false;
}

void CBaseWnd::ClampSize(int32_t width, int32_t height)
{
    mWidth = std::max(width, kMinSize);
    mHeight = std::max(height, kMinSize);
}

void CBaseWnd::SetTimer(int32_t id, int32_t milliseconds)
{
    if (mNative != nullptr && id == 1 && milliseconds > 0) {
        mTimerPeriod = milliseconds;
        mLastTimerNs = platform::PerformanceCounter();
    }
}

bool CBaseWnd::Pump()
{
    if (mNative == nullptr)
        return false;
    WindowBackend::NativeWindow* const native = mNative;
    GUIRect exposed;
    bool anyExposed = false;
    // A bounded number per call, so a flood of motion cannot hold the host's thread.
    WindowBackend::Event event;
    for (int i = 0; i < 512 && mNative == native && WindowBackend::NextEvent(native, event); ++i)
        Dispatch(event, exposed, anyExposed);
    if (mNative != native)
        return false; // closed by what an event did
    FollowKeyboardWish();
    if (anyExposed && mOwner != nullptr)
        mOwner->OnWindowPaint();
    if (mNative != native || mTimerPeriod <= 0 || mOwner == nullptr)
        return false;
    const int64_t now = platform::PerformanceCounter();
    if (now - mLastTimerNs < int64_t(mTimerPeriod) * 1'000'000)
        return false;
    mLastTimerNs = now;
    mOwner->OnWindowTimer();
    if (mNative == native)
        FollowKeyboardWish();
    return true;
}

void CBaseWnd::FollowKeyboardWish()
{
    // Keys belong to the host (its transport and shortcuts) unless the user types into the
    // editor: the focus is taken for that and given back as soon as the typing ends.
    CWindowInput* input = mOwner != nullptr ? mOwner->GetWindowInput() : nullptr;
    const bool wanted = input != nullptr && input->WantsKeyboard();
    if (wanted == mFocusTaken)
        return;
    mFocusTaken = wanted;
    if (wanted)
        WindowBackend::TakeFocus(mNative);
    else
        WindowBackend::ReleaseFocus(mNative);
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
    case EventType::FocusGained: mHasFocus = true; return;
    case EventType::FocusLost: mHasFocus = false; return;
    default: break;
    }
    CWindowInput* input = mOwner != nullptr ? mOwner->GetWindowInput() : nullptr;
    if (input == nullptr)
        return;
    switch (event.type) {
    case EventType::PointerMotion: input->OnMouseMove(event.flags, event.point); return;
    case EventType::PointerLeft: input->OnMouseLeave(); return;
    case EventType::ButtonDown:
        if (event.button == 1) {
            const uint32_t flags = event.flags | WindowBackend::kFlagLeftButton;
            const bool doubleClick =
                mPressArmed && event.timeMs - mPressTime <= kDoubleClickTime &&
                std::abs(event.point.x - mPressPoint.x) <= kDoubleClickDistance &&
                std::abs(event.point.y - mPressPoint.y) <= kDoubleClickDistance;
            if (doubleClick) {
                // The second press of a double click arrives as the double click only; a third
                // press starts over.
                mPressArmed = false;
                input->OnDoubleClick(flags, event.point);
            } else {
                mPressArmed = true;
                mPressTime = event.timeMs;
                mPressPoint = event.point;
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
    case EventType::KeyDown:
        if (!input->OnKeyDown(event.key, event.character, event.keyData))
            WindowBackend::PassKeyOn(mNative);
        return;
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
    if (mNative != nullptr)
        renderer.PaintAll(this);
}

int CBaseWnd::WindowCount()
{
    const std::lock_guard<std::mutex> lock(g_windowTableMutex);
    return g_windowCount;
}

const CBaseWnd* CBaseWnd::TableEntry(int slot)
{
    if (slot < 0 || slot >= kTableSize)
        return nullptr;
    const std::lock_guard<std::mutex> lock(g_windowTableMutex);
    return g_windowTable[slot];
}
