// The window back end on X11: a child window of the host's X window, on a display connection of
// its own (the host's connection belongs to the host's thread and event loop), with events read
// by polling from the host's idle call. Pictures go to the server with XPutImage from a
// client-side image of the whole window; what was shown is kept for ReadPixel.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "gui/VirtualKeys.h"
#include "gui/backend/NativeWindow.h"

namespace WindowBackend {
namespace {

// ---- X errors ----
// Xlib has one error handler per process. Ours is installed while any of our connections is
// open: errors on our own connections (a parent window destroyed before we destroy our child, a
// focus request on a window not yet viewable) are recorded on the connection and otherwise
// ignored; every other error goes on to the handler that was there before, so the host's
// handling is never lost. When the last connection closes, the previous handler comes back
// unless someone installed another one after ours, which is then left in place.
constexpr int kMaxConnections = 64;

struct ConnectionRecord
{
    Display* display = nullptr;
    int lastError = 0;
};

std::mutex g_errorMutex;
ConnectionRecord g_connections[kMaxConnections];
int g_connectionCount = 0;
XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_errorMutex);
        for (ConnectionRecord& record : g_connections)
            if (record.display == display) {
                record.lastError = error->error_code;
                return 0;
            }
        previous = g_previousHandler;
    }
    return previous != nullptr ? previous(display, error) : 0;
}

bool RegisterConnection(Display* display)
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    for (ConnectionRecord& record : g_connections)
        if (record.display == nullptr) {
            record.display = display;
            record.lastError = 0;
            if (g_connectionCount++ == 0)
                g_previousHandler = XSetErrorHandler(OnXError);
            return true;
        }
    return false;
}

void UnregisterConnection(Display* display)
{
    std::lock_guard<std::mutex> lock(g_errorMutex);
    for (ConnectionRecord& record : g_connections)
        if (record.display == display) {
            record.display = nullptr;
            if (--g_connectionCount == 0) {
                XErrorHandler current = XSetErrorHandler(g_previousHandler);
                if (current != OnXError)
                    XSetErrorHandler(current);
                g_previousHandler = nullptr;
            }
            return;
        }
}

// Round trip, then the error recorded on the connection since the last call (0 = none).
int TakeError(Display* display)
{
    XSync(display, False);
    std::lock_guard<std::mutex> lock(g_errorMutex);
    for (ConnectionRecord& record : g_connections)
        if (record.display == display) {
            const int error = record.lastError;
            record.lastError = 0;
            return error;
        }
    return 0;
}

