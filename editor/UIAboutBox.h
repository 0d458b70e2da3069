// The about box: the product picture and version over the darkened editor, opened from the
// page background's product mark or help menu.
#pragma once

#include <memory>

#include "gui/AboutBoxView.h"
#include "gui/GUIObject.h"

class CUIAboutBox : public GUIObject, public CAboutBoxView
{
public:
    static constexpr int32_t kShadow = 4;
    static constexpr float kShadowOpacity = 0.3f;
    static constexpr float kPictureOpacity = 0.9f;
    static constexpr uint32_t kTextColour = 0xC8C8C8;
    static constexpr const char* kVersion = "V 1.5.1";
    static constexpr const char* kBuildDate = "Sep 25 2014";

    CUIAboutBox();
    ~CUIAboutBox() override;
    CUIAboutBox(const CUIAboutBox&) = delete;
    CUIAboutBox& operator=(const CUIAboutBox&) = delete;

    // The base defaults; nothing captured, shadow (4, 4).
    void Init() override;
    // Nothing while not visible. The captured area put back first (so repeated draws darken
    // once), the shadow, image id 0 blended at 0.9 and the version line. Answers the captured
    // rectangle (the box and its shadow).
    GUIRect Draw() override;
    // Any press closes the box.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;

    // Copies the editor's drawing surface under the box and its shadow into the box's own
    // surface; answers that rectangle.
    GUIRect Capture();
    void CaptureBackground() override { Capture(); }
    void ForgetBackground() override { mCaptured = false; }
    bool IsCaptured() const { return mCaptured; }
    const GUIRect& GetCapturedRect() const { return mCapturedRect; }

private:
    std::unique_ptr<CUnifiedDC> mSurface;
    GUIRect mCapturedRect;
    bool mCaptured = false;
    GUIPoint mShadow{kShadow, kShadow};
};
