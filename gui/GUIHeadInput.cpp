// The view manager's input routing: mouse, keys and context menus to the pop-up menu and the
// objects, and what a menu choice does.
#include "gui/GUIHead.h"

#include "engine/PIBase.h"
#include "gui/EditorHost.h"
#include "gui/UnifiedDC.h"

namespace {

// The mouse flag bits come from GUIObject, so the router tests the same bits the objects receive.
constexpr uint32_t kLeftButton = GUIObject::kMouseLeft;
constexpr uint32_t kShift = GUIObject::kMouseShift;

// These key codes are compared only in CloseDialogOnKey.
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyF5 = 116;

// Menus the view manager handles itself.
constexpr int32_t kLayoutMenu = 1;
// OnMenuResult handles these menu ids itself; any other id goes to the host, then to the context
// object.
constexpr int32_t kObjectLayoutMenu = 2;
constexpr int32_t kColourSchemeMenu = 3;
constexpr int32_t kParameterMenu = 4;

// Items of the parameter menus.
constexpr int32_t kItemModulation = 52;
// These items act on the context object, so OnParameterMenu ignores them when there is none.
constexpr int32_t kItemLearn = 53;
constexpr int32_t kItemForget = 54;
constexpr int32_t kItemCopy = 55;

// The corner of the page background (and of a dialog frame) whose right click opens the
// colour schemes.
constexpr int32_t kSchemeCornerWidth = 80;
// The corner is measured in the point's own coordinates from the origin, not from the object's
// position.
constexpr int32_t kSchemeCornerHeight = 40;

// True for the page background and dialog frames, whose right click has its own menu rules.
bool IsBackgroundOrFrame(GUIObject* object)
{
    return object->HasTag("BKGD") || object->HasTag("DLOG");
}

} // namespace

void GUIHead::HideToolTip()
{
    // The redraw is requested only when a tip was actually shown, so each mouse move does not
    // queue a full redraw.
    if (mTipShown == 0)
        return;
    mTipShown = 0;
    RequestRedraw();
}

void GUIHead::OpenMenu(GUIPoint position, int32_t menuId, const GUIObject* control)
{
    CPIBase* parameters = GetParameterInterface();
    // Without a parameter interface there is no menu table, so no menu opens.
    if (parameters == nullptr)
        return;
    // Only a closed menu takes the table; an open one keeps its own.
    if (!mMenu.IsOpen())
        mMenu.SetMenuTable(&parameters->GetMenuResource());
    // The control's current choice shows: checked, and highlighted when the menu opens.
    int32_t current = CUIMenu::kNoValue;
    // A value is shown only when the control's descriptor uses this very menu and GetMenuValue
    // succeeds; otherwise kNoValue leaves nothing checked.
    if (control != nullptr && control->descriptor.menuId == menuId &&
        !GetMenuValue(control->descriptor, current))
        current = CUIMenu::kNoValue;
    mMenu.SetCurrentValue(current);
    mMenu.Open(mRenderer, position.x, position.y, menuId, GUIRect{}, 1);
}

// The list is scanned by pointer. Callers use this after an object's handler may have removed that
// object, so a dangling pointer is never captured.
bool GUIHead::Contains(const GUIObject* object) const
{
    for (const auto& held : mObjects)
        if (held.get() == object)
            return true;
    return false;
}

// ---- Mouse --------------------------------------------------------------------------------

