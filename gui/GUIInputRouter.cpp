// The view manager's input routing: mouse, keys and context menus to the pop-up menu and the
// objects, and what a menu choice does.
#include "gui/GUIInputRouter.h"

#include "engine/PIBase.h"
#include "gui/EditorHost.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"
#include "gui/VirtualKeys.h"

namespace {

// OnMouseMove tests the left-button bit to tell a drag from a hover; OnMouseDown tests the shift
// bit to add to the design-mode selection instead of replacing it.
constexpr uint32_t kLeftButton = GUIObject::kMouseLeft;
constexpr uint32_t kShift = GUIObject::kMouseShift;

// Menus the view manager handles itself.
constexpr int32_t kLayoutMenu = 1;
// OnMenuResult dispatches on these ids. The object layout menu shares OnParameterMenu with the
// parameter menu, so Properties and Delete behave the same from either.
constexpr int32_t kObjectLayoutMenu = 2;
constexpr int32_t kColourSchemeMenu = 3;
constexpr int32_t kParameterMenu = 4;

// Items of the parameter menus.
constexpr int32_t kItemModulation = 52;
// Learn and Forget need both a context object and the editor host; Copy needs only the context
// object.
constexpr int32_t kItemLearn = 53;
constexpr int32_t kItemForget = 54;
constexpr int32_t kItemCopy = 55;

// The corner of the page background (and of a dialog frame) whose right click opens the
// colour schemes.
constexpr int32_t kSchemeCornerWidth = 80;
// OnContextMenu compares the window position of the click, not a position relative to the object.
// A right click at (79, 39) on a background or frame opens the schemes; one at (80, 39) does not.
constexpr int32_t kSchemeCornerHeight = 40;

// Callers must pass a non-null object; OnContextMenu checks for null before calling.
bool IsBackgroundOrFrame(GUIObject* object)
{
    return object->HasTag("BKGD") || object->HasTag("DLOG");
}

} // namespace

// Nothing opens without a parameter interface. The menu table is set only while no menu is open,
// so an open menu keeps the table it was opened with.
void GUIInputRouter::OpenMenu(GUIPoint position, int32_t menuId, const GUIObject* control)
{
    CPIBase* parameters = mHead.GetParameterInterface();
    if (parameters == nullptr)
        return;
    if (!mMenu.IsOpen())
        mMenu.SetMenuTable(&parameters->GetMenuResource());
    // The control's current choice shows: checked, and highlighted when the menu opens.
    int32_t current = CUIMenu::kNoValue;
    // The control's value is used only when the menu being opened is the control's own menu. If
    // GetMenuValue fails, current is reset to kNoValue so no item shows as checked.
    if (control != nullptr && control->descriptor.menuId == menuId &&
        !mHead.GetMenuValue(control->descriptor, current))
        current = CUIMenu::kNoValue;
    mMenu.SetCurrentValue(current);
    mMenu.Open(mHead.GetRenderer(), position.x, position.y, menuId, GUIRect{}, 1);
}

// Returns false when no message box was closed. When one was, it records whether a button is down,
// so OnMouseUp swallows the release that belongs to the closing press.
bool GUIInputRouter::CloseMessageBox()
{
    if (!mHead.GetMessageBox().Close())
        return false;
    mPressClosedMessage = mButtonDown;
    return true;
}

// Compares pointers across the view manager's list. Callers use it after object code has run,
// because that code may have removed the object.
bool GUIInputRouter::Contains(const GUIObject* object) const
{
    for (const auto& held : mHead.GetObjects())
        if (held.get() == object)
            return true;
    return false;
}

// ---- Mouse --------------------------------------------------------------------------------

