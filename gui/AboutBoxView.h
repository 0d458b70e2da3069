// The about box as the view manager reaches it when it toggles the box: the box keeps the
// window area it covers while it is shown. The product's about box implements it, so the view
// manager needs nothing of the editor folder.
#pragma once

class CAboutBoxView
{
public:
    // Keeps a copy of the window area under the box (user-interface thread).
    virtual void CaptureBackground() = 0;
    // Lets go of that copy.
    virtual void ForgetBackground() = 0;

protected:
    ~CAboutBoxView() = default;
};