void GUIHead::OnMouseDown(uint32_t flags, GUIPoint point)
{
    HideToolTip();
    // OnMouseLeave reads this flag so focus is kept while a button is held.
    mButtonDown = 1;
    // An open menu takes the press, and no object sees it.
    if (mMenu.IsOpen()) {
        mMenu.OnMouseDown(int32_t(flags), point.x, point.y);
        return;
    }
    GUIObject* object = ObjectAt(point);
    if (object == nullptr)
        return;
    // In design mode a press without Shift replaces the selection, while Shift adds to it.
    if (IsDesignMode()) {
        const bool shift = (flags & kShift) != 0;
        if (!shift)
            DeactivateAll();
        // A control is selected and dragged. A bare background press starts a rubber band at the
        // point. Shift on the background returns before any capture.
        if (!object->HasTag("BKGD")) {
            object->Activate();
            object->DrawSelectionFrame();
            StartDragSelection(point);
        } else if (!shift) {
            mRubberBand.active = 1;
            mRubberBand.start = point;
            mRubberBand.end = point;
        } else {
            return;
        }
    } else {
        // A menu id of 0 or less means the object handles the press itself.
        const int32_t menuId = object->GetLeftClickMenu(point);
        mOpenMenuId = menuId;
        if (menuId <= 0) {
            DeactivateAll();
            object->Activate();
            object->OnMouseDown(flags, point);
        } else {
            OpenMenu(object->GetLeftClickMenuAnchor(), menuId, object);
            // The object is remembered so OnMenuResult can send it the chosen command.
            mContextObject = object;
        }
    }
    // A control may have removed itself from the list (layout editing); capture only members.
    if (Contains(object))
        mCapturedObject = object;
}

void GUIHead::OnMouseUp(uint32_t flags, GUIPoint point)
{
    HideToolTip();
    mButtonDown = 0;
    if (mMenu.IsOpen()) {
        // Releasing over an open menu counts as a choice.
        OnMenuResult(mMenu.OnMouseUp(int32_t(flags), point.x, point.y));
    } else if (!IsDesignMode()) {
        if (mDropPending != 0) {
            if (GUIObject* target = ObjectAt(point))
                target->OnDrop(mDropData, point);
        } else if (GUIObject* captured = mCapturedObject) {
            captured->OnMouseUp(flags, point);
            // A text field keeps the keys until another press.
            if (mCapturedObject == captured && !IsEditFieldTag(captured))
                mCapturedObject = nullptr;
        }
    } else if (mRubberBand.active != 0) {
        mRubberBand.end = point;
        SelectInRubberBand();
        Redraw();
    }
    // The drop and rubber-band state clears on every release, whatever branch ran.
    mDropPending = 0;
    mDropData = nullptr;
    mRubberBand.active = 0;
}

void GUIHead::OnDoubleClick(uint32_t flags, GUIPoint point)
{
    HideToolTip();
    mButtonDown = 1;
    if (mMenu.IsOpen())
        return;
    GUIObject* object = ObjectAt(point);
    if (object == nullptr)
        return;
    // A text field becomes the only active object before its double-click handler runs.
    if (IsEditFieldTag(object)) {
        DeactivateAll();
        object->Activate();
    }
    object->OnDoubleClick(flags, point);
    if (Contains(object))
        mCapturedObject = object;
}

void GUIHead::OnMouseMove(uint32_t flags, GUIPoint point)
{
    HideToolTip();
    mMousePoint = point;
    // The hover object is cleared first and stays null on every early return below.
    mHoverObject = nullptr;
    if (mMenu.IsOpen()) {
        mMenu.OnMouseMove(int32_t(flags), point.x, point.y);
        return;
    }
    GUIObject* object = ObjectAt(point);
    if (IsDesignMode()) {
        if ((flags & kLeftButton) != 0)
            DragSelection(point);
        return;
    }
    // While a control is captured, only that control gets drags. Without a button the object under
    // the pointer gets a hover, but it is not recorded as the hover object.
    if (mCapturedObject != nullptr) {
        // The captured control follows the drag wherever the mouse goes.
        if ((flags & kLeftButton) != 0)
            mCapturedObject->OnDrag(flags, point);
        else if (object != nullptr)
            object->OnHover(point);
        return;
    }
    if (object == nullptr)
        return;
    // Focus follows the mouse among the controls above the backgrounds.
    if (!object->IsActive() && uint32_t(object->layer) > 1 && !object->HasTag("DLOG")) {
        DeactivateAll();
        if (!IsEditFieldTag(object)) {
            object->Activate();
            RequestRedraw();
        }
    }
    object->OnHover(point);
    mHoverObject = object;
}