void GUIInputRouter::OnMouseDown(uint32_t flags, GUIPoint point)
{
    mHead.GetToolTip().Hide();
    mButtonDown = 1;
    // While a menu is open it takes every press, and nothing is captured.
    if (mMenu.IsOpen()) {
        mMenu.OnMouseDown(int32_t(flags), point.x, point.y);
        return;
    }
    if (CloseMessageBox())
        return;
    GUIObject* object = mHead.ObjectAt(point);
    if (object == nullptr)
        return;
    // In design mode a press on a control selects it and starts a drag of all active objects. A
    // press on the background starts a rubber band, unless shift is held; in that case nothing
    // happens and nothing is captured.
    if (mHead.IsDesignMode()) {
        const bool shift = (flags & kShift) != 0;
        if (!shift)
            mHead.DeactivateAll();
        if (!object->HasTag("BKGD")) {
            object->Activate();
            object->DrawSelectionFrame();
            mHead.GetLayoutEditor().StartDragSelection(point);
        } else if (!shift) {
            mHead.GetLayoutEditor().StartRubberBand(point);
        } else {
            return;
        }
    } else {
        // A menu id of zero or below means the control handles the press itself and becomes the
        // only active object. Otherwise the control's menu opens at its anchor, and the object is
        // kept as the context object that receives the chosen command.
        const int32_t menuId = object->GetLeftClickMenu(point);
        mHead.SetOpenMenuId(menuId);
        if (menuId <= 0) {
            mHead.DeactivateAll();
            object->Activate();
            object->OnMouseDown(flags, point);
        } else {
            OpenMenu(object->GetLeftClickMenuAnchor(), menuId, object);
            mHead.SetContextObject(object);
        }
    }
    // A control may have removed itself from the list (layout editing); capture only members.
    if (Contains(object))
        mHead.SetCapturedObject(object);
}

void GUIInputRouter::OnMouseUp(uint32_t flags, GUIPoint point)
{
    mHead.GetToolTip().Hide();
    mButtonDown = 0;
    // Reached only after CloseMessageBox ran while the button was down. The cleanup below is
    // skipped for this release.
    if (mPressClosedMessage != 0) {
        // The release of the press that closed the message box.
        mPressClosedMessage = 0;
        return;
    }
    if (mMenu.IsOpen()) {
        OnMenuResult(mMenu.OnMouseUp(int32_t(flags), point.x, point.y));
    } else if (!mHead.IsDesignMode()) {
        // A drop goes to the object under the release point, not to the captured one.
        if (mDropPending != 0) {
            if (GUIObject* target = mHead.ObjectAt(point))
                target->OnDrop(mDropData, point);
        } else if (GUIObject* captured = mHead.GetCapturedObject()) {
            captured->OnMouseUp(flags, point);
            // A text field keeps the keys until another press.
            if (mHead.GetCapturedObject() == captured && !IsEditFieldTag(captured))
                mHead.SetCapturedObject(nullptr);
        }
    } else if (mHead.GetLayoutEditor().FinishRubberBand(point)) {
        // In design mode the rubber band is finished here; the CancelRubberBand call below then
        // clears it on every path.
        mHead.Redraw();
    }
    // Runs for every release except a swallowed one, so drop data never survives into the next
    // press.
    mDropPending = 0;
    mDropData = nullptr;
    mHead.GetLayoutEditor().CancelRubberBand();
}

void GUIInputRouter::OnDoubleClick(uint32_t flags, GUIPoint point)
{
    mHead.GetToolTip().Hide();
    // Set so that a double click which closes the message box also swallows its release.
    mButtonDown = 1;
    if (mMenu.IsOpen() || CloseMessageBox())
        return;
    GUIObject* object = mHead.ObjectAt(point);
    if (object == nullptr)
        return;
    // An edit field becomes the only active object before it sees the double click, and it gets
    // the keys afterwards through capture.
    if (IsEditFieldTag(object)) {
        mHead.DeactivateAll();
        object->Activate();
    }
    object->OnDoubleClick(flags, point);
    if (Contains(object))
        mHead.SetCapturedObject(object);
}

void GUIInputRouter::OnMouseMove(uint32_t flags, GUIPoint point)
{
    mHead.GetToolTip().Hide();
    mHead.SetMousePoint(point);
    // The hover object is cleared on every move and set again only at the end. While a control is
    // captured, or over empty space, no hover object remains.
    mHead.SetHoverObject(nullptr);
    if (mMenu.IsOpen()) {
        mMenu.OnMouseMove(int32_t(flags), point.x, point.y);
        return;
    }
    GUIObject* object = mHead.ObjectAt(point);
    // In design mode, moving without the left button does nothing. Moving with it drags the
    // selection and never reaches the objects.
    if (mHead.IsDesignMode()) {
        if ((flags & kLeftButton) != 0)
            mHead.GetLayoutEditor().DragSelection(point);
        return;
    }
    if (GUIObject* captured = mHead.GetCapturedObject()) {
        // The captured control follows the drag wherever the mouse goes.
        if ((flags & kLeftButton) != 0)
            captured->OnDrag(flags, point);
        else if (object != nullptr)
            object->OnHover(point);
        return;
    }
    if (object == nullptr)
        return;
    // Focus follows the mouse among the controls above the backgrounds.
    if (!object->IsActive() && uint32_t(object->layer) > 1 && !object->HasTag("DLOG")) {
        // An edit field under the pointer takes focus away from the others but is not activated;
        // only a click or double click activates it.
        mHead.DeactivateAll();
        if (!IsEditFieldTag(object)) {
            object->Activate();
            mHead.RequestRedraw();
        }
    }
    object->OnHover(point);
    mHead.SetHoverObject(object);
}

