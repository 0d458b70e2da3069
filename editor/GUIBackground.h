// The page background: paints the current page's picture, opens the about box from the
// product mark and offers the help menu.
#pragma once

#include "gui/GUIObject.h"

class GUIBackground : public GUIObject
{
public:
    static constexpr int32_t kHelpMenu = 399;
    // Presses left of this x and above this y open or close the about box.
    static constexpr int32_t kAboutAreaWidth = 50;
    static constexpr int32_t kAboutAreaHeight = 30;

    // Values of the help menu's entries.
    enum EHelpItem : int32_t
    {
        kHelpManual = 0,
        kHelpWebPage = 1,
        kHelpWebPage2 = 2,
        kHelpAbout = 3,
        kHelpLayoutEdit = 4,
    };

    GUIBackground() : GUIObject("BKGD") { Init(); }

    // The base defaults, layer 0.
    void Init() override;
    // The user bitmap of image id (current page) becomes the renderer's page background and is
    // copied whole into the drawing surface; a page outside the image ids, or an empty slot,
    // leaves the page background without a picture. Answers the background's rectangle.
    GUIRect Draw() override;
    // A press on the product mark toggles the about box.
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    // The help menu's entries (any menu id): the manual, the maker's web page, the about box,
    // layout-edit mode. Always handled.
    bool OnMenuCommand(int32_t menuId, int32_t value) override;
    // Keeps the point; the help menu.
    int32_t GetContextMenu(GUIPoint point) override;
    GUIPoint GetContextMenuAnchor() override { return mContextPoint; }

private:
    GUIPoint mContextPoint;
};
