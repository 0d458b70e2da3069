// The host's editor window under X11, the event script played through XTest and the snapshot.
#include "host/HostEditor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "host/VstHost.h"
#include "platform/ReplacingFile.h"

namespace {

// Casts the opaque pointer the header stores back to the Xlib type, so that only this file needs
// the X11 headers.
Display* Dpy(void* display)
{
    return static_cast<Display*>(display);
}

// Uses the steady clock, so idle deadlines and waits do not jump when the wall clock is changed.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One idle every 50 ms, about 20 per second; IdleIfDue, IdleFor and WaitForPicture all pace
// against it.
constexpr int64_t kIdlePeriodNs = 50'000'000;

// Shifts the mask down to its lowest set bit, takes that bit field from the pixel and scales it to
// 0..255. For a 5-bit mask 0xF800, shift is 11 and mask becomes 31, so a field of 16 gives
// 16*255/31 = 131. A zero mask returns 0 before the loop, which would otherwise never end.
int ChannelValue(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long value = (pixel >> shift) & mask;
    return int(value * 255 / mask);
}

// The whole word must be a decimal integer, so "12px" and an empty word fail. The ±100000 bounds
// keep coordinates, counts and milliseconds well inside int range.
bool ParseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 0 || v < -100000 || v > 100000)
        return false;
    value = int(v);
    return true;
}

} // namespace

// Writes a 54-byte header (14-byte file header, 40-byte info header), then rows padded to four
// bytes, bottom row first. The input must hold at least width*height*3 bytes.
bool WriteBmp24(const std::string& path, int32_t width, int32_t height,
                const std::vector<uint8_t>& bgr, std::string& error)
{
    if (width <= 0 || height <= 0 || bgr.size() < size_t(width) * size_t(height) * 3) {
        error = "no picture to write to " + path;
        return false;
    }
    // Rounds each row up to a multiple of 4 bytes. For width 5, 15 bytes become 16; with height 2
    // the image is 32 bytes and the file 86.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(height);
    std::vector<uint8_t> file(54 + imageSize, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    // The plane count is 1 and the depth 24 bits; compression at offset 30 stays 0, which means
    // uncompressed.
    file[26] = 1;
    file[28] = 24;
    put32(34, imageSize);
    // 2835 pixels per metre is about 72 dpi, horizontally and vertically.
    put32(38, 2835);
    put32(42, 2835);
    // A positive height means bottom-up, so input row 0 (the top) goes to the last row in the
    // file.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = &bgr[size_t(y) * size_t(width) * 3];
        std::copy(row, row + size_t(width) * 3,
                  file.begin() + 54 + ptrdiff_t(height - 1 - y) * stride);
    }
    // A file over an earlier one replaces it only once it is written whole.
    platform::CReplacingFile out;
    // Each step runs only if the one before succeeded; the first failure's reason ends up in the
    // message.
    if (out.Open(path) && out.Write(file) && out.Commit())
        return true;
    error = "cannot write '" + path + "': " + out.Reason();
    return false;
}

// Reads the whole file, checks the header, then copies rows into top-first order whatever the
// stored order was.
bool ReadBmp24(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& bgr,
               std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, which fails the size check below.
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    auto get32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(file[at + size_t(i)]) << (8 * i);
        return v;
    };
    // The size check comes first, so every get32 here reads within the 54 bytes. An info header
    // longer than 40 bytes is accepted.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || get32(14) < 40 ||
        (file[28] | file[29] << 8) != 24 || get32(30) != 0) {
        error = path + " is not an uncompressed 24-bit .bmp";
        return false;
    }
    const int32_t w = int32_t(get32(18));
    const int32_t h = int32_t(get32(22));
    const bool topDown = h < 0;
    // The negation is done in 64 bits, so a height of INT32_MIN cannot overflow.
    const int64_t rows = topDown ? -int64_t(h) : h;
    const uint32_t offset = get32(10);
    // Uses the same 8192 limit as Open puts on the editor rectangle.
    if (w <= 0 || w > 8192 || rows <= 0 || rows > 8192) {
        error = path + " has no picture size this host takes";
        return false;
    }
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    // The pixel data must not start inside the header, and every row, padding included, must lie
    // within the file.
    if (offset < 54 || file.size() < offset + stride * size_t(rows)) {
        error = path + " is shorter than its picture";
        return false;
    }
    width = w;
    height = int32_t(rows);
    bgr.assign(size_t(width) * size_t(height) * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        // Bottom-up files keep the top row last, so y = 0 reads file row height-1; top-down files
        // are read in order.
        const size_t row = offset + stride * size_t(topDown ? y : height - 1 - y);
        std::copy(file.begin() + ptrdiff_t(row), file.begin() + ptrdiff_t(row + size_t(w) * 3),
                  bgr.begin() + ptrdiff_t(size_t(y) * size_t(width) * 3));
    }
    return true;
}

