// The host's editor window: a top-level X11 window of the plug-in editor's size on a display
// connection of the host's own, in which the plug-in opens its editor as a child (effEditOpen
// with the window's id, and the host's Display pointer in the value argument, as real hosts
// pass it). The host pumps effEditIdle, plays scripted pointer and key events through the XTest
// extension and reads the window back from the server into a .bmp.
//
// Single-threaded: every call from the thread that owns the CVstHost.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class CVstHost;

class CHostEditor
{
public:
    explicit CHostEditor(CVstHost& host) : mHost(host) { }
    ~CHostEditor(); // closes the editor and the window
    CHostEditor(const CHostEditor&) = delete;
    CHostEditor& operator=(const CHostEditor&) = delete;

    // Connects to DISPLAY, asks the plug-in for its rectangle, maps a window of that size at
    // (0, 0) and opens the editor in it. False with a message in error when there is no
    // display, the plug-in has no editor or refuses to open it.
    bool Open(std::string& error);
    // effEditClose, then the window goes; the display connection stays for another Open.
    void Close();
    bool IsOpen() const { return mOpen; }

    // One effEditIdle; the host's own window events are drained.
    void Idle();
    // Idle about every 50 ms for the given time (a real host's idle rate).
    void IdleFor(double seconds);
    // Idle when 50 ms or more have passed since the last idle (between rendered blocks).
    void IdleIfDue();

    // Plays an event script (see HostUsage for the lines it takes), one idle call after each
    // event. False with a message naming the line when the script does not read or the
    // server has no XTest extension.
    bool PlayEvents(const std::string& path, std::string& error);

    // Reads what the window shows from the server (XGetImage, children included) into blue,
    // green, red bytes, top row first. False when the window is not open.
    bool Capture(int32_t& width, int32_t& height, std::vector<uint8_t>& bgr);
    // The same for the window's part of width x height pixels at (x, y); false when that part
    // does not lie inside the window.
    bool CaptureRect(int32_t x, int32_t y, int32_t width, int32_t height,
                     std::vector<uint8_t>& bgr);
    // Capture, written as a 24-bit .bmp.
    bool Snapshot(const std::string& path, std::string& error);

    uintptr_t WindowId() const { return mWindow; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }

private:
    bool PlayLine(const std::vector<std::string>& words, std::string& error);
    // Idles about every 50 ms until the window at (x, y) shows the picture in the .bmp file, for
    // at most the given time. False with the reason when it does not.
    bool WaitForPicture(int32_t x, int32_t y, const std::string& path, double seconds,
                        std::string& error);
    void Drain();

    CVstHost& mHost;
    void* mDisplay = nullptr; // Display*
    uintptr_t mWindow = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mOpen = false;
    int64_t mLastIdleNs = 0;
};

// Writes a 24-bit bottom-up .bmp of blue, green, red bytes given top row first.
bool WriteBmp24(const std::string& path, int32_t width, int32_t height,
                const std::vector<uint8_t>& bgr, std::string& error);
// Reads an uncompressed 24-bit .bmp (bottom-up or top-down) into blue, green, red bytes, top row
// first. False with the reason when the file is not one.
bool ReadBmp24(const std::string& path, int32_t& width, int32_t& height, std::vector<uint8_t>& bgr,
               std::string& error);
