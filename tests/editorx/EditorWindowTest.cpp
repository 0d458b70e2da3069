// The editor window's message handling on the headless back end with injected events: buttons,
// double clicks, the wheel as keys, keys, focus, exposure and the 50 ms timer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "InputRecorder.h"
#include "gui/BaseWnd.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowBackend.h"

namespace {

using WindowBackend::Event;
using WindowBackend::EventType;

Event Button(EventType type, int button, int x, int y, uint32_t time, uint32_t flags = 0)
{
    Event e;
    e.type = type;
    e.button = button;
    e.point = GUIPoint{x, y};
    e.timeMs = time;
    e.flags = flags;
    return e;
}

Event Press(int button, int x, int y, uint32_t time, uint32_t flags = 0)
{
    return Button(EventType::ButtonDown, button, x, y, time, flags);
}

Event Release(int button, int x, int y, uint32_t time, uint32_t flags = 0)
{
    return Button(EventType::ButtonUp, button, x, y, time, flags);
}

struct InputCase
{
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

class EditorWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(mWindow.Open(0, 0, 300, 200, 0, &mOwner), nullptr); }

    void Play(const std::vector<Event>& events)
    {
        for (const Event& e : events)
            ASSERT_TRUE(WindowBackend::InjectEvent(mWindow.GetNative(), e));
        mWindow.Pump();
    }

    InputRecorder mOwner;
    CBaseWnd mWindow;
};

