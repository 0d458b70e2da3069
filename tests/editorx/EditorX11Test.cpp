// The editor window on a real X server (the tests' Xvfb): input played through XTest reaches the
// view as the window procedure gives it, pictures reach the server, the host's X error handler
// survives, a parent destroyed first and a close from another thread are survived, and open and
// close cycles leave no X client, window or resource behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InputRecorder.h"
#include "common/sys/GlobalData.h"
#include "gui/BaseWnd.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowBackend.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/PictureSnapshot.h"
#include "support/TestSynth.h"
#include "support/XvfbServer.h"

// Last: Xlib defines macros (None, Status, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

namespace {

// The host's side: a display connection and a mapped top-level window at (0, 0).
struct HostWindow
{
    Display* display = nullptr;
    Window window = 0;

    HostWindow()
    {
        display = XOpenDisplay(XvfbServer::Display().c_str());
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = StructureNotifyMask;
        window =
            XCreateWindow(display, DefaultRootWindow(display), 0, 0, 960, 650, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWEventMask, &attributes);
        XMapWindow(display, window);
        XEvent event;
        do
            XWindowEvent(display, window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(display, False);
    }
    ~HostWindow()
    {
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    void Destroy()
    {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }
    unsigned Children()
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        return count;
    }
    int Clients()
    {
        int count = 0;
        XResClient* clients = nullptr;
        if (XResQueryClients(display, &count, &clients) == 0)
            return -1;
        XFree(clients);
        return count;
    }
    void Move(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XSync(display, False);
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void Click(unsigned button)
    {
        Button(button, true);
        Button(button, false);
    }
    void Key(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False,
                          CurrentTime);
        XSync(display, False);
    }
    void Tap(KeySym sym)
    {
        Key(sym, true);
        Key(sym, false);
    }
};

// One plug-in instance, switched on as a host does, its editor opened in the host's window.
struct Plugin
{
    TestSynth rig;
    AEffect* effect = nullptr;

    Plugin()
    {
        if (rig.Open())
            effect = rig.Effect();
    }

    bool Open(HostWindow& parent)
    {
        return rig.Dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(parent.display),
                            reinterpret_cast<void*>(parent.window)) == 1;
    }
    void Idle() { rig.Dispatch(effEditIdle); }
    void Close() { rig.Dispatch(effEditClose); }
    CVSTEditor& Editor() { return *rig.Synth().GetEditorHost(); }
};

class EditorOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TESSARAN_REQUIRE_XVFB();
        mParent = std::make_unique<HostWindow>();
        ASSERT_NE(mParent->display, nullptr);
    }

    // Pumps the window until `count` input calls arrived (or a second passed).
    void PumpFor(CBaseWnd& window, InputRecorder& owner, size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        do
            window.Pump();
        while (owner.WithoutMoves().size() < count && std::chrono::steady_clock::now() < end);
    }

    std::unique_ptr<HostWindow> mParent;
};

