// The object base: defaults, visibility, redraws, moving, labels, the MIDI-controller badge and
// the object's record in the layout file.
#include "gui/GUIObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "engine/PIBase.h"
#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"
#include "tables/ParameterTable.h"

namespace {

// The size GetWindowSize answers when there is neither a window nor a renderer surface with a
// positive width.
constexpr int32_t kDefaultWindowWidth = 960;
constexpr int32_t kDefaultWindowHeight = 650;
// EditMidiBadge inserts a digit only while the text is shorter than this, and the right arrow
// stops here, so typing gives at most three digits, such as "127".
constexpr int32_t kBadgeDigits = 3;

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Pages outside 0..31 answer false before the shift, which also keeps the shift below the mask's
// 32 bits. For example, mask 0x5 at page 2 gives (0x5 >> 2) & 1 = 1, which is true, and at page 1
// it gives 0.
bool PageBitSet(uint32_t mask, int32_t page)
{
    return page >= 0 && page < 32 && ((mask >> page) & 1u) != 0;
}

} // namespace

// Exactly four bytes are copied, so newTag needs no terminator; tag[4] = 0 is what lets GetTag
// answer a C string.
GUIObject::GUIObject(const char newTag[4])
{
    std::memcpy(tag, newTag, 4);
    tag[4] = 0;
    descriptor.Reset();
}

// The tag is not touched. Only the fields listed here are reset: dragOffset, animationValue,
// buttonState, the badge fields and the loaded-record state keep their values.
void GUIObject::Init()
{
    descriptor.Reset();
    recordGroup = 0;
    recordIndex = 0;
    recordSubIndex = 0;
    layer = 2;
    pageMask = 0xFFFFFFFFu;
    dialogId = 0;
    std::fill(std::begin(imageIds), std::end(imageIds), 0);
    x = 0;
    y = 0;
    width = 20;
    height = 20;
    std::fill(std::begin(extras), std::end(extras), int16_t(-1));
    shown = 1;
    active = 0;
    redrawPending = 0;
    renderer = nullptr;
    owner = nullptr;
    animationCounter = 0;
    fadeCounter = -1;
    stepValue = 0;
}

void GUIObject::OnHover(GUIPoint /*point*/)
{
    if (renderer != nullptr)
        renderer->SetCursorKind(1);
}

int32_t GUIObject::GetParameterMenu(CPIBase* parameters, GUIPoint /*point*/)
{
    // The group goes to the parameter interface unchanged: it answers for the value types whose
    // numbers the part, mix and global groups share and nothing for the rest.
    if (parameters == nullptr)
        return 0;
    return parameters->GetContextMenuId(static_cast<uint32_t>(descriptor.group), descriptor.index);
}

// Only the four tag bytes are compared; a null argument answers false instead of being read.
bool GUIObject::HasTag(const char other[4]) const
{
    return other != nullptr && std::memcmp(tag, other, 4) == 0;
}

// A dialog id of 0 puts the object on the page whatever dialog is open. For example, a mask of 0x2
// shows the object only on page 1.
bool GUIObject::IsVisible() const
{
    if (owner == nullptr)
        return false;
    return PageBitSet(pageMask, owner->GetPage()) &&
           (dialogId == 0 || dialogId == owner->GetDialogId());
}

bool GUIObject::HitTest(GUIPoint point)
{
    if (!IsVisible())
        return false;
    // The bounds are half-open: with x = 10 and width = 20, point.x = 29 hits and 30 misses.
    if (point.x < x || point.x >= x + width || point.y < y || point.y >= y + height)
        return false;
    return HitTestShape(point);
}

void GUIObject::Invalidate()
{
    // The page background (layer 0) is drawn only by full redraws.
    if (layer == 0 || shown == 0 || !IsVisible())
        return;
    // The owner is non-null here because IsVisible answers false without one; Draw's answered
    // rectangle is what the owner redraws the covering objects over.
    const GUIRect drawn = Draw();
    owner->RedrawRect(drawn);
    if (dialogId != 0)
        owner->Redraw();
}

// A fadeCounter of -1 means no fade is running. Otherwise each tick draws one step and counts
// down, so the fade ends once the counter passes 0.
void GUIObject::Tick(int32_t page)
{
    if (fadeCounter < 0) {
        if (redrawPending != 0)
            Invalidate();
        else
            OnIdle(page);
        return;
    }
    // The step runs from counter/9 down to 0. At counter 9 a shown object is drawn at opacity 1.0
    // and a hidden one at 0.0; at counter 0 these are 0.0 and 1.0.
    const float step = static_cast<float>(fadeCounter) / 9.0f;
    DrawFaded(shown != 0 ? step : 1.0f - step);
    --fadeCounter;
}