// Close runs first, so effEditClose and the window's destruction still have a live connection.
CHostEditor::~CHostEditor()
{
    Close();
    if (mDisplay != nullptr)
        XCloseDisplay(Dpy(mDisplay));
}

// Does nothing when already open. The display connection survives Close, so close and reopen
// cycles reuse it. The order is connection, editor flag, rectangle, window, map, then effEditOpen.
bool CHostEditor::Open(std::string& error)
{
    if (mOpen)
        return true;
    if (mDisplay == nullptr) {
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr) {
            error =
                "--editor needs an X display (DISPLAY is not set or the server does not answer)";
            return false;
        }
    }
    Display* d = Dpy(mDisplay);
    AEffect* effect = mHost.Effect();
    if (effect == nullptr || !(effect->flags & effFlagsHasEditor)) {
        error = "the plug-in has no editor";
        return false;
    }
    ERect* rect = nullptr;
    // The plug-in fills in a pointer to its rectangle; if it leaves it null, both sizes stay 0 and
    // the check below fails.
    mHost.Dispatch(effEditGetRect, 0, 0, &rect);
    mWidth = rect != nullptr ? rect->right - rect->left : 0;
    mHeight = rect != nullptr ? rect->bottom - rect->top : 0;
    if (mWidth <= 0 || mHeight <= 0 || mWidth > 8192 || mHeight > 8192) {
        error = "the plug-in's editor rectangle is empty or too large";
        return false;
    }
    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d, screen);
    // StructureNotifyMask is needed for the MapNotify wait below.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    const Window window = XCreateWindow(d, RootWindow(d, screen), 0, 0, unsigned(mWidth),
                                        unsigned(mHeight), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(d, window, "vsthost");
    XMapWindow(d, window);
    XEvent event;
    // Blocks until the server reports the window mapped, so the editor is opened into a window
    // that is already shown.
    do
        XWindowEvent(d, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync(d, False);
    mWindow = window;
    // Real hosts pass their own Display pointer in the value argument; the plug-in must not use it.
    if (mHost.Dispatch(effEditOpen, 0, reinterpret_cast<VstIntPtr>(d),
                       reinterpret_cast<void*>(window)) == 0) {
        // On refusal the window goes and mWindow is reset, so CaptureRect fails and Close has
        // nothing to destroy.
        XDestroyWindow(d, window);
        XSync(d, False);
        mWindow = 0;
        error = "the plug-in did not open its editor";
        return false;
    }
    mOpen = true;
    // The first idle comes straight after opening, so the plug-in can draw, and it starts the 50
    // ms clock.
    Idle();
    return true;
}

// effEditClose is sent only after a successful open. The window is destroyed whenever one exists,
// and XSync makes sure the server has done so before returning.
void CHostEditor::Close()
{
    if (mOpen) {
        mHost.Dispatch(effEditClose);
        mOpen = false;
    }
    if (mWindow != 0 && mDisplay != nullptr) {
        XDestroyWindow(Dpy(mDisplay), Window(mWindow));
        XSync(Dpy(mDisplay), False);
        mWindow = 0;
    }
}

// Discards every event queued on the host's connection (map, expose and the like); the host acts
// on none of them, and without this the queue would keep growing.
void CHostEditor::Drain()
{
    Display* d = Dpy(mDisplay);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
    }
}

// Records when the idle happened, for IdleIfDue's 50 ms test.
void CHostEditor::Idle()
{
    if (!mOpen)
        return;
    mHost.Dispatch(effEditIdle);
    mLastIdleNs = NowNs();
    Drain();
}

// If the last idle was at t = 0, a call at 49 ms does nothing and a call at 50 ms idles.
void CHostEditor::IdleIfDue()
{
    if (mOpen && NowNs() - mLastIdleNs >= kIdlePeriodNs)
        Idle();
}

// Idles at once, then checks every 5 ms. For 0.2 s that gives idles near 0, 50, 100 and 150 ms.
// For 0 s there is just the one idle. It stops early if mOpen becomes false.
void CHostEditor::IdleFor(double seconds)
{
    const int64_t end = NowNs() + int64_t(seconds * 1e9);
    Idle();
    while (mOpen && NowNs() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        IdleIfDue();
    }
}