// ---- Keys ----
uint32_t VirtualKeyOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return uint32_t(kVKA + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return uint32_t(kVKA + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return uint32_t(kVK0 + (sym - XK_0));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return uint32_t(kVKNumpad0 + (sym - XK_KP_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return uint32_t(kVKF1 + (sym - XK_F1));
    switch (sym) {
    case XK_BackSpace: return kVKBack;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return kVKTab;
    case XK_Return:
    case XK_KP_Enter: return kVKReturn;
    case XK_Shift_L:
    case XK_Shift_R: return kVKShift;
    case XK_Control_L:
    case XK_Control_R: return kVKControl;
    case XK_Alt_L:
    case XK_Alt_R: return kVKMenu;
    case XK_Escape: return kVKEscape;
    case XK_space:
    case XK_KP_Space: return kVKSpace;
    case XK_Prior:
    case XK_KP_Prior: return kVKPageUp;
    case XK_Next:
    case XK_KP_Next: return kVKPageDown;
    case XK_End:
    case XK_KP_End: return kVKEnd;
    case XK_Home:
    case XK_KP_Home: return kVKHome;
    case XK_Left:
    case XK_KP_Left: return kVKLeft;
    case XK_Up:
    case XK_KP_Up: return kVKUp;
    case XK_Right:
    case XK_KP_Right: return kVKRight;
    case XK_Down:
    case XK_KP_Down: return kVKDown;
    case XK_Insert:
    case XK_KP_Insert: return kVKInsert;
    case XK_Delete:
    case XK_KP_Delete: return kVKDelete;
    case XK_KP_Multiply: return kVKMultiply;
    case XK_KP_Add: return kVKAdd;
    case XK_KP_Separator: return kVKSeparator;
    case XK_KP_Subtract: return kVKSubtract;
    case XK_KP_Decimal: return kVKDecimal;
    case XK_KP_Divide: return kVKDivide;
    case XK_semicolon: return kVKSemicolon;
    case XK_equal: return kVKPlus;
    case XK_comma: return kVKComma;
    case XK_minus: return kVKMinus;
    case XK_period: return kVKPeriod;
    case XK_slash: return kVKSlash;
    case XK_grave: return kVKGrave;
    case XK_bracketleft: return kVKBracketLeft;
    case XK_backslash: return kVKBackslash;
    case XK_bracketright: return kVKBracketRight;
    case XK_apostrophe: return kVKQuote;
    default: return 0;
    }
}

uint32_t FlagsOf(unsigned int state)
{
    uint32_t flags = 0;
    if (state & Button1Mask)
        flags |= kFlagLeftButton;
    if (state & ShiftMask)
        flags |= kFlagShift;
    if (state & ControlMask)
        flags |= kFlagControl;
    if (state & Button2Mask)
        flags |= kFlagMiddleButton;
    return flags;
}

// The type of an event, and the pointer's place, the modifier flags and the time of the X
// event (button, motion, crossing or key) it comes from.
template <class XInputEvent> void SetPointer(Event& event, EventType type, const XInputEvent& x)
{
    event.type = type;
    event.point = GUIPoint{x.x, x.y};
    event.flags = FlagsOf(x.state);
    event.timeMs = uint32_t(x.time);
}

// Where a colour channel sits in a pixel of a true-colour visual.
struct Channel
{
    int shift = 0; // of the channel's top bit, counted as 8-bit value << shift (may be < 0)
    unsigned long mask = 0;

    void From(unsigned long channelMask)
    {
        mask = channelMask;
        int top = 63;
        while (top > 0 && !(channelMask & (1ul << top)))
            --top;
        shift = top - 7;
    }
    unsigned long Put(uint8_t value) const
    {
        const unsigned long v =
            shift >= 0 ? (unsigned long)value << shift : (unsigned long)value >> -shift;
        return v & mask;
    }
};

struct X11Window final : NativeWindow
{
    Display* display = nullptr;
    Window window = 0;
    Window parent = 0;
    Window previousFocus = 0; // the window that held the focus before TakeFocus
    bool holdsFocus = false;
    XKeyEvent lastKey{}; // the last key press, as the server sent it
    bool haveLastKey = false;
    uint8_t passedKeys[256] = {}; // key codes whose press went on to the parent
    GC gc = nullptr;
    XImage* image = nullptr;
    Channel red, green, blue;
    bool destroyed = false;     // the server destroyed it with its parent
    std::vector<uint8_t> shown; // what was sent, blue, green, red, top row first
    // What the server lost (exposed) since it was last sent: sent again even when unchanged.
    GUIRect lost;
    bool anyLost = false; // the window starts black, as shown holds it

    ~X11Window() override
    {
        if (display == nullptr)
            return;
        if (image != nullptr)
            XDestroyImage(image); // frees its pixel buffer too
        if (gc != nullptr)
            XFreeGC(display, gc);
        if (window != 0 && !destroyed)
            XDestroyWindow(display, window);
        // Errors here (the parent and with it our window already gone) are ours and swallowed.
        TakeError(display);
        UnregisterConnection(display);
        XCloseDisplay(display);
    }

    const char* Name() const override { return "x11"; }

    bool Show(const uint8_t* topRow, ptrdiff_t rowStep, const GUIRect& area) override
    {
        // What the server shows already is not sent again: an idle tick that changes no pixel
        // sends no request.
        bool changed = KeptPictureDiffers(shown, width, topRow, rowStep, area);
        GUIRect common;
        if (anyLost && IntersectGUIRect(lost, area, common))
            changed = true;
        if (!changed)
            return true;
        if (anyLost && lost.left >= area.left && lost.top >= area.top && lost.right <= area.right &&
            lost.bottom <= area.bottom)
            anyLost = false;
        KeepPicture(shown, width, topRow, rowStep, area);
        const bool direct = image->bits_per_pixel == 32;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint8_t* source = PictureAt(topRow, rowStep, area.left, y);
            auto* row32 =
                reinterpret_cast<uint32_t*>(image->data + ptrdiff_t(y) * image->bytes_per_line);
            for (int32_t x = area.left; x < area.right; ++x, source += 3) {
                const unsigned long pixel =
                    blue.Put(source[0]) | green.Put(source[1]) | red.Put(source[2]);
                if (direct)
                    row32[x] = uint32_t(pixel);
                else
                    XPutPixel(image, x, y, pixel);
            }
        }
        if (destroyed)
            return true;
        XPutImage(display, window, gc, image, area.left, area.top, area.left, area.top,
                  unsigned(area.Width()), unsigned(area.Height()));
        // A round trip: the picture is on the server when the call returns (a host reading the
        // window back sees it), and errors of a vanished parent arrive here, not later.
        TakeError(display);
        return true;
    }

    bool ReadPixel(int32_t x, int32_t y, uint8_t bgr[3]) const override
    {
        return ReadKeptPixel(shown, width, height, x, y, bgr);
    }

    bool NextEvent(Event& event) override
    {
        while (XPending(display) > 0) {
            XEvent x;
            XNextEvent(display, &x);
            if (x.xany.window != window)
                continue;
            event = Event{};
            switch (x.type) {
            case Expose:
                event.type = EventType::Exposed;
                event.area = GUIRect{x.xexpose.x, x.xexpose.y, x.xexpose.x + x.xexpose.width,
                                     x.xexpose.y + x.xexpose.height};
                if (anyLost)
                    UnionGUIRect(lost, event.area, lost);
                else
                    lost = event.area;
                anyLost = true;
                return true;
            case ButtonPress:
            case ButtonRelease:
                SetPointer(event,
                           x.type == ButtonPress ? EventType::ButtonDown : EventType::ButtonUp,
                           x.xbutton);
                event.button = int32_t(x.xbutton.button);
                return true;
            case MotionNotify: SetPointer(event, EventType::PointerMotion, x.xmotion); return true;
            case KeyRelease: {
                // Key releases are dropped (the editor's objects never see them from the
                // keyboard), except those of keys whose press went on to the host.
                const unsigned code = x.xkey.keycode & 0xFFu;
                if (passedKeys[code] != 0) {
                    passedKeys[code] = 0;
                    SendKeyToParent(x.xkey);
                }
                continue;
            }
            case LeaveNotify:
                // Into a child of ours is not out of the window.
                if (x.xcrossing.detail == NotifyInferior)
                    continue;
                SetPointer(event, EventType::PointerLeft, x.xcrossing);
                return true;
            case KeyPress: {
                lastKey = x.xkey;
                haveLastKey = true;
                char text[8] = {};
                KeySym sym = NoSymbol;
                const int length = XLookupString(&x.xkey, text, int(sizeof text), &sym, nullptr);
                // The key's code comes from its unshifted symbol (Shift+1 is still key '1').
                SetPointer(event, EventType::KeyDown, x.xkey);
                event.key = VirtualKeyOf(XLookupKeysym(&x.xkey, 0));
                if (event.key == 0)
                    event.key = VirtualKeyOf(sym);
                event.character = length == 1 ? text[0] : 0;
                event.keyData = 1u | (uint32_t(x.xkey.keycode > 8 ? x.xkey.keycode - 8 : 0) & 0xFFu)
                                         << 16;
                if (event.key == 0 && event.character == 0)
                    continue;
                return true;
            }
            case FocusIn:
            case FocusOut:
                if (x.xfocus.detail == NotifyPointer || x.xfocus.detail == NotifyInferior)
                    continue;
                event.type = x.type == FocusIn ? EventType::FocusGained : EventType::FocusLost;
                return true;
            case DestroyNotify:
                if (x.xdestroywindow.window == window)
                    destroyed = true;
                continue;
            default: continue;
            }
        }
        return false;
    }

    void TakeFocus() override
    {
        if (destroyed || holdsFocus)
            return;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        previousFocus = focus != window ? focus : 0;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        holdsFocus = TakeError(display) == 0;
    }

    void ReleaseFocus() override
    {
        if (destroyed || !holdsFocus)
            return;
        holdsFocus = false;
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus != window)
            return; // someone else took it meanwhile
        // Back to the window that had it (None is not a window to give it to); when that one
        // is gone, to the host's window.
        const Window back = previousFocus != 0 ? previousFocus : parent;
        XSetInputFocus(display, back, RevertToParent, CurrentTime);
        if (TakeError(display) != 0 && back != parent) {
            XSetInputFocus(display, parent, RevertToParent, CurrentTime);
            TakeError(display);
        }
    }

    bool PassKeyOn() override
    {
        if (destroyed || !haveLastKey || parent == 0)
            return false;
        haveLastKey = false;
        passedKeys[lastKey.keycode & 0xFFu] = 1;
        SendKeyToParent(lastKey);
        return true;
    }

    uint64_t RequestCount() const override { return uint64_t(XNextRequest(display)) - 1; }

    // The key event as the server gave it, addressed to the parent; it climbs from there to the
    // nearest ancestor whose client takes keys (the host's own window).
    void SendKeyToParent(const XKeyEvent& key)
    {
        if (destroyed || parent == 0)
            return;
        XEvent event{};
        event.xkey = key;
        event.xkey.window = parent;
        event.xkey.subwindow = window;
        XSendEvent(display, parent, True, key.type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   &event);
        TakeError(display);
    }
};

} // namespace