void GUIInputRouter::OnMouseLeave()
{
    mHead.GetToolTip().Hide();
    mHead.SetHoverObject(nullptr);
    mHead.GetToolTip().Forget();
    // Activation is kept while a menu is open, in design mode, while a button is down, or while an
    // edit field wants the keys. Otherwise leaving the window drops it, with a redraw only if
    // something was active.
    if (mMenu.IsOpen() || mHead.IsDesignMode() || mButtonDown != 0 || WantsKeyboard())
        return;
    bool anyActive = false;
    for (const auto& object : mHead.GetObjects())
        anyActive = anyActive || object->IsActive();
    if (!anyActive)
        return;
    mHead.DeactivateAll();
    mHead.RequestRedraw();
}

bool GUIInputRouter::WantsKeyboard() const
{
    if (mMenu.IsOpen())
        return true;
    GUIObject* captured = mHead.GetCapturedObject();
    // Only a captured edit field that is still active wants the keys, besides an open menu.
    return captured != nullptr && IsEditFieldTag(captured) && captured->IsActive();
}

// ---- Keys ---------------------------------------------------------------------------------

bool GUIInputRouter::OnKeyDown(int32_t key, int32_t character, int32_t keyData)
{
    // A null release point marks a key going down for RouteKey.
    return RouteKey(key, character, keyData, nullptr);
}

bool GUIInputRouter::OnKeyUp(int32_t key, int32_t character, int32_t keyData, GUIPoint point)
{
    return RouteKey(key, character, keyData, &point);
}

bool GUIInputRouter::RouteKey(int32_t key, int32_t character, int32_t keyData,
                              const GUIPoint* releasedAt)
{
    mHead.GetToolTip().Hide();
    if (mMenu.IsOpen()) {
        const int32_t chosen = mMenu.OnKey(key, character, keyData);
        OnMenuResult(chosen);
        // A chosen entry of zero or above counts as handled, although OnMenuResult acts only on
        // entries above zero.
        return chosen >= 0;
    }
    // Any key going down closes the message box; Escape and Return do only that, every other key
    // goes on to do what it does.
    if (releasedAt == nullptr && mHead.GetMessageBox().Close() &&
        (key == kVKEscape || key == kVKReturn))
        return true;
    const auto deliver = [&](GUIObject* object) {
        return releasedAt != nullptr ? object->OnKeyUp(key, character, keyData, *releasedAt)
                                     : object->OnKeyDown(key, character, keyData);
    };
    GUIObject* captured = mHead.GetCapturedObject();
    if (captured == nullptr) {
        // A key going down that the control under the pointer does not take still closes an
        // open dialog, so Escape works wherever the pointer rests.
        GUIObject* hover = mHead.GetHoverObject();
        if (hover != nullptr && deliver(hover))
            return true;
        // With nothing captured, a key release never closes a dialog.
        return releasedAt == nullptr && mHead.GetDialogs().CloseDialogOnKey(key);
    }
    if (deliver(captured)) {
        // A text field that finished editing lets the focus go.
        if (Contains(captured) && IsEditFieldTag(captured) && !captured->IsActive())
            mHead.DeactivateAll();
        return true;
    }
    // Unlike the uncaptured branch above, this runs on a key release as well.
    return mHead.GetDialogs().CloseDialogOnKey(key);
}

// ---- Context menus ------------------------------------------------------------------------