void GUIHead::OnMouseLeave()
{
    HideToolTip();
    mHoverObject = nullptr;
    mTipObject = nullptr;
    // Focus is kept when the pointer leaves while a menu is open, in design mode, with a button
    // down, or while a text field wants keys.
    if (mMenu.IsOpen() || IsDesignMode() || mButtonDown != 0 || WantsKeyboard())
        return;
    // A redraw is requested only when something was active.
    bool anyActive = false;
    for (const auto& object : mObjects)
        anyActive = anyActive || object->IsActive();
    if (!anyActive)
        return;
    DeactivateAll();
    RequestRedraw();
}

bool GUIHead::WantsKeyboard() const
{
    // An open menu takes all keys. Otherwise only a captured text field that is still active does.
    if (mMenu.IsOpen())
        return true;
    return mCapturedObject != nullptr && IsEditFieldTag(mCapturedObject) &&
           mCapturedObject->IsActive();
}

// ---- Keys ---------------------------------------------------------------------------------

bool GUIHead::OnKeyDown(int32_t key, int32_t character, int32_t keyData)
{
    HideToolTip();
    if (mMenu.IsOpen()) {
        const int32_t chosen = mMenu.OnKey(key, character, keyData);
        OnMenuResult(chosen);
        // A negative result means the menu did not take the key.
        return chosen >= 0;
    }
    GUIObject* captured = mCapturedObject;
    if (captured == nullptr) {
        // A key the control under the pointer does not take still closes an open dialog, so
        // Escape works wherever the pointer rests.
        if (mHoverObject != nullptr && mHoverObject->OnKeyDown(key, character, keyData))
            return true;
        // With no capture the hovered control gets the key first, then a dialog may close.
        return CloseDialogOnKey(key);
    }
    if (captured->OnKeyDown(key, character, keyData)) {
        // A text field that finished editing lets the focus go.
        if (Contains(captured) && IsEditFieldTag(captured) && !captured->IsActive())
            DeactivateAll();
        return true;
    }
    return CloseDialogOnKey(key);
}

bool GUIHead::OnKeyUp(int32_t key, int32_t character, int32_t keyData, GUIPoint point)
{
    HideToolTip();
    if (mMenu.IsOpen()) {
        const int32_t chosen = mMenu.OnKey(key, character, keyData);
        OnMenuResult(chosen);
        return chosen >= 0;
    }
    GUIObject* captured = mCapturedObject;
    if (captured == nullptr)
        return mHoverObject != nullptr && mHoverObject->OnKeyUp(key, character, keyData, point);
    if (captured->OnKeyUp(key, character, keyData, point)) {
        if (Contains(captured) && IsEditFieldTag(captured) && !captured->IsActive())
            DeactivateAll();
        return true;
    }
    return CloseDialogOnKey(key);
}

bool GUIHead::CloseDialogOnKey(int32_t key)
{
    if (mDialogId == 0 || (key != kKeyReturn && key != kKeyEscape && key != kKeyF5))
        return false;
    CloseDialog();
    return true;
}

// ---- Context menus ------------------------------------------------------------------------