void GUIObject::DrawFaded(float opacity)
{
    if (!IsVisible() || renderer == nullptr)
        return;
    // Draw runs first because the rectangle it answers is the area that RestoreBackground and
    // PaintRect then cover.
    const GUIRect drawn = Draw();
    renderer->RestoreBackground(drawn, pageMask, renderer->GetDisplayBuffer(), dialogId != 0);
    renderer->PaintRect(renderer->GetWindow(), drawn, opacity);
}

void GUIObject::DrawSelectionFrame()
{
    if (layer == 0 || shown == 0 || !IsVisible() || renderer == nullptr)
        return;
    const GUIRect drawn = Draw();
    const GUIRect frame = GetRect();
    renderer->SetColor(kSelectionColour);
    renderer->FrameRect(frame);
    // The frame may reach beyond what the control drew: both are shown.
    GUIRect shownRect = frame;
    // An empty drawn rectangle is left out of the union, so only the frame's rectangle is painted.
    if (!drawn.IsEmpty())
        UnionGUIRect(drawn, frame, shownRect);
    renderer->PaintRect(renderer->GetWindow(), shownRect, 0.0f);
}

void GUIObject::SetDragOffset(GUIPoint point)
{
    // The pointer's coordinate is rounded down to even before the object's position is taken off.
    // For example, point.x 37 with x 20 gives an offset of 16; a negative coordinate -3 becomes
    // -4.
    dragOffset.x = (point.x & ~1) - x;
    dragOffset.y = (point.y & ~1) - y;
}

GUIRect GUIObject::MoveBy(GUIPoint point)
{
    const GUIRect before = GetRect();
    // With offset 16 and a pointer at 101, x becomes 85 before the clamp.
    x = point.x - dragOffset.x;
    y = point.y - dragOffset.y;
    ClampPosition();
    GUIRect both;
    // The caller gets both the old and the new rectangle so it can repaint the spot the object
    // left and the spot it moved to.
    UnionGUIRect(before, GetRect(), both);
    return both;
}

GUIPoint GUIObject::GetWindowSize() const
{
    // The window's own size comes first. The renderer's surface is used only when its width is
    // positive; otherwise the 960 x 650 default is answered.
    if (renderer != nullptr && renderer->GetWindow() != nullptr)
        return GUIPoint{renderer->GetWindow()->GetWidth(), renderer->GetWindow()->GetHeight()};
    if (renderer != nullptr && renderer->GetWidth() > 0)
        return GUIPoint{renderer->GetWidth(), renderer->GetHeight()};
    return GUIPoint{kDefaultWindowWidth, kDefaultWindowHeight};
}

GUIPoint GUIObject::ClampToWindow(GUIPoint position) const
{
    const GUIPoint size = GetWindowSize();
    // In a 960-wide window a 20-wide object at x 950 reaches 970, so it moves to 940. An object
    // wider than the window gets a negative position, since the left edge is never clamped.
    if (position.x + width >= size.x)
        position.x = size.x - width;
    if (position.y + height >= size.y)
        position.y = size.y - height;
    return position;
}

void GUIObject::ClampPosition()
{
    const GUIPoint clamped = ClampToWindow(GUIPoint{x, y});
    x = clamped.x;
    y = clamped.y;
}