TEST_F(EditorOnX11, XTestInputReachesTheViewAsTheWindowProcedureGivesIt)
{
    // Wheel notches become Page Up/Down (Up/Down with the middle button held), keys arrive with
    // their character and never as releases, clicks carry their flags, a quick second click is
    // a double click, the right button opens the context menu, and a click leaves the keyboard
    // focus where it was (keys belong to the host unless the view wants them).
    InputRecorder owner;
    CBaseWnd window;
    ASSERT_NE(window.Open(0, 0, 300, 200, mParent->window, &owner), nullptr);
    EXPECT_STREQ(WindowBackend::Name(window.GetNative()), "x11");
    EXPECT_EQ(mParent->Children(), 1u);
    mParent->Move(30, 40);
    window.Pump();
    owner.calls.clear();

    struct Step
    {
        const char* name;
        void (*play)(HostWindow&);
        std::vector<std::string> expected;
    };
    const std::vector<Step> steps = {
        {"wheel up", [](HostWindow& h) { h.Click(4); }, {"keydown 33 '-' 0", "keyup 33 '-' 30,40"}},
        {"wheel down",
         [](HostWindow& h) { h.Click(5); },
         {"keydown 34 '-' 0", "keyup 34 '-' 30,40"}},
        {"wheel up with the middle button held",
         [](HostWindow& h) {
             h.Button(2, true);
             h.Click(4);
             h.Button(2, false);
         },
         {"keydown 38 '-' 0", "keyup 38 '-' 30,40"}},
        {"left click", [](HostWindow& h) { h.Click(1); }, {"down 0x1 30,40", "up 0 30,40"}},
        {"second click at once: double click",
         [](HostWindow& h) { h.Click(1); },
         {"double 0x1 30,40", "up 0 30,40"}},
        {"shift-click",
         [](HostWindow& h) {
             h.Key(XK_Shift_L, true);
             h.Move(50, 60);
             h.Click(1);
             h.Key(XK_Shift_L, false);
         },
         {"keydown 16 '-' 1", "down 0x5 50,60", "up 0x4 50,60"}},
        {"right click", [](HostWindow& h) { h.Click(3); }, {"context 0 50,60"}},
        {"key a", [](HostWindow& h) { h.Tap(XK_a); }, {"keydown 65 'a' 1"}},
        {"shift b",
         [](HostWindow& h) {
             h.Key(XK_Shift_L, true);
             h.Tap(XK_b);
             h.Key(XK_Shift_L, false);
         },
         {"keydown 16 '-' 1", "keydown 66 'B' 1"}},
        {"page up key", [](HostWindow& h) { h.Tap(XK_Prior); }, {"keydown 33 '-' 1"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        owner.calls.clear();
        step.play(*mParent);
        PumpFor(window, owner, step.expected.size());
        EXPECT_EQ(owner.WithoutMoves(), step.expected);
    }
    EXPECT_FALSE(window.HasFocus());
    window.Close();
    XSync(mParent->display, False);
    EXPECT_EQ(mParent->Children(), 0u);
}

TEST_F(EditorOnX11, KeysTheViewDoesNotTakeGoOnToTheHostWindow)
{
    // A click leaves the keyboard focus with the host, and Ctrl+S pressed over the editor (the
    // server gives it to the window under the pointer) still reaches the host's window when the
    // view does not take it. While the view wants the keyboard (typing into a text field) the
    // window holds the focus, an untaken key still goes on to the host, and when the typing
    // ends the focus returns to the host's window.
    InputRecorder owner;
    owner.takeKeys = false;
    CBaseWnd window;
    ASSERT_NE(window.Open(0, 0, 300, 200, mParent->window, &owner), nullptr);
    Display* d = mParent->display;
    XSelectInput(d, mParent->window, StructureNotifyMask | KeyPressMask);
    XSetInputFocus(d, mParent->window, RevertToParent, CurrentTime);
    XSync(d, False);
    const auto focus = [d] {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(d, &f, &revert);
        return f;
    };
    // The key presses the host's window received, as "keysym/state" texts.
    const auto hostKeys = [&] {
        std::vector<std::string> keys;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            window.Pump();
            XSync(d, False);
            XEvent event;
            while (XCheckTypedWindowEvent(d, mParent->window, KeyPress, &event))
                keys.push_back(std::to_string(XLookupKeysym(&event.xkey, 0)) + "/" +
                               std::to_string(event.xkey.state & ControlMask));
            if (!keys.empty() && owner.calls.size() >= keys.size())
                break;
        }
        return keys;
    };
    const std::string ctrlS = std::to_string(XK_s) + "/" + std::to_string(ControlMask);

    mParent->Move(30, 40);
    mParent->Click(1);
    PumpFor(window, owner, 2);
    EXPECT_EQ(focus(), mParent->window) << "a click took the focus";
    owner.calls.clear();
    mParent->Key(XK_Control_L, true);
    mParent->Tap(XK_s);
    mParent->Key(XK_Control_L, false);
    const std::vector<std::string> keys = hostKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), ctrlS), keys.end()) << "Ctrl+S was swallowed";

    owner.wantsKeyboard = true;
    window.Pump();
    XSync(d, False);
    EXPECT_NE(focus(), mParent->window);
    EXPECT_TRUE(window.HasFocus() || focus() != mParent->window);
    owner.calls.clear();
    mParent->Tap(XK_F2);
    const std::vector<std::string> typed = hostKeys();
    EXPECT_NE(std::find(typed.begin(), typed.end(), std::to_string(XK_F2) + "/0"), typed.end());

    owner.wantsKeyboard = false;
    window.Pump();
    XSync(d, False);
    EXPECT_EQ(focus(), mParent->window) << "the focus was not given back";
    window.Close();
}

