// The browser list (tag "BRWS"): a list model (CBrowser, the preset browser or the analysis-file
// browser) shown as a scrollable tree of 16-pixel rows with an optional header, scroll bar,
// footer and icons. A press selects and loads the item under it and opens or closes a folder; the
// scroll bar pages and drags; Up and Down move the selection.
//
// User-interface thread only. The model belongs to the plug-in object: the list fetches it from
// its view manager by its descriptor (group 10, index 1 presets, 2 analysis files) at the first
// draw or mouse event after Setup, and scans it then. The list keeps no rows of its own: every
// draw walks the model, so a model that rebuilds itself (the preset list after another instance
// rescanned the pool) shows its new rows at once.
#pragma once

#include <cstdint>

#include "gui/GUIObject.h"

class CBrowser;

class GUIBrowser : public GUIObject
{
public:
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kRenameSize = 64; // the rename editor's text, terminator included
    static constexpr uint32_t kHeaderColour = 0xC8C8C8;
    static constexpr uint32_t kSelectedColour = 0xC8FAFA;
    static constexpr uint32_t kEditingColour = 0x282828;
    // White rather than yellow: yellow on the dark box falls below a contrast of 4.5 once a
    // colour scheme inverts the view.
    static constexpr uint32_t kEditedTextColour = 0xFFFFFF;
    static constexpr uint32_t kTextColour = 0xFFFFFF;
    static constexpr uint32_t kSelectedTextColour = 0x000000;
    static constexpr uint32_t kThumbColour = 0xC8C8C8;
    // Image ids of the layout: background, header, scroll bar, footer, icon strip (16 x 16 icons
    // stacked: row 0 folders, row 1 files).
    static constexpr int32_t kImageBackground = 0;
    static constexpr int32_t kImageHeader = 1;
    static constexpr int32_t kImageScrollBar = 2;
    static constexpr int32_t kImageFooter = 3;
    static constexpr int32_t kImageIcons = 4;

    GUIBrowser() : GUIObject("BRWS") { }

    // Drops the model (fetched again on next use) and lays out the list, header, scroll bar and
    // footer from the pictures present; back to the first row, no rename, no thumb drag.
    void Setup() override;
    // The visible rows of the model; nothing without a model. Answers the object's rectangle.
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    void OnDoubleClick(uint32_t flags, GUIPoint point) override;
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    void OnHover(GUIPoint point) override;
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Page Up/Down scroll one row; Up/Down select, load and show the previous or next item;
    // Return, Left and Right redraw. While renaming the keys edit the name instead.
    bool OnKeyDown(int32_t key, int32_t character, int32_t keyData) override;
    bool OnMenuCommand(int32_t menuId, int32_t value) override;
    // The caret blinks while the list is active.
    void OnIdle(int32_t page) override;
    int32_t GetContextMenu(GUIPoint point) override;
    GUIPoint GetContextMenuAnchor() override { return mContextPoint; }

    // The model, fetched (and scanned) when the list has none; null when the view manager
    // answers none.
    CBrowser* Model();
    int32_t FirstRow() const { return mFirstRow; }
    int32_t VisibleRows() const { return mVisibleRows; }
    int32_t PressedRow() const { return mPressedRow; }
    bool IsRenaming() const { return mEditing != 0; }
    const char* RenameText() const { return mText; }
    const GUIRect& ListRect() const { return mList; }
    const GUIRect& ScrollRect() const { return mScroll; }
    // The scroll bar's thumb; empty when there is no scroll bar or every item fits.
    GUIRect ThumbRect();

private:
    enum class EMouse
    {
        kPress,
        kDoubleClick,
        kRelease,
        kHover,
        kDrag
    };
    // The list's answer to one mouse event: true when it changed.
    bool Mouse(EMouse kind, GUIPoint point);
    // After a handled event: a changed model selects its page or asks for a full redraw;
    // otherwise the list alone redraws.
    void AfterMouse(bool handled);
    // Opens a folder that is closed, closes one that is open, and brings opened children into
    // view below the row.
    void ToggleFolder(CBrowser& model, int32_t row);
    void ScrollTo(int32_t row);
    int32_t ItemCount();
    void StartRename(CBrowser& model);
    bool RenameKey(int32_t key, int32_t character);

    CBrowser* mModel = nullptr;
    GUIRect mList;
    GUIRect mHeader;
    GUIRect mScroll;
    GUIRect mFooter;
    uint8_t mHasHeader = 0;
    uint8_t mHasScroll = 0;
    uint8_t mHasFooter = 0;
    uint8_t mIcons = 0;
    int32_t mVisibleRows = 0;
    int32_t mFirstRow = 0;
    int32_t mPressedRow = -1;
    uint8_t mThumbDrag = 0;
    int32_t mDragStartY = 0;
    int32_t mDragStartRow = 0;
    uint8_t mEditing = 0;
    char mText[kRenameSize] = {};
    int32_t mCaret = 0;
    uint8_t mAllSelected = 0;
    uint8_t mCaretVisible = 1;
    int32_t mBlink = 0;
    GUIPoint mContextPoint;
};
