// The browser list over a list model.
#include "editor/GUIBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/base/Browser.h"
#include "common/gfx/GLBitmap.h"
#include "editor/ControlPaint.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"

namespace {

// The first text line of a row lies this far below the row's top.
constexpr int32_t kLineOffset = 5;
// Indentation per level of depth, and the room an icon takes before the text.
constexpr int32_t kIndent = 16;
constexpr int32_t kIconAdvance = 20;
constexpr int32_t kIconSize = 16;
// A press this far right of an item's indentation starts renaming (where the model allows it).
constexpr int32_t kRenameMargin = 24;
// The caret flips every this many idle ticks.
constexpr int32_t kBlinkTicks = 8;
constexpr int32_t kTextSpacing = 2;

GUIPoint SizeOf(const CGLBitmap& bitmap)
{
    GUIPoint size;
    bitmap.GetSize(size.x, size.y);
    return size;
}

bool Inside(const GUIRect& r, GUIPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// Order matters: the header shrinks the list from the top first, so the scroll bar starts below
// it, and the footer is taken after the scroll bar has narrowed the list. For example, a 200 x 300
// rectangle with a 20-pixel header, a 12-pixel bar and a 16-pixel footer leaves a list from y + 20
// to y + 284 and 188 wide, so (284 - 20) / 16 gives 16 rows.
void GUIBrowser::Setup()
{
    // Clearing the model makes the next Model() call fetch and scan it again.
    mModel = nullptr;
    mList = GetRect();
    mHasHeader = mHasScroll = mHasFooter = mIcons = 0;
    mHeader = mScroll = mFooter = GUIRect{};
    if (const CGLBitmap* header = ObjectImage(*this, kImageHeader)) {
        const GUIPoint size = SizeOf(*header);
        mHasHeader = 1;
        mList.top += size.y;
        // The header sits at the object's top left corner with the picture's own size.
        mHeader = GUIRect{x, y, x + size.x, y + size.y};
    }
    if (const CGLBitmap* bar = ObjectImage(*this, kImageScrollBar)) {
        const GUIPoint size = SizeOf(*bar);
        mHasScroll = 1;
        mList.right -= size.x;
        // The scroll bar is as tall as its picture, not as tall as the list.
        mScroll = GUIRect{mList.right, mList.top, mList.right + size.x, mList.top + size.y};
    }
    if (const CGLBitmap* footer = ObjectImage(*this, kImageFooter)) {
        const GUIPoint size = SizeOf(*footer);
        mHasFooter = 1;
        mList.bottom -= size.y;
        mFooter = GUIRect{mList.left, mList.bottom, mList.left + size.x, mList.bottom + size.y};
    }
    if (ObjectImage(*this, kImageIcons) != nullptr)
        mIcons = 1;
    mFirstRow = 0;
    mPressedRow = 0;
    mEditing = 0;
    mCaret = 0;
    mCaretVisible = 1;
    mThumbDrag = 0;
    // A partial row left at the bottom is not counted, and a negative height gives 0 rows.
    mVisibleRows = std::max(0, (mList.bottom - mList.top) / kRowHeight);
}

// The model is fetched lazily and scanned once when it arrives. While the owner answers null,
// every call asks again.
CBrowser* GUIBrowser::Model()
{
    if (mModel == nullptr && owner != nullptr) {
        mModel = owner->GetBrowserSource(this);
        if (mModel != nullptr)
            mModel->Scan();
    }
    return mModel;
}

int32_t GUIBrowser::ItemCount()
{
    CBrowser* model = Model();
    // A negative count from the model is read as 0.
    return model != nullptr ? std::max(0, model->ItemCount()) : 0;
}

// Keeps the first row within 0 to count minus visible rows. When everything fits, the upper bound
// is negative, and because max is applied last the result is 0. For example, 40 items and 16 rows
// allow first rows 0 to 24.
void GUIBrowser::ScrollTo(int32_t row)
{
    mFirstRow = std::max(0, std::min(row, ItemCount() - mVisibleRows));
}

// The thumb's position and length follow first row / count and visible rows / count over the bar
// height less 2 pixels at each end. For example, a 200-pixel bar gives travel 196. With 40 items,
// first row 24 and 16 rows, top is bar top + 2 + 117 and the thumb is 79 tall. The early return
// means the divisions never divide by zero.
GUIRect GUIBrowser::ThumbRect()
{
    const int32_t count = ItemCount();
    if (mHasScroll == 0 || count <= mVisibleRows || count <= 0)
        return GUIRect{};
    const int32_t travel = mScroll.bottom - mScroll.top - 4;
    const int32_t top = mScroll.top + 2 + travel * mFirstRow / count;
    return GUIRect{mScroll.left + 3, top, mScroll.right - 2,
                   top + 1 + travel * mVisibleRows / count};
}

// Draws the rows by walking the model from First(), skipping the rows scrolled away, then drawing
// up to mVisibleRows items. The item counter is compared with the model's selected index to mark
// the selection.
GUIRect GUIBrowser::Draw()
{
    redrawPending = 0;
    CBrowser* model = Model();
    if (model == nullptr || renderer == nullptr)
        return GUIRect{};
    const GUIRect whole = GetRect();
    DrawObjectImageOrBackground(*this, kImageBackground);
    if (mHasHeader != 0) {
        DrawObjectImage(*this, kImageHeader, mHeader);
        FillObjectRect(*this, GUIRect{x + 2, y + 2, x + width - 2, y + kRowHeight}, kHeaderColour);
        DrawText(GUIRect{x, y, x + width, y + kRowHeight}, 5, 5, "Name", 0x000000);
    }
    if (mHasScroll != 0)
        DrawObjectImage(*this, kImageScrollBar, mScroll);
    if (mHasFooter != 0)
        DrawObjectImage(*this, kImageFooter, mFooter);

    // Re-clamps the scroll position because the model may have lost items since the last draw.
    ScrollTo(mFirstRow);
    CGLBitmap* icons = mIcons != 0 ? ObjectImage(*this, kImageIcons) : nullptr;
    const int32_t selected = model->GetIndex();
    renderer->GetFont().SelectFont(0);
    model->First();
    int32_t item = 0;
    for (; item < mFirstRow && !model->AtEnd(); ++item)
        model->Next();
    for (int32_t row = 0; row < mVisibleRows && !model->AtEnd(); ++row, ++item) {
        // Each row's text line starts 5 pixels below the row's top.
        const int32_t line = mList.top + kLineOffset + kRowHeight * row;
        int32_t textX = mList.left + kIndent * model->Depth();
        if (icons != nullptr) {
            // The icon is drawn 3 pixels above the text line. Files take the strip's second
            // 16-pixel row and folders the first.
            renderer->DrawBitmap(CUnifiedDC::kBlitCopy,
                                 GUIRect{textX, line - 3, textX + kIconSize, line - 3 + kIconSize},
                                 icons, 0, model->IsFile() ? kIconSize : 0, 1.0f);
            textX += kIconAdvance;
        }
        // The name may use the width up to 4 pixels short of the list's right edge, and none when
        // the indentation already passes it.
        const int32_t room = std::max(0, mList.right - 4 - textX);
        const char* name = model->GetName(0);
        if (item == selected) {
            // The highlight runs from 2 pixels left of the text to the clipping edge and is 12
            // pixels tall.
            FillObjectRect(*this, GUIRect{textX - 2, line - 2, mList.right - 4, line + 10},
                           mEditing != 0 ? kEditingColour : kSelectedColour);
            if (mEditing != 0) {
                renderer->SetColor(kEditedTextColour);
                // A caret of -1 hides it, both while the whole name is selected and during the
                // blink's off phase.
                const int32_t caret = (mAllSelected == 0 && mCaretVisible != 0) ? mCaret : -1;
                renderer->DrawText(textX, line, mText, caret, CUnifiedDC::kTextTransparent,
                                   kTextSpacing);
            } else {
                renderer->SetColor(kSelectedTextColour);
                renderer->DrawTextClipped(textX, line, name, CUnifiedDC::kTextTransparent,
                                          kTextSpacing, room);
            }
        } else {
            renderer->SetColor(kTextColour);
            renderer->DrawTextClipped(textX, line, name, CUnifiedDC::kTextTransparent, kTextSpacing,
                                      room);
        }
        // The model is advanced after each row so that item and the model's position stay in step.
        model->Next();
    }
    // The thumb is filled last, over the scroll bar picture.
    const GUIRect thumb = ThumbRect();
    if (!thumb.IsEmpty())
        FillObjectRect(*this, thumb, kThumbColour);
    return whole;
}

// A positive child count is taken as an open folder. After opening, if the children would run past
// the last visible row, the list scrolls by the overflow but never by more than row. For example,
// with 16 rows, row 12 and 6 children, 12 + 6 + 1 = 19 > 16 scrolls by min(12, 3) = 3. The folder
// then sits on row 9 and its last child on the bottom row.
void GUIBrowser::ToggleFolder(CBrowser& model, int32_t row)
{
    if (model.ChildCount() > 0) {
        model.Collapse();
    } else {
        model.Expand();
        // The models answer 0 from Expand: the number of children opened is asked afterwards.
        const int32_t added = std::max(0, model.ChildCount());
        if (row + added + 1 > mVisibleRows)
            mFirstRow += std::min(row, added + 1 + row - mVisibleRows);
    }
    ScrollTo(mFirstRow);
}

// The name is copied truncated to fit 64 bytes. The caret goes to its end, and the whole text is
// selected so that the first printable key replaces it.
void GUIBrowser::StartRename(CBrowser& model)
{
    std::snprintf(mText, sizeof mText, "%s", model.GetName(0));
    mCaret = static_cast<int32_t>(std::strlen(mText));
    mEditing = 1;
    mAllSelected = 1;
    mCaretVisible = 1;
}

bool GUIBrowser::Mouse(EMouse kind, GUIPoint point)
{
    CBrowser* model = Model();
    if (model == nullptr)
        return false;
    // While a thumb drag runs, it takes every event wherever the pointer is. The rows moved are
    // count times the vertical distance divided by the bar height. For example, 40 items, a
    // 200-pixel bar and 12 pixels down move 480 / 200 = 2 rows. The 64-bit product cannot
    // overflow, and the clamp keeps the cast value within int32 before ScrollTo narrows it
    // further.
    if (mThumbDrag != 0) {
        const int32_t count = ItemCount();
        const int32_t height = std::max(1, mScroll.bottom - mScroll.top);
        const int64_t moved = int64_t(count) * (point.y - mDragStartY);
        // Rounds towards minus infinity, so a drag above the start moves a whole row at once.
        int64_t rows = moved / height;
        if (moved % height != 0 && moved < 0)
            --rows;
        ScrollTo(static_cast<int32_t>(
            std::clamp<int64_t>(mDragStartRow + rows, INT32_MIN / 2, INT32_MAX / 2)));
        // Only the release ends the drag; that release is still consumed here.
        if (kind == EMouse::kRelease)
            mThumbDrag = 0;
        return true;
    }
    if (Inside(mList, point)) {
        const int32_t row = (point.y - mList.top) / kRowHeight;
        if (kind == EMouse::kPress) {
            // A press ends a rename without writing its text to the model.
            mEditing = 0;
            mPressedRow = row;
            // The row is relative to the view, so the first row is added to reach the model's
            // index.
            model->SetIndex(mFirstRow + row);
            model->SelectItem();
            // A press below the last item selects nothing that could open.
            if (mFirstRow + row < ItemCount())
                ToggleFolder(*model, row);
            // Renaming starts only when the press lies more than 24 pixels right of the item's
            // indentation and the model allows editing.
            if (model->IsEditable() &&
                point.x > mList.left + kIndent * model->Depth() + kRenameMargin)
                StartRename(*model);
            else
                model->GetDragData(); // nothing takes a drop yet
            return true;
        }
        // A double click counts only on the row of the previous press. It selects and toggles like
        // a press but never starts a rename.
        if (kind == EMouse::kDoubleClick && row == mPressedRow) {
            mEditing = 0;
            model->SetIndex(mFirstRow + row);
            model->SelectItem();
            if (mFirstRow + row < ItemCount())
                ToggleFolder(*model, row);
            return true;
        }
        return false;
    }
    // The bar reacts only to presses, and only when some items are scrolled out of view.
    if (mHasScroll != 0 && Inside(mScroll, point) && ItemCount() > mVisibleRows &&
        kind == EMouse::kPress) {
        const GUIRect thumb = ThumbRect();
        if (point.y >= thumb.top && point.y < thumb.bottom && point.x >= thumb.left &&
            point.x < thumb.right) {
            // The start point and first row are kept so that each drag event moves relative to
            // them rather than step by step.
            mThumbDrag = 1;
            mDragStartY = point.y;
            mDragStartRow = mFirstRow;
        } else if (point.y < thumb.top) {
            // A press above or below the thumb pages by a full view.
            ScrollTo(mFirstRow - mVisibleRows);
        } else if (point.y >= thumb.bottom) {
            ScrollTo(mFirstRow + mVisibleRows);
        } else {
            // This is reached by a press level with the thumb but in its narrow side margins.
            mPressedRow = -1;
            return false;
        }
        return true;
    }
    // A press on the footer ends a rename, discarding its text, and is still reported as
    // unhandled.
    if (mHasFooter != 0 && Inside(mFooter, point))
        mEditing = 0;
    // -1 never equals a computed row, so a following double click cannot match.
    mPressedRow = -1;
    return false;
}

void GUIBrowser::AfterMouse(bool handled)
{
    CBrowser* model = Model();
    // Only handled events ask the model about a change. A target page other than 0 switches the
    // owner's page; otherwise the owner redraws everything. All other cases redraw the list alone.
    if (handled && model != nullptr && model->TakeChanged()) {
        const int32_t page = model->GetTargetPage();
        if (page != 0 && owner != nullptr)
            owner->SetPage(page);
        else if (owner != nullptr)
            owner->RequestRedraw();
        return;
    }
    Invalidate();
}

void GUIBrowser::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    AfterMouse(Mouse(EMouse::kPress, point));
}

void GUIBrowser::OnDoubleClick(uint32_t /*flags*/, GUIPoint point)
{
    AfterMouse(Mouse(EMouse::kDoubleClick, point));
}

void GUIBrowser::OnMouseUp(uint32_t /*flags*/, GUIPoint point)
{
    AfterMouse(Mouse(EMouse::kRelease, point));
}

void GUIBrowser::OnHover(GUIPoint point)
{
    GUIObject::OnHover(point);
    // Hovering changes nothing unless a thumb drag runs; a plain hover draws nothing.
    if (mThumbDrag != 0)
        AfterMouse(Mouse(EMouse::kHover, point));
}

void GUIBrowser::OnDrag(uint32_t /*flags*/, GUIPoint point)
{
    AfterMouse(Mouse(EMouse::kDrag, point));
}

bool GUIBrowser::OnKeyDown(int32_t key, int32_t character, int32_t /*keyData*/)
{
    // While renaming, every key goes to the editor, including Page Up and Down.
    if (mEditing != 0)
        return RenameKey(key, character);
    CBrowser* model = Model();
    if (model == nullptr)
        return false;
    switch (key) {
    case kVKPageUp: ScrollTo(mFirstRow - 1); break;
    case kVKPageDown: ScrollTo(mFirstRow + 1); break;
    case kVKUp: {
        const int32_t index = model->GetIndex();
        if (index > 0) {
            model->SetIndex(index - 1);
            // Moving above the first visible row scrolls so the new selection becomes the top row.
            if (index - 1 < mFirstRow)
                ScrollTo(index - 1);
            model->SelectItem();
            // The change is taken here and the owner is always asked to redraw, so AfterMouse's
            // page switch does not apply to key selection.
            model->TakeChanged();
            if (owner != nullptr)
                owner->RequestRedraw();
        }
        break;
    }
    case kVKDown: {
        // A negative index, meaning nothing is selected, is read as -1, so Down selects item 0.
        const int32_t index = std::max(-1, model->GetIndex());
        if (index + 1 < ItemCount()) {
            model->SetIndex(index + 1);
            // Scrolls so the new item becomes the bottom row. For example, with 16 rows, moving to
            // item 20 sets the first row to 20 + 1 - 16 = 5, showing items 5 to 20.
            if (index + 1 >= mFirstRow + mVisibleRows)
                ScrollTo(index + 2 - mVisibleRows);
            model->SelectItem();
            model->TakeChanged();
            if (owner != nullptr)
                owner->RequestRedraw();
        }
        break;
    }
    case kVKReturn:
    case kVKLeft:
    case kVKRight: break;
    // Unclaimed keys still redraw the list but return false so that others can take them.
    default: Invalidate(); return false;
    }
    Invalidate();
    return true;
}

bool GUIBrowser::RenameKey(int32_t key, int32_t character)
{
    CBrowser* model = Model();
    // The length is measured within 63 bytes, so a text without a terminator still gives a bounded
    // length.
    int32_t length = static_cast<int32_t>(strnlen(mText, sizeof mText - 1));
    // Any key but Shift ends the select-all state. A printable character, Backspace or Delete
    // clears the text first. Backspace and Delete stop there, while a character falls through and
    // is inserted into the empty text. Other keys keep the text as it was.
    if (mAllSelected != 0 && key != kVKShift) {
        mAllSelected = 0;
        if (character >= 32 || key == kVKBack || key == kVKDelete) {
            mText[0] = 0;
            length = 0;
            mCaret = 0;
            // The key that replaced the text only clears it unless it is printable.
            if (character < 32) {
                Invalidate();
                return true;
            }
        }
    }
    mCaret = std::clamp(mCaret, 0, length);
    if (key == kVKReturn) {
        if (model != nullptr) {
            // Return selects the item, then writes the new name to it; Escape leaves the model
            // untouched.
            model->SelectItem();
            model->SetItemText(0, mText);
        }
        mEditing = 0;
    } else if (key == kVKEscape) {
        mEditing = 0;
    } else if (key == kVKBack) {
        if (mCaret > 0) {
            // The move includes the terminator. For example, "abc" with the caret at 2 moves "c"
            // and the terminator one place left, giving "ac" with the caret at 1.
            std::memmove(mText + mCaret - 1, mText + mCaret, size_t(length - mCaret) + 1);
            --mCaret;
        }
    } else if (key == kVKDelete) {
        if (mCaret < length)
            std::memmove(mText + mCaret, mText + mCaret + 1, size_t(length - mCaret));
    } else if (key == kVKLeft) {
        if (mCaret > 0)
            --mCaret;
    } else if (key == kVKRight) {
        // The caret never passes the text's end or the last place a character can go.
        mCaret = std::min({mCaret + 1, kRenameSize - 1, length});
    } else if (character >= 32 && character < 127) {
        // A character is inserted only while the text is at most 62 long, so it and the terminator
        // fit 64 bytes. Only printable ASCII from 32 to 126 is taken.
        if (length <= kRenameSize - 2) {
            std::memmove(mText + mCaret + 1, mText + mCaret, size_t(length - mCaret) + 1);
            mText[mCaret] = static_cast<char>(character);
            ++mCaret;
        }
    }
    // The last byte is always reset to a terminator after any edit.
    mText[kRenameSize - 1] = 0;
    Invalidate();
    return true;
}

bool GUIBrowser::OnMenuCommand(int32_t /*menuId*/, int32_t value)
{
    CBrowser* model = Model();
    // Redraws only when the model accepted the command.
    if (model == nullptr || !model->OnMenuCommand(value))
        return false;
    if (owner != nullptr)
        owner->RequestRedraw();
    return true;
}

void GUIBrowser::OnIdle(int32_t /*page*/)
{
    if (active == 0)
        return;
    // The blink counter runs only while the list is active. The caret flag flips every 8 ticks
    // even when no rename runs, but only a rename causes a redraw.
    if (++mBlink % kBlinkTicks == 0) {
        mCaretVisible = mCaretVisible != 0 ? 0 : 1;
        if (mEditing != 0)
            Invalidate();
    }
}

int32_t GUIBrowser::GetContextMenu(GUIPoint point)
{
    // The point is kept as the anchor for GetContextMenuAnchor.
    mContextPoint = point;
    CBrowser* model = Model();
    if (model == nullptr)
        return 0;
    // The row is computed as a press would compute it, so the model gets the absolute item index
    // under the point.
    return model->GetContextMenu((point.y - mList.top) / kRowHeight + mFirstRow);
}