// XTest is checked before the file is read. Text after '#' is dropped and blank lines are skipped,
// but they still count toward line numbers. The first bad line stops the script, with an error
// such as "ui.txt:3: unknown key Foo".
bool CHostEditor::PlayEvents(const std::string& path, std::string& error)
{
    if (!mOpen) {
        error = "the editor is not open";
        return false;
    }
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XTestQueryExtension(Dpy(mDisplay), &eventBase, &errorBase, &major, &minor)) {
        error = "the X server has no XTest extension";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (!PlayLine(w, error)) {
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

// Each verb must come with exactly its word count; a line that matches no guard gets the "cannot
// read the line" error. after() flushes each faked event to the server with XSync, then idles so
// the plug-in can react.
bool CHostEditor::PlayLine(const std::vector<std::string>& w, std::string& error)
{
    Display* d = Dpy(mDisplay);
    const std::string& verb = w[0];
    auto after = [&] {
        XSync(d, False);
        Idle();
    };
    // Script coordinates are relative to the window; XTest motion is absolute on the screen, so
    // they are translated to root coordinates first.
    auto moveTo = [&](int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(d, Window(mWindow), DefaultRootWindow(d), x, y, &rootX, &rootY,
                              &child);
        XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
        after();
    };
    auto button = [&](int b, bool down) {
        XTestFakeButtonEvent(d, unsigned(b), down ? True : False, CurrentTime);
        after();
    };
    auto key = [&](const std::string& name, bool down) {
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) {
            error = "unknown key " + name;
            return false;
        }
        XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
        after();
        return true;
    };
    int a = 0, b = 0;
    if (verb == "move" && w.size() == 3 && ParseInt(w[1], a) && ParseInt(w[2], b)) {
        moveTo(a, b);
        return true;
    }
    // Buttons 1..5; by X convention 4 and 5 are the wheel.
    if ((verb == "press" || verb == "release") && w.size() == 2 && ParseInt(w[1], a) && a >= 1 &&
        a <= 5) {
        button(a, verb == "press");
        return true;
    }
    // Without X Y the click lands wherever the pointer already is.
    if (verb == "click" && (w.size() == 2 || w.size() == 4) && ParseInt(w[1], a) && a >= 1 &&
        a <= 5) {
        int x = 0, y = 0;
        if (w.size() == 4) {
            if (!ParseInt(w[2], x) || !ParseInt(w[3], y)) {
                error = "click takes BUTTON [X Y]";
                return false;
            }
            moveTo(x, y);
        }
        button(a, true);
        button(a, false);
        return true;
    }
    // Each notch is a press and release of button 4 (up) or 5 (down); 1 to 1000 notches.
    if (verb == "wheel" && (w.size() == 2 || w.size() == 3) && (w[1] == "up" || w[1] == "down")) {
        int notches = 1;
        if (w.size() == 3 && (!ParseInt(w[2], notches) || notches < 1 || notches > 1000)) {
            error = "wheel takes up|down [NOTCHES]";
            return false;
        }
        for (int i = 0; i < notches; ++i) {
            button(w[1] == "up" ? 4 : 5, true);
            button(w[1] == "up" ? 4 : 5, false);
        }
        return true;
    }
    // Key names are X keysym names such as "Return" or "a"; a name with no keysym or keycode is an
    // error.
    if (verb == "key" && w.size() == 2)
        return key(w[1], true) && key(w[1], false);
    if ((verb == "keydown" || verb == "keyup") && w.size() == 2)
        return key(w[1], verb == "keydown");
    // Only a single-byte word is accepted; that byte goes to the plug-in as the index of
    // effEditKeyDown, then effEditKeyUp.
    if (verb == "hostkey" && w.size() == 2) {
        // A key the host's own window received, forwarded as real hosts do.
        const VstInt32 character =
            w[1].size() == 1 ? VstInt32(static_cast<unsigned char>(w[1][0])) : 0;
        if (character == 0) {
            error = "hostkey takes one character";
            return false;
        }
        mHost.Dispatch(effEditKeyDown, character, 0);
        mHost.Dispatch(effEditKeyUp, character, 0);
        Idle();
        return true;
    }
    // "idle" alone idles once; "idle 0" does nothing.
    if (verb == "idle" && (w.size() == 1 || (w.size() == 2 && ParseInt(w[1], a) && a >= 0))) {
        const int count = w.size() == 1 ? 1 : a;
        for (int i = 0; i < count; ++i)
            Idle();
        return true;
    }
    // The wait is given in milliseconds; "wait 250" idles at the usual rate for 0.25 s.
    if (verb == "wait" && w.size() == 2 && ParseInt(w[1], a) && a >= 0) {
        IdleFor(a / 1000.0);
        return true;
    }
    // The words are waitfor X Y FILE.bmp MS.
    if (verb == "waitfor" && w.size() == 5 && ParseInt(w[1], a) && ParseInt(w[2], b)) {
        int ms = 0;
        if (!ParseInt(w[4], ms) || ms < 0) {
            error = "waitfor takes X Y FILE.bmp MS";
            return false;
        }
        return WaitForPicture(a, b, w[3], ms / 1000.0, error);
    }
    // close and open let a script exercise closing and reopening the editor.
    if (verb == "close" && w.size() == 1) {
        Close();
        return true;
    }
    if (verb == "open" && w.size() == 1)
        return Open(error);
    error = "cannot read the line (" + verb + ")";
    return false;
}

// Grabs the whole window; width and height are set only when the capture succeeds.
bool CHostEditor::Capture(int32_t& width, int32_t& height, std::vector<uint8_t>& bgr)
{
    if (!CaptureRect(0, 0, mWidth, mHeight, bgr))
        return false;
    width = mWidth;
    height = mHeight;
    return true;
}

// Rejects any rectangle not wholly inside the window. Each pixel is split by the image's own
// colour masks, so the bytes come out blue, green, red, top row first, whatever the server's depth
// and byte order.
bool CHostEditor::CaptureRect(int32_t x, int32_t y, int32_t width, int32_t height,
                              std::vector<uint8_t>& bgr)
{
    if (mWindow == 0 || mDisplay == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > mWidth || y + height > mHeight)
        return false;
    Display* d = Dpy(mDisplay);
    XSync(d, False);
    XImage* image =
        XGetImage(d, Window(mWindow), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bgr.assign(size_t(width) * size_t(height) * 3, 0);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            uint8_t* p = &bgr[(size_t(row) * size_t(width) + size_t(column)) * 3];
            p[0] = uint8_t(ChannelValue(pixel, image->blue_mask));
            p[1] = uint8_t(ChannelValue(pixel, image->green_mask));
            p[2] = uint8_t(ChannelValue(pixel, image->red_mask));
        }
    XDestroyImage(image);
    return true;
}

// Loads the expected picture, checks it fits at (x, y), then captures, compares, sleeps 5 ms and
// idles when due until the window matches, time runs out or the editor closes.
bool CHostEditor::WaitForPicture(int32_t x, int32_t y, const std::string& path, double seconds,
                                 std::string& error)
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    if (!ReadBmp24(path, width, height, expected, error))
        return false;
    if (x < 0 || y < 0 || x + width > mWidth || y + height > mHeight) {
        error =
            path + " does not fit in the window at " + std::to_string(x) + " " + std::to_string(y);
        return false;
    }
    // A channel may be off by a few steps, as pictures compared by the tests may.
    constexpr int kTolerance = 8;
    auto shown = [&] {
        std::vector<uint8_t> actual;
        if (!CaptureRect(x, y, width, height, actual))
            return false;
        // Every byte must be within 8 steps: an expected 200 accepts 192 to 208 and rejects 209.
        for (size_t i = 0; i < actual.size(); ++i)
            if (std::abs(int(actual[i]) - int(expected[i])) > kTolerance)
                return false;
        return true;
    };
    // With 0 ms the picture is compared once, and a mismatch fails at once.
    const int64_t end = NowNs() + int64_t(seconds * 1e9);
    while (mOpen && !shown()) {
        if (NowNs() >= end) {
            error = "the window did not show " + path + " within " +
                    std::to_string(int64_t(seconds * 1000.0)) + " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        IdleIfDue();
    }
    // The loop also ends when the editor closes, which counts as a failure.
    if (!mOpen) {
        error = "the editor closed while waiting for " + path;
        return false;
    }
    return true;
}

// Captures the full window and writes it through WriteBmp24, so an earlier file at the path is
// replaced only once the new one is written whole.
bool CHostEditor::Snapshot(const std::string& path, std::string& error)
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bgr;
    if (!Capture(width, height, bgr)) {
        error = "cannot read the editor window back from the X server";
        return false;
    }
    return WriteBmp24(path, width, height, bgr, error);
}