void GUIInputRouter::OnContextMenu(GUIPoint point)
{
    mHead.GetToolTip().Hide();
    if (CloseMessageBox())
        return;
    // The context point and object are stored before any menu opens, so Properties, paste and
    // created objects use the place of this right click.
    mHead.SetContextPoint(point);
    GUIObject* object = mHead.ObjectAt(point);
    mHead.SetContextObject(object);
    if (object == nullptr) {
        OpenMenu(point, kLayoutMenu);
        return;
    }
    if (IsBackgroundOrFrame(object)) {
        if (point.x < kSchemeCornerWidth && point.y < kSchemeCornerHeight) {
            OpenMenu(point, kColourSchemeMenu);
        } else if (mHead.IsLayoutEditMode()) {
            OpenMenu(point, kLayoutMenu);
        } else {
            // A background or frame opens its own menu without passing itself as the control, so
            // no current value is checked.
            const int32_t menuId = object->GetContextMenu(point);
            mHead.SetOpenMenuId(menuId);
            if (menuId > 0)
                OpenMenu(object->GetContextMenuAnchor(), menuId);
        }
        return;
    }
    // The id is recorded even in layout-edit mode, where the object layout menu opens instead.
    int32_t menuId = object->GetContextMenu(point);
    mHead.SetOpenMenuId(menuId);
    if (mHead.IsLayoutEditMode()) {
        OpenMenu(point, kObjectLayoutMenu);
        return;
    }
    if (menuId > 0) {
        OpenMenu(object->GetContextMenuAnchor(), menuId, object);
        return;
    }
    // Fallback when the control has no context menu of its own: its parameter menu, opened at the
    // click point.
    menuId = object->GetParameterMenu(mHead.GetParameterInterface(), point);
    mHead.SetOpenMenuId(menuId);
    if (menuId > 0)
        OpenMenu(point, menuId);
}

// ---- Menu choices -------------------------------------------------------------------------

void GUIInputRouter::OnMenuResult(int32_t entry)
{
    if (entry <= 0)
        return;
    // The switches below act on the item's value, not on its entry position in the menu.
    const int32_t value = mMenu.GetItemValue(entry);
    const int32_t menuId = mMenu.GetMenuId();
    mHead.SetOpenMenuId(menuId);
    switch (menuId) {
    case kLayoutMenu: mHead.GetLayoutEditor().OnLayoutMenu(value); return;
    case kObjectLayoutMenu:
    case kParameterMenu: OnParameterMenu(value); return;
    case kColourSchemeMenu:
        OnColorSchemeMenu(value);
        mHead.Redraw();
        return;
    default: break;
    }
    // Other menus go first to the editor host's file menu, then to the context object. The context
    // object is cleared only when it handled the command.
    CEditorHost* host = mHead.GetEditorHost();
    if (host != nullptr && host->onFileMenu(menuId, value))
        return;
    GUIObject* context = mHead.GetContextObject();
    if (context != nullptr && context->OnMenuCommand(menuId, value))
        mHead.SetContextObject(nullptr);
}

void GUIInputRouter::OnParameterMenu(int32_t value)
{
    // These three items are handled without checking for a context object; DeleteContextObject and
    // OpenModulationDialog check it themselves.
    switch (value) {
    case GUIHead::kItemProperties:
        mHead.OpenDialog(mHead.GetContextPoint(), GUIHead::kPropertiesDialog, 0);
        return;
    case GUIHead::kItemDelete: mHead.GetLayoutEditor().DeleteContextObject(); return;
    case kItemModulation: OpenModulationDialog(); return;
    default: break;
    }
    GUIObject* context = mHead.GetContextObject();
    if (context == nullptr)
        return;
    CEditorHost* host = mHead.GetEditorHost();
    switch (value) {
    case kItemLearn:
        if (host != nullptr)
            host->learnController(context->GetGroup(), context->GetIndex());
        return;
    case kItemForget:
        if (host != nullptr)
            host->forgetController(context->GetGroup(), context->GetIndex());
        return;
    case kItemCopy: mHead.GetLayoutEditor().CopyObject(context); return;
    default: return;
    }
}

void GUIInputRouter::OpenModulationDialog()
{
    GUIObject* context = mHead.GetContextObject();
    // A context object without a modulation dialog makes the item do nothing.
    if (context != nullptr && context->HasModulationDialog())
        mHead.OpenDialog(mHead.GetContextPoint(), GUIHead::kModulationDialog, 0);
}

void GUIInputRouter::OnColorSchemeMenu(int32_t value)
{
    CUnifiedDC* renderer = mHead.GetRenderer();
    if (renderer == nullptr)
        return;
    // Items 0..16 of the two submenus: the normal schemes, then the inverted ones; items 0 to
    // 3 and 10 to 13 are listed in another order than the schemes are numbered.
    static constexpr int32_t kSchemeOfItem[17] = {0, 2,   3,   1,   4,   5,   6,   7,  8,
                                                  9, 100, 102, 103, 101, 104, 105, 106};
    // For example, item 1 selects scheme 2, item 3 selects scheme 1, and item 13 selects scheme
    // 101. Values 20 to 29 pass 0 to 9 to SetColorSetting2, and 17 to 19 do nothing.
    if (value >= 0 && value <= 16)
        renderer->SetColorScheme(kSchemeOfItem[value]);
    else if (value >= 20 && value <= 29)
        renderer->SetColorSetting2(value - 20);
}