NativeWindow* CreateX11(uintptr_t parent, int32_t x, int32_t y, int32_t width, int32_t height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "TESSARAN: no X display to open the editor window on\n");
        return nullptr;
    }
    if (!RegisterConnection(display)) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto* w = new X11Window;
    w->display = display;
    w->parent = Window(parent);
    w->width = width;
    w->height = height;

    XWindowAttributes parentAttributes{};
    const Status known = XGetWindowAttributes(display, Window(parent), &parentAttributes);
    if (TakeError(display) != 0 || known == 0 || parentAttributes.visual == nullptr ||
        parentAttributes.visual->c_class != TrueColor) {
        delete w;
        return nullptr;
    }
    Visual* visual = parentAttributes.visual;
    w->red.From(visual->red_mask);
    w->green.From(visual->green_mask);
    w->blue.From(visual->blue_mask);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                            LeaveWindowMask;
    w->window = XCreateWindow(display, Window(parent), x, y, unsigned(width), unsigned(height), 0,
                              parentAttributes.depth, InputOutput, visual,
                              CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (TakeError(display) != 0 || w->window == 0) {
        w->destroyed = true; // nothing of ours to destroy
        delete w;
        return nullptr;
    }
    w->gc = XCreateGC(display, w->window, 0, nullptr);
    char* pixels = static_cast<char*>(std::calloc(size_t(width) * size_t(height), 4));
    w->image = pixels == nullptr
                   ? nullptr
                   : XCreateImage(display, visual, unsigned(parentAttributes.depth), ZPixmap, 0,
                                  pixels, unsigned(width), unsigned(height), 32, 0);
    if (w->image == nullptr || w->image->bytes_per_line * height > int64_t(width) * height * 4) {
        if (w->image == nullptr)
            std::free(pixels);
        delete w;
        return nullptr;
    }
    w->shown.assign(size_t(width) * size_t(height) * 3, 0);
    XMapWindow(display, w->window);
    if (TakeError(display) != 0) {
        delete w;
        return nullptr;
    }
    return w;
}

} // namespace WindowBackend
