// The base of every control of the editor window: the bound descriptor, the tag, the place in
// the view, the 31 virtual operations the view manager calls and the routines the controls
// share (visibility, hit test, redraw, moving, labels, the MIDI-controller badge, the fade step).
//
// User-interface thread only. An object holds no value of its own: it reads and writes the
// value of its descriptor through its view manager. The renderer and the owner are set by the
// view manager when the object joins its list, before any drawing, input or idle call.
#pragma once

#include <cstdint>

#include "gui/GUIRect.h"
#include "tables/IParameter.h"

struct GUILayoutRecord;

class CGLBitmap;
class CPIBase;
class OSFile;
class CUnifiedDC;
class GUIHead;

class GUIObject
{
public:
    // Mouse flags of the input calls.
    static constexpr uint32_t kMouseLeft = 1;
    static constexpr uint32_t kMouseShift = 4;
    static constexpr uint32_t kMouseCtrl = 8;
    static constexpr int32_t kImageCount = 16;
    static constexpr int32_t kBadgeTextSize = 64;
    // Colours of the labels and the badge.
    static constexpr uint32_t kLabelActiveColour = 0xF0F0F0;
    static constexpr uint32_t kLabelColour = 0xB4B4B4;
    static constexpr uint32_t kSelectionColour = 0x00FF00;
    static constexpr uint32_t kBadgeColour = 0x64C8FF;

    // tag: the object's kind, four characters ("KNOB", "RSYN", ...). Every field starts at the
    // defaults of Init.
    explicit GUIObject(const char tag[4]);
    virtual ~GUIObject() = default;