TEST_F(EditorWindow, ButtonsWheelAndKeysReachTheInputAsTheWindowProcedureGivesThem)
{
    // Each row: the events a window system delivers, and the input calls they must become.
    const std::string pageUp = std::to_string(kVKPageUp), pageDown = std::to_string(kVKPageDown);
    const std::string up = std::to_string(kVKUp), down = std::to_string(kVKDown);
    const std::vector<InputCase> cases = {
        {"left click carries the left-button flag down, not up",
         {Press(1, 10, 20, 1000), Release(1, 10, 20, 1010, WindowBackend::kFlagLeftButton)},
         {"down 0x1 10,20", "up 0 10,20"}},
        {"shift and ctrl ride along",
         {Press(1, 5, 6, 1000, WindowBackend::kFlagShift | WindowBackend::kFlagControl)},
         {"down 0xd 5,6"}},
        {"a second press close in time and place is a double click instead of a press",
         {Press(1, 10, 20, 1000), Release(1, 10, 20, 1050), Press(1, 12, 18, 1300),
          Release(1, 12, 18, 1350)},
         {"down 0x1 10,20", "up 0 10,20", "double 0x1 12,18", "up 0 12,18"}},
        {"a third press starts over",
         {Press(1, 10, 20, 1000), Press(1, 10, 20, 1100), Press(1, 10, 20, 1200)},
         {"down 0x1 10,20", "double 0x1 10,20", "down 0x1 10,20"}},
        {"too late for a double click",
         {Press(1, 10, 20, 1000), Press(1, 10, 20, 1501)},
         {"down 0x1 10,20", "down 0x1 10,20"}},
        {"too far for a double click",
         {Press(1, 10, 20, 1000), Press(1, 13, 20, 1100)},
         {"down 0x1 10,20", "down 0x1 13,20"}},
        {"the middle button only sets a flag; the right button opens the context menu on release",
         {Press(2, 1, 1, 1000), Release(2, 1, 1, 1010, WindowBackend::kFlagMiddleButton),
          Press(3, 40, 50, 1100), Release(3, 40, 50, 1110)},
         {"context 0 40,50"}},
        {"one wheel notch is one Page Up or Page Down press and release",
         {Press(4, 30, 40, 1000), Release(4, 30, 40, 1000), Press(5, 31, 41, 1100),
          Release(5, 31, 41, 1100)},
         {"keydown " + pageUp + " '-' 0", "keyup " + pageUp + " '-' 30,40",
          "keydown " + pageDown + " '-' 0", "keyup " + pageDown + " '-' 31,41"}},
        {"with the middle button held the wheel steps Up and Down",
         {Press(4, 30, 40, 1000, WindowBackend::kFlagMiddleButton),
          Press(5, 30, 40, 1100, WindowBackend::kFlagMiddleButton)},
         {"keydown " + up + " '-' 0", "keyup " + up + " '-' 30,40", "keydown " + down + " '-' 0",
          "keyup " + down + " '-' 30,40"}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        mWindow.Close();
        ASSERT_NE(mWindow.Open(0, 0, 300, 200, 0, &mOwner), nullptr);
        mOwner.calls.clear();
        Play(c.events);
        EXPECT_EQ(mOwner.calls, c.expected);
    }
}

TEST_F(EditorWindow, KeysAndMovesPassThroughAndFocusIsTracked)
{
    // A key press arrives with its character and key data; moves with their flags; the focus
    // follows the window system's focus events.
    Event key;
    key.type = EventType::KeyDown;
    key.key = kVKA;
    key.character = 'a';
    key.keyData = 1 | 38u << 16;
    Event move;
    move.type = EventType::PointerMotion;
    move.point = GUIPoint{7, 8};
    move.flags = WindowBackend::kFlagLeftButton;
    Event focus;
    focus.type = EventType::FocusGained;
    EXPECT_FALSE(mWindow.HasFocus());
    Play({focus, key, move});
    EXPECT_TRUE(mWindow.HasFocus());
    EXPECT_EQ(mOwner.calls, (std::vector<std::string>{"keydown 65 'a' 1", "move 0x1 7,8"}));
    focus.type = EventType::FocusLost;
    Play({focus});
    EXPECT_FALSE(mWindow.HasFocus());
}

TEST_F(EditorWindow, ExposuresPaintOnceAndWithoutAnOwnerInputIsDropped)
{
    // Several exposed areas in one pump make one paint; a window without owner drops input.
    Event expose;
    expose.type = EventType::Exposed;
    expose.area = GUIRect{0, 0, 10, 10};
    Event second = expose;
    second.area = GUIRect{50, 50, 60, 60};
    Play({expose, second});
    EXPECT_EQ(mOwner.paints, 1);
    Play({});
    EXPECT_EQ(mOwner.paints, 1);

    CBaseWnd orphan;
    ASSERT_NE(orphan.Open(0, 0, 100, 100, 0, nullptr), nullptr);
    ASSERT_TRUE(WindowBackend::InjectEvent(orphan.GetNative(), Press(1, 1, 1, 0)));
    ASSERT_TRUE(WindowBackend::InjectEvent(orphan.GetNative(), expose));
    EXPECT_FALSE(orphan.Pump());
}

TEST_F(EditorWindow, TimerRunsFromThePumpOnceItsPeriodHasPassed)
{
    // Timer 1 at 50 ms: pumps inside the period do not tick it, the first pump after it does,
    // and the period starts again from there.
    const auto start = std::chrono::steady_clock::now();
    mWindow.SetTimer(1, 50);
    int pumps = 0;
    while (!mWindow.Pump() && std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        ++pumps;
    const auto ticked = std::chrono::steady_clock::now();
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(mOwner.timerTicks, 1);
    EXPECT_GE(ticked - start, std::chrono::milliseconds(50));
    EXPECT_FALSE(mWindow.Pump());
    EXPECT_EQ(mOwner.timerTicks, 1);
    mWindow.Close();
    EXPECT_FALSE(mWindow.Pump());
    EXPECT_EQ(mWindow.GetTimerPeriod(), 0);
}

TEST_F(EditorWindow, BackEndIsChosenByWhetherThereIsAParent)
{
    // Without a parent window the headless back end serves; a parent that is no X window (or no
    // display at all) makes the open fail and leaves the count as it was.
    EXPECT_STREQ(WindowBackend::Name(mWindow.GetNative()), "headless");
    EXPECT_STREQ(WindowBackend::Name(nullptr), "none");
    const int count = CBaseWnd::WindowCount();
    CBaseWnd other;
    EXPECT_EQ(other.Open(0, 0, 100, 100, uintptr_t(0x7fffff01), nullptr), nullptr);
    EXPECT_EQ(CBaseWnd::WindowCount(), count);
}

} // namespace
