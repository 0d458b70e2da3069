// The base of the view manager's parts (its dialogs, input routing, layout editing, layout file
// and tool tip): each is built by the view manager with a reference to it, works on its objects
// and window for as long as it lives, and is never copied (a copy would hold the same view
// manager and act on it twice).
//
// User-interface thread only.
#pragma once

class GUIHead;

class GUIHeadPart
{
public:
    explicit GUIHeadPart(GUIHead& head) : mHead(head) { }
    GUIHeadPart(const GUIHeadPart&) = delete;
    GUIHeadPart& operator=(const GUIHeadPart&) = delete;

protected:
    // Only a part is destroyed, never a bare GUIHeadPart.
    ~GUIHeadPart() = default;

    GUIHead& mHead;
};