    // ---- The virtual operations, in the order of the class's table ----
    // Every field but the tag and the descriptor's kind back to its default.
    virtual void Init();
    // Controls derive sizes and resources from their fields (after creation, loading, pasting
    // or a property change). Base: nothing.
    virtual void Setup() { }
    // True lets the parameter menu open the modulation dialog (dialog 10).
    virtual bool HasModulationDialog() { return false; }
    virtual bool IsActive() { return active != 0; }
    virtual void Activate() { active = 1; }
    virtual void Deactivate() { active = 0; }
    // Draws into the drawing surface and answers the rectangle touched; base: nothing, the
    // empty rectangle.
    virtual GUIRect Draw() { return GUIRect{}; }
    // A finer test after the rectangle test of HitTest; base: true.
    virtual bool HitTestShape(GUIPoint /*point*/) { return true; }
    virtual void OnMouseDown(uint32_t /*flags*/, GUIPoint /*point*/) { }
    virtual void OnDoubleClick(uint32_t /*flags*/, GUIPoint /*point*/) { }
    virtual void OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/) { }
    // Base: the renderer's pointer shape 1 (the arrow).
    virtual void OnHover(GUIPoint point);
    // A mouse move with the left button down over the captured object.
    virtual void OnDrag(uint32_t /*flags*/, GUIPoint /*point*/) { }
    // Keys: Windows virtual-key codes with the translated character; true when handled.
    virtual bool OnKeyDown(int32_t /*key*/, int32_t /*character*/, int32_t /*keyData*/)
    {
        return false;
    }
    virtual bool OnKeyUp(int32_t /*key*/, int32_t /*character*/, int32_t /*keyData*/,
                         GUIPoint /*point*/)
    {
        return false;
    }
    // Never called; kept so the table keeps its order.
    virtual void SpareHookA() { }
    // A pop-up choice no built-in handler took; true when handled.
    virtual bool OnMenuCommand(int32_t /*menuId*/, int32_t /*value*/) { return false; }
    // The idle refresh of meters, readouts and animations.
    virtual void OnIdle(int32_t /*page*/) { }
    virtual void OnDrop(void* /*data*/, GUIPoint /*point*/) { }
    // A positive menu id makes a left click open that menu instead of OnMouseDown.
    virtual int32_t GetLeftClickMenu(GUIPoint /*point*/) { return 0; }
    virtual GUIPoint GetLeftClickMenuAnchor() { return GUIPoint{}; }
    // The right-click menu of the object; 0 none.
    virtual int32_t GetContextMenu(GUIPoint /*point*/) { return 0; }
    virtual GUIPoint GetContextMenuAnchor() { return GUIPoint{}; }
    // Used when GetContextMenu gives none: the parameter interface's context menu of the
    // descriptor's group and index (0 without a parameter interface).
    virtual int32_t GetParameterMenu(CPIBase* parameters, GUIPoint point);
    // The tool-tip text: the descriptor's description (may be null).
    virtual const char* GetHint(GUIPoint /*point*/) { return descriptor.description; }
    // Never called; kept so the table keeps its order.
    virtual void SpareHookB() { }
    // Dialog frames choose their picture.
    virtual void SetVariant(int32_t /*variant*/, GUIPoint /*point*/) { }
    // Dialog frames: their current picture, the backdrop of the dialog's objects; base: none.
    virtual CGLBitmap* GetBackdrop() { return nullptr; }
    virtual int32_t GetGroup() { return descriptor.group; }
    virtual int32_t GetIndex() { return descriptor.index; }

    // ---- Shared routines ----
    const char* GetTag() const { return tag; }
    // True when the tag equals the four bytes.
    bool HasTag(const char other[4]) const;
    // The owner's current page has its bit in the page mask, and the dialog id is 0 or the
    // owner's open dialog. False without an owner.
    bool IsVisible() const;
    // Visible, x <= point.x < x + width, y <= point.y < y + height, then HitTestShape.
    bool HitTest(GUIPoint point);
    GUIRect GetRect() const { return GUIRect{x, y, x + width, y + height}; }
    // Redraws this object now with the objects above the background that meet what it drew;
    // nothing for layer 0, a cleared shown byte or an object not visible; an object of a dialog
    // redraws the whole view after it.
    void Invalidate();
    // One idle step: a pending redraw, else OnIdle; a running fade draws its next step instead.
    void Tick(int32_t page);
    // Draws the object at an opacity over the background (a fade step).
    void DrawFaded(float opacity);
    // Design mode: draws the object with a green one-pixel frame around its rectangle.
    void DrawSelectionFrame();
    // The position inside the object where a design-mode drag began (even pixels).
    void SetDragOffset(GUIPoint point);
    // Moves so that the drag offset lies under the point, clamped into the window; answers the
    // union of the old and the new rectangle.
    GUIRect MoveBy(GUIPoint point);
    // Keeps the right and bottom edges inside the window's stored size; the left and top edges
    // are not clamped.
    void ClampPosition();
    // The same clamp applied to a position with this object's size.
    GUIPoint ClampToWindow(GUIPoint position) const;
    // The window's stored size (the renderer's surface without a window, 960 x 650 without a
    // renderer).
    GUIPoint GetWindowSize() const;

    // Labels in font 0; a null text is empty. DrawLabel answers the label box below r.
    GUIRect DrawLabel(const GUIRect& r, int32_t dx, int32_t dy, const char* text, bool isActive);
    GUIRect DrawValueLabel(const GUIRect& r, const char* inactiveText, const char* activeText,
                           bool isActive);
    // Left-aligned text at (r.left + dx, r.top + dy) cut to r's width; answers the text box.
    GUIRect DrawText(const GUIRect& r, int32_t dx, int32_t dy, const char* text, uint32_t colour);

    // The MIDI-controller badge at a centre point (shown while the MIDI-assignment display mode
    // is on); answers the empty rectangle.
    GUIRect DrawMidiBadge(GUIPoint centre);
    // Typing into the badge in MIDI-assignment mode; true when handled. Only for descriptors
    // with the MIDI-controller flag.
    bool EditMidiBadge(int32_t key, int32_t character);

    // The value bridge as the controls reach it.
    float QueryEngine(uint32_t type, int32_t index);
    void SetParameter(uint32_t type, int32_t index, float value);

    // Copies every field of the base (tag, renderer and owner included) from the source.
    void CopyBase(const GUIObject& source) { *this = source; }

    // One object record of the layout file after its tag (GUIObject.cpp). Read: Init, the
    // position, size, page mask, dialog id, layer, extras and image ids of the record (ids that
    // name no user slot read as 0), then the parameter table's descriptor of the record's keys
    // (the defaults when the table has none). Write: the 46 words, with the record's binding
    // keys; false when the file takes fewer bytes.
    //
    // An object read from a file writes every word of its record that it still holds as it
    // held it once loaded exactly as the file had it (reserved words, positions above 65000,
    // a background's size and layer, image ids that name no slot); only what was changed
    // since is written from the object's fields.
    void Read(OSFile& file);
    bool Write(OSFile& file) const;
    // The loader's last word on a read object: what it holds now is "as loaded".
    void NoteLoaded();
    // The object's layout record from its fields.
    GUILayoutRecord MakeRecord() const;
    // Binds the object to the parameter table's entry of the keys; false (the descriptor left
    // as it is) when the table has none. The keys are kept for the layout record either way.
    bool SetBinding(int32_t group, int32_t index, int32_t subIndex);
    // The keys of the binding as the layout record holds them.
    void GetBinding(int32_t& group, int32_t& index, int32_t& subIndex) const;

    // ---- Fields ----
    CIParameter descriptor;
    // The binding the layout record holds: the keys the object was read or bound with. A
    // descriptor the table has no entry for is the default one; the record's keys are then what
    // a saved layout writes, so every object is written as it was read.
    int32_t recordGroup = 0;
    int32_t recordIndex = 0;
    int32_t recordSubIndex = 0;
    char tag[5] = {};
    int32_t layer = 2;
    uint32_t pageMask = 0xFFFFFFFFu;
    int32_t dialogId = 0;
    int32_t imageIds[kImageCount] = {};
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 20;
    int32_t height = 20;
    // Font number and text colour red, green, blue; -1: the control's default.
    int16_t extras[4] = {-1, -1, -1, -1};
    uint8_t shown = 1;
    uint8_t active = 0;
    uint8_t redrawPending = 0;
    CUnifiedDC* renderer = nullptr;
    GUIHead* owner = nullptr;
    GUIPoint dragOffset;
    int32_t animationCounter = 0;
    float animationValue = 0.0f;
    int32_t fadeCounter = -1;
    uint8_t buttonState = 0;
    int32_t stepValue = 0;
    uint8_t badgeReplace = 0;
    int32_t badgeCursor = 0;
    int32_t badgeController = -1;
    char badgeText[kBadgeTextSize] = {};

protected:
    // The record's words as read from the layout file, and as the object held them once loaded.
    static constexpr int32_t kRecordWords = 46;
    bool mReadFromFile = false;
    uint16_t mReadWords[kRecordWords] = {};
    uint16_t mLoadedWords[kRecordWords] = {};

    // Copies are for the factory's copy by tag (CopyGUIObject) and the classes' own copies.
    GUIObject(const GUIObject&) = default;
    GUIObject& operator=(const GUIObject&) = default;
};