TEST_F(EditorOnX11, PointerLeavingTheWindowIsReported)
{
    // The view hears when the pointer leaves, so a hovered control stops showing its value.
    InputRecorder owner;
    CBaseWnd window;
    ASSERT_NE(window.Open(0, 0, 300, 200, mParent->window, &owner), nullptr);
    mParent->Move(30, 40);
    window.Pump();
    owner.calls.clear();
    mParent->Move(500, 400);
    PumpFor(window, owner, 1);
    EXPECT_EQ(owner.WithoutMoves(), std::vector<std::string>{"leave"});
    window.Close();
}

TEST_F(EditorOnX11, AnIdleEditorSendsTheServerNothing)
{
    // Once the editor (with the build's layout) has drawn itself, idle ticks that change no
    // pixel send no request to the X server: no picture, no round trip.
    const std::string layout = std::string(GlobalData().GetDataFolder()) + "TESSARAN.gui";
    {
        std::ifstream in(std::string(TESSARAN_DATA_BUILD_DIR) + "/TESSARAN.gui", std::ios::binary);
        std::ofstream out(layout, std::ios::binary);
        ASSERT_TRUE(in && out);
        out << in.rdbuf();
    }
    Plugin plugin;
    ASSERT_NE(plugin.effect, nullptr);
    mParent->Move(900, 900); // the pointer away from the editor: no hover, no tool tip
    ASSERT_TRUE(plugin.Open(*mParent));
    const WindowBackend::NativeWindow* native = plugin.Editor().GetWindow().GetNative();
    // Settle: the first ticks draw what the open left to them.
    for (int i = 0; i < 10; ++i) {
        plugin.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const uint64_t before = WindowBackend::RequestCount(native);
    EXPECT_GT(before, 0u);
    for (int i = 0; i < 40; ++i) {
        plugin.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(WindowBackend::RequestCount(native), before);
    plugin.Close();
    std::remove(layout.c_str());
}

TEST_F(EditorOnX11, PictureShownIsWhatTheServerHolds)
{
    // A picture shown in the child window reads back from the server through the host's
    // window, exactly, and ReadPixel answers the same.
    CBaseWnd window;
    ASSERT_NE(window.Open(10, 20, 128, 100, mParent->window, nullptr), nullptr);
    Picture picture;
    picture.width = 128;
    picture.height = 100;
    picture.bgr.resize(128 * 100 * 3);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            uint8_t* p = picture.At(x, y);
            p[0] = uint8_t(x * 2);
            p[1] = uint8_t(y * 5 / 2);
            p[2] = uint8_t(255 - x - y);
        }
    ASSERT_TRUE(WindowBackend::Show(window.GetNative(), picture.bgr.data(), 128 * 3, 128, 100,
                                    GUIRect{0, 0, 128, 100}));
    XImage* image =
        XGetImage(mParent->display, mParent->window, 10, 20, 128, 100, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    Picture server;
    server.width = 128;
    server.height = 100;
    server.bgr.resize(128 * 100 * 3);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = server.At(x, y);
            p[0] = uint8_t(pixel & 0xFF);
            p[1] = uint8_t((pixel >> 8) & 0xFF);
            p[2] = uint8_t((pixel >> 16) & 0xFF);
        }
    XDestroyImage(image);
    EXPECT_TRUE(PicturesMatch(server, picture));
    EXPECT_TRUE(PicturesMatch(CaptureWindow(window), picture));
}

int g_hostErrors = 0;
int CountingHandler(Display*, XErrorEvent*)
{
    ++g_hostErrors;
    return 0;
}

TEST_F(EditorOnX11, ParentDestroyedFirstKeepsTheHostsErrorHandler)
{
    // The host destroys its window before closing the editor: the editor's errors stay its own,
    // the host's handler still gets the host's errors while the editor is open and is the one
    // installed after the editor closed.
    g_hostErrors = 0;
    XErrorHandler before = XSetErrorHandler(CountingHandler);
    Plugin plugin;
    ASSERT_TRUE(plugin.Open(*mParent));
    plugin.Idle();
    XMapWindow(mParent->display, Window(0x3fffff)); // an error of the host's own
    XSync(mParent->display, False);
    EXPECT_EQ(g_hostErrors, 1);
    mParent->Destroy();
    for (int i = 0; i < 5; ++i) {
        plugin.Editor().refresh();
        plugin.Editor().paint();
        plugin.Idle();
    }
    plugin.Close();
    EXPECT_EQ(g_hostErrors, 1);
    EXPECT_EQ(XSetErrorHandler(before), CountingHandler);
}

TEST_F(EditorOnX11, ClosedFromAnotherThreadSecondOpenAndIdleAroundThem)
{
    // The host closes the editor from another thread than the one that opened it, opens twice
    // without a close, idles before the open and after the close: one child window at a time,
    // none at the end, and the editor opens again.
    Plugin plugin;
    plugin.Idle();
    ASSERT_TRUE(plugin.Open(*mParent));
    plugin.Idle();
    std::thread([&plugin] { plugin.Close(); }).join();
    XSync(mParent->display, False);
    EXPECT_EQ(mParent->Children(), 0u);
    plugin.Idle();
    ASSERT_TRUE(plugin.Open(*mParent));
    ASSERT_TRUE(plugin.Open(*mParent));
    XSync(mParent->display, False);
    EXPECT_EQ(mParent->Children(), 1u);
    EXPECT_EQ(CBaseWnd::WindowCount(), 1);
    std::thread([&plugin] {
        plugin.Idle();
        plugin.Close();
    }).join();
    plugin.Idle();
    XSync(mParent->display, False);
    EXPECT_EQ(mParent->Children(), 0u);
    EXPECT_EQ(CBaseWnd::WindowCount(), 0);
}

TEST_F(EditorOnX11, TenOpenCloseCyclesLeaveNoClientWindowOrResource)
{
    // Each open adds one X client (the editor's own connection) and one child window; after ten
    // cycles the server counts the clients and the resources it counted before.
    Plugin plugin;
    const int clients = mParent->Clients();
    ASSERT_GT(clients, 0);
    // Every resource of every client on the server.
    auto serverResources = [&] {
        long total = 0;
        int count = 0;
        XResClient* all = nullptr;
        if (XResQueryClients(mParent->display, &count, &all) == 0)
            return -1L;
        for (int c = 0; c < count; ++c) {
            int types = 0;
            XResType* counts = nullptr;
            if (XResQueryClientResources(mParent->display, all[c].resource_base, &types, &counts) ==
                0)
                continue;
            for (int i = 0; i < types; ++i)
                total += counts[i].count;
            XFree(counts);
        }
        XFree(all);
        return total;
    };
    const long resources = serverResources();
    for (int cycle = 0; cycle < 10; ++cycle) {
        ASSERT_TRUE(plugin.Open(*mParent)) << cycle;
        for (int i = 0; i < 3; ++i)
            plugin.Idle();
        EXPECT_EQ(mParent->Clients(), clients + 1) << cycle;
        EXPECT_EQ(mParent->Children(), 1u) << cycle;
        plugin.Close();
    }
    XSync(mParent->display, False);
    EXPECT_EQ(mParent->Clients(), clients);
    EXPECT_EQ(mParent->Children(), 0u);
    EXPECT_EQ(serverResources(), resources);
}

} // namespace