GUIRect GUIObject::DrawLabel(const GUIRect& r, int32_t dx, int32_t dy, const char* text,
                             bool isActive)
{
    if (renderer == nullptr)
        return GUIRect{};
    CGLFont& font = renderer->GetFont();
    font.SelectFont(0);
    // The box lies under r: for r {10, 10, 50, 30} and a font 12 high it is {10, 30, 51, 43}. The
    // text itself is centred at r's middle plus dx and placed at r.top + dy.
    const GUIRect box{r.left, r.bottom, r.right + 1, r.bottom + font.GetHeight() + 1};
    // Inside a dialog the backdrop stays: the dialog frame drew it.
    if (dialogId == 0)
        renderer->RestoreBackground(box, pageMask, nullptr, false);
    renderer->SetColor(isActive ? kLabelActiveColour : kLabelColour);
    renderer->SetShadowColor(0);
    renderer->DrawText(r.left + (r.right - r.left) / 2 + dx, r.top + dy, TextOrEmpty(text), -1,
                       CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    return box;
}

GUIRect GUIObject::DrawValueLabel(const GUIRect& r, const char* inactiveText,
                                  const char* activeText, bool isActive)
{
    if (renderer == nullptr)
        return GUIRect{};
    CGLFont& font = renderer->GetFont();
    font.SelectFont(0);
    // The value label's box is 5 pixels wider than r on each side; its text starts at r.bottom,
    // centred, and isActive chooses which of the two texts is shown.
    const GUIRect box{r.left - 5, r.bottom, r.right + 5, r.bottom + font.GetHeight() + 1};
    if (dialogId == 0)
        renderer->RestoreBackground(box, pageMask, nullptr, false);
    renderer->SetShadowColor(0);
    renderer->SetColor(isActive ? kLabelActiveColour : kLabelColour);
    renderer->DrawText(r.left + (r.right - r.left) / 2, r.bottom,
                       TextOrEmpty(isActive ? activeText : inactiveText), -1,
                       CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    return box;
}

GUIRect GUIObject::DrawText(const GUIRect& r, int32_t dx, int32_t dy, const char* text,
                            uint32_t colour)
{
    if (renderer == nullptr)
        return GUIRect{};
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(colour);
    // Font 0 and spacing 2 match the labels; the text is cut at r's width.
    return renderer->DrawTextClipped(r.left + dx, r.top + dy, TextOrEmpty(text),
                                     CUnifiedDC::kTextTransparent, 2, r.right - r.left);
}

GUIRect GUIObject::DrawMidiBadge(GUIPoint centre)
{
    if (renderer == nullptr || owner == nullptr)
        return GUIRect{};
    // While the badge is being typed into, the text stays what the user typed until the mapping
    // itself changes.
    const int32_t controller = owner->GetMidiController(descriptor);
    // A negative controller means no mapping and gives empty text.
    if (active == 0 || controller != badgeController) {
        if (controller < 0)
            badgeText[0] = 0;
        else
            std::snprintf(badgeText, sizeof badgeText, "%d", controller);
        badgeController = controller;
    }
    constexpr float kPi = std::numbers::pi_v<float>;
    renderer->SetColor(kBadgeColour);
    renderer->DrawPie(0.0f, 2.0f * kPi, kPi / 16.0f, static_cast<float>(centre.x),
                      static_cast<float>(centre.y), 8.0f, 0.9f);
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(0);
    renderer->SetBackColor(0xFFFFFF);
    const int32_t length = static_cast<int32_t>(std::strlen(badgeText));
    // The cursor is clamped because the text may have been rewritten shorter than where the cursor
    // stood.
    badgeCursor = std::clamp(badgeCursor, 0, length);
    if (active != 0) {
        const int32_t flags = badgeReplace != 0
                                  ? (CUnifiedDC::kTextCentre | CUnifiedDC::kTextRestoreBackground)
                                  : (CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent);
        renderer->DrawText(centre.x, centre.y - 4, badgeText, badgeCursor, flags, 2);
    } else {
        renderer->DrawText(centre.x, centre.y - 4, badgeText, -1,
                           CUnifiedDC::kTextCentre | CUnifiedDC::kTextTransparent, 2);
    }
    return GUIRect{};
}

bool GUIObject::EditMidiBadge(int32_t key, int32_t character)
{
    if ((descriptor.flags & kParamFlagMidiAssignable) == 0)
        return false;
    int32_t length = static_cast<int32_t>(strnlen(badgeText, sizeof badgeText));
    // In replace mode the first printable character, Backspace or Delete first clears the whole
    // text. Replace mode then ends whatever the key was.
    if (badgeReplace != 0) {
        if (character >= 32 || key == kVKBack || key == kVKDelete) {
            badgeText[0] = 0;
            length = 0;
            badgeCursor = 0;
        }
        badgeReplace = 0;
    }
    badgeCursor = std::clamp(badgeCursor, 0, length);
    bool handled = false;
    if (character >= '0' && character <= '9') {
        if (length < kBadgeDigits) {
            // With "12", cursor 1 and '5' typed, the move shifts "2" and its terminator (length -
            // cursor + 1 = 2 bytes) one place right. Setting index 1 then gives "152" with the
            // cursor at 2. A fourth digit is refused and answers false.
            std::memmove(badgeText + badgeCursor + 1, badgeText + badgeCursor,
                         size_t(length - badgeCursor) + 1);
            badgeText[badgeCursor] = static_cast<char>(character);
            ++badgeCursor;
            handled = true;
        }
    } else if (key == kVKBack) {
        if (badgeCursor > 0 && length > 0) {
            // With "152" and cursor 2, the "2" and the terminator move left onto index 1, giving
            // "12" with the cursor at 1. At cursor 0 nothing changes, but the key still counts as
            // handled.
            std::memmove(badgeText + badgeCursor - 1, badgeText + badgeCursor,
                         size_t(length - badgeCursor) + 1);
            --badgeCursor;
        }
        handled = true;
    } else if (key == kVKLeft) {
        if (badgeCursor > 0)
            --badgeCursor;
        handled = true;
    } else if (key == kVKRight) {
        if (badgeCursor < kBadgeDigits && badgeCursor < length)
            ++badgeCursor;
        handled = true;
    } else if (key == kVKDelete) {
        // Delete empties the whole text, not one character.
        badgeText[0] = 0;
        badgeCursor = 0;
        handled = true;
    }
    // The badge is redrawn after every call that passes the flag check, including keys that were
    // not handled.
    Invalidate();
    return handled;
}

float GUIObject::QueryEngine(uint32_t type, int32_t index)
{
    return owner != nullptr ? owner->QueryEngine(type, index) : 0.0f;
}

void GUIObject::SetParameter(uint32_t type, int32_t index, float value)
{
    if (owner != nullptr)
        owner->SetParameter(type, index, value);
}

// ---- One object's record ----

void GUIObject::Read(OSFile& file)
{
    GUILayoutRecord record;
    ReadLayoutRecordWords(file, record, mReadWords);
    // Init runs after the words are read, so fields the record does not carry start from their
    // defaults. A descriptor the table lacks stays the default one.
    Init();
    x = record.x;
    y = record.y;
    width = record.width;
    height = record.height;
    pageMask = record.pageMask;
    dialogId = record.dialogId;
    layer = record.layer;
    for (int32_t i = 0; i < GUILayoutRecord::kExtraCount; ++i)
        extras[i] = record.extras[i];
    // An id that names no user slot can never show a picture; it reads as none.
    for (int32_t i = 0; i < kImageCount; ++i) {
        const int32_t id = record.imageIds[i];
        imageIds[i] = id >= GUIResource::kFirstSlot && id <= GUIResource::kLastSlot ? id : 0;
    }
    SetBinding(record.group, record.index, record.subIndex);
    // The flag must be set before NoteLoaded, which takes no snapshot otherwise.
    mReadFromFile = true;
    NoteLoaded();
}

GUILayoutRecord GUIObject::MakeRecord() const
{
    GUILayoutRecord record;
    GetBinding(record.group, record.index, record.subIndex);
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.pageMask = pageMask;
    record.dialogId = dialogId;
    record.layer = layer;
    for (int32_t i = 0; i < GUILayoutRecord::kExtraCount; ++i)
        record.extras[i] = extras[i];
    for (int32_t i = 0; i < kImageCount; ++i)
        record.imageIds[i] = imageIds[i];
    return record;
}

void GUIObject::NoteLoaded()
{
    // mLoadedWords is the baseline Write compares against. The loader may call this again after
    // its own adjustments, so those adjustments also count as "as loaded".
    if (mReadFromFile)
        MakeRecord().ToWords(mLoadedWords);
}

bool GUIObject::SetBinding(int32_t group, int32_t index, int32_t subIndex)
{
    // The keys are stored before the lookup, so they survive a failed lookup and GetBinding can
    // write them back.
    recordGroup = group;
    recordIndex = index;
    recordSubIndex = subIndex;
    const CIParameter* entry = FindParameter(group, index, subIndex);
    if (entry != nullptr)
        descriptor = *entry;
    return entry != nullptr;
}

void GUIObject::GetBinding(int32_t& group, int32_t& index, int32_t& subIndex) const
{
    // A descriptor taken from the table is known by its keys; any other (the default, when the
    // table has no entry for the keys the object was bound with) by the keys it was bound with.
    const CIParameter* entry =
        FindParameter(descriptor.group, descriptor.index, descriptor.subIndex);
    // Name and kind are compared as well as the keys, so a default descriptor whose keys happen to
    // find an entry still falls back to the record's keys.
    const bool fromTable =
        entry != nullptr && entry->name == descriptor.name && entry->kind == descriptor.kind;
    group = fromTable ? descriptor.group : recordGroup;
    index = fromTable ? descriptor.index : recordIndex;
    subIndex = fromTable ? descriptor.subIndex : recordSubIndex;
}

bool GUIObject::Write(OSFile& file) const
{
    static_assert(kRecordWords == GUILayoutRecord::kWordCount);
    uint16_t words[kRecordWords];
    MakeRecord().ToWords(words);
    // What the object holds as it was loaded goes back as the file had it: reading normalises
    // (a background's size and layer, ids of no slot, positions above 65000, reserved words)
    // and nothing of that is the user's change.
    if (mReadFromFile)
        for (int32_t i = 0; i < kRecordWords; ++i)
            if (words[i] == mLoadedWords[i])
                words[i] = mReadWords[i];
    return WriteLayoutWords(file, words);
}