void GUIHead::OnContextMenu(GUIPoint point)
{
    HideToolTip();
    // The point is saved so the properties and modulation dialogs open where the menu was called.
    mContextPoint = point;
    GUIObject* object = ObjectAt(point);
    mContextObject = object;
    // ObjectAt gives null only for an empty list, which still offers the layout menu.
    if (object == nullptr) {
        OpenMenu(point, kLayoutMenu);
        return;
    }
    if (IsBackgroundOrFrame(object)) {
        // The scheme corner wins even in layout-edit mode.
        if (point.x < kSchemeCornerWidth && point.y < kSchemeCornerHeight) {
            OpenMenu(point, kColourSchemeMenu);
        } else if (IsLayoutEditMode()) {
            OpenMenu(point, kLayoutMenu);
        } else {
            const int32_t menuId = object->GetContextMenu(point);
            mOpenMenuId = menuId;
            if (menuId > 0)
                OpenMenu(object->GetContextMenuAnchor(), menuId);
        }
        return;
    }
    int32_t menuId = object->GetContextMenu(point);
    mOpenMenuId = menuId;
    // Layout-edit mode opens the object layout menu, although the object's own menu id is still
    // recorded.
    if (IsLayoutEditMode()) {
        OpenMenu(point, kObjectLayoutMenu);
        return;
    }
    if (menuId > 0) {
        OpenMenu(object->GetContextMenuAnchor(), menuId, object);
        return;
    }
    // The fallback is the object's parameter menu, opened at the pointer rather than at an anchor.
    menuId = object->GetParameterMenu(GetParameterInterface(), point);
    mOpenMenuId = menuId;
    if (menuId > 0)
        OpenMenu(point, menuId);
}

// ---- Menu choices -------------------------------------------------------------------------

void GUIHead::OnMenuResult(int32_t entry)
{
    // An entry of 0 or less means nothing was chosen.
    if (entry <= 0)
        return;
    const int32_t value = mMenu.GetItemValue(entry);
    // The id is read from the menu, not the one recorded when it opened.
    mOpenMenuId = mMenu.GetMenuId();
    switch (mOpenMenuId) {
    case kLayoutMenu: OnLayoutMenu(value); return;
    case kObjectLayoutMenu:
    // The object layout menu shares the parameter items.
    case kParameterMenu: OnParameterMenu(value); return;
    case kColourSchemeMenu:
        OnColorSchemeMenu(value);
        Redraw();
        return;
    default: break;
    }
    // The host gets the first chance. The context object is let go only when it handled the
    // command.
    if (mHost != nullptr && mHost->onFileMenu(mOpenMenuId, value))
        return;
    if (mContextObject != nullptr && mContextObject->OnMenuCommand(mOpenMenuId, value))
        mContextObject = nullptr;
}

void GUIHead::OnParameterMenu(int32_t value)
{
    switch (value) {
    // These three do not need a context object here; the modulation path checks for one itself.
    case kItemProperties: OpenDialog(mContextPoint, kPropertiesDialog, 0); return;
    case kItemDelete: DeleteContextObject(); return;
    case kItemModulation: OpenModulationDialog(); return;
    default: break;
    }
    if (mContextObject == nullptr)
        return;
    switch (value) {
    case kItemLearn:
        if (mHost != nullptr)
            mHost->learnController(mContextObject->GetGroup(), mContextObject->GetIndex());
        return;
    case kItemForget:
        if (mHost != nullptr)
            mHost->forgetController(mContextObject->GetGroup(), mContextObject->GetIndex());
        return;
    case kItemCopy:
        mClipboardFull = 1;
        // Only the pointer is kept, not a copy of the object.
        mClipboardObject = mContextObject;
        return;
    default: return;
    }
}

void GUIHead::OpenModulationDialog()
{
    if (mContextObject != nullptr && mContextObject->HasModulationDialog())
        OpenDialog(mContextPoint, kModulationDialog, 0);
}

void GUIHead::OnColorSchemeMenu(int32_t value)
{
    if (mRenderer == nullptr)
        return;
    // Items 0..16 of the two submenus: the normal schemes, then the inverted ones; items 0 to
    // 3 and 10 to 13 are listed in another order than the schemes are numbered.
    static constexpr int32_t kSchemeOfItem[17] = {0, 2,   3,   1,   4,   5,   6,   7,  8,
                                                  9, 100, 102, 103, 101, 104, 105, 106};
    // Item 3 picks scheme 1 and item 12 picks scheme 103. Values 20 to 29 give setting 0 to 9, and
    // any other value is ignored.
    if (value >= 0 && value <= 16)
        mRenderer->SetColorScheme(kSchemeOfItem[value]);
    else if (value >= 20 && value <= 29)
        mRenderer->SetColorSetting2(value - 20);
}
