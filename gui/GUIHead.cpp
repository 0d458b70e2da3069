// The view manager: the object list, redraws, pages and the idle tick.
#include "gui/GUIHead.h"

#include <algorithm>

#include "common/sys/GlobalData.h"
#include "engine/PIBase.h"
#include "gui/BaseWnd.h"
#include "gui/EditorHost.h"
#include "gui/PoleZeroView.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr int32_t kLastDialogClosedByPages = 99;
constexpr int32_t kPageCount = 32; // bits of a page mask
constexpr GUIRect kNoClip{0, 0, 10000, 10000};

bool LayerBefore(const std::unique_ptr<GUIObject>& a, const std::unique_ptr<GUIObject>& b)
{
    return static_cast<uint32_t>(a->layer) < static_cast<uint32_t>(b->layer);
}

} // namespace

bool IsEditFieldTag(const GUIObject* object)
{
    return object != nullptr &&
           (object->HasTag("EDIT") || object->HasTag("EDTB") || object->HasTag("EDTS"));
}

GUIHead::GUIHead(CUnifiedDC* renderer, CEditorHost* host)
    : mRenderer(renderer), mHost(host), mValues(*this), mInput(*this), mDialogs(*this),
      mLayoutEditor(*this), mLayoutFile(*this), mToolTip(*this), mMessageBox(*this)
{
    // Every new view manager starts with the MIDI-controller badges off.
    GlobalData().SetShowMidiController(false);
}

GUIHead::~GUIHead()
{
    DeleteObjects();
    mDialogs.DeleteController();
}

// ---- The object list ----

GUIObject* GUIHead::AddObject(std::unique_ptr<GUIObject> object)
{
    if (!object)
        return nullptr;
    object->renderer = mRenderer;
    object->owner = this;
    const auto at = std::upper_bound(mObjects.begin(), mObjects.end(), object, LayerBefore);
    return mObjects.insert(at, std::move(object))->get();
}

std::unique_ptr<GUIObject> GUIHead::RemoveObject(GUIObject* object)
{
    const auto at =
        std::find_if(mObjects.begin(), mObjects.end(),
                     [object](const std::unique_ptr<GUIObject>& o) { return o.get() == object; });
    if (at == mObjects.end())
        return nullptr;
    std::unique_ptr<GUIObject> taken = std::move(*at);
    mObjects.erase(at);
    ForgetObject(taken.get());
    return taken;
}

void GUIHead::DeleteObjects()
{
    for (const auto& object : mObjects)
        ForgetObject(object.get());
    mObjects.clear();
}

void GUIHead::SortObjects()
{
    std::stable_sort(mObjects.begin(), mObjects.end(), LayerBefore);
}

void GUIHead::ForgetObject(const GUIObject* object)
{
    for (GUIObject** held : {&mCapturedObject, &mContextObject, &mHoverObject})
        if (*held == object)
            *held = nullptr;
    mToolTip.ForgetObject(object);
    mLayoutEditor.ForgetObject(object);
    mDialogs.ForgetObject(object);
}

GUIObject* GUIHead::FindObjectByTag(const char tag[4]) const
{
    for (const auto& object : mObjects)
        if (object->HasTag(tag))
            return object.get();
    return nullptr;
}

bool GUIHead::InOpenDialog(const GUIObject& object) const
{
    const int32_t dialogId = mDialogs.GetDialogId();
    return dialogId != 0 && object.dialogId == dialogId;
}

GUIObject* GUIHead::ObjectAt(GUIPoint point) const
{
    // The open dialog lies over the page whatever the layers, as it is drawn.
    for (const bool dialog : {true, false})
        for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it) {
            GUIObject* object = it->get();
            if (InOpenDialog(*object) != dialog)
                continue;
            // Glass panes lie over controls only to be arranged in layout editing.
            if (object->HasTag("GLSS") && mLayoutEditMode == 0)
                continue;
            if (object->HitTest(point))
                return object;
        }
    return mObjects.empty() ? nullptr : mObjects.front().get();
}

// ---- Drawing ----

void GUIHead::PaintWindow()
{
    if (mRenderer != nullptr)
        mRenderer->PaintAll(mRenderer->GetWindow());
}

void GUIHead::PaintWindowRect(const GUIRect& r)
{
    if (mRenderer != nullptr)
        mRenderer->PaintRect(mRenderer->GetWindow(), r, 0.0f);
}

void GUIHead::Redraw()
{
    if (mObjects.empty() && !GetLayoutProblem().empty())
        mLayoutFile.DrawLayoutProblem();
    // The page's objects in layer order, then the open dialog's: nothing of the page, whatever
    // its layer, paints over an open dialog.
    for (const bool dialog : {false, true})
        for (const auto& object : mObjects) {
            if (InOpenDialog(*object) != dialog || !object->IsVisible())
                continue;
            object->Draw();
            if (mDesignMode != 0 && mRenderer != nullptr) {
                mRenderer->SetColor(object->IsActive() ? GUIObject::kSelectionColour
                                                       : kFrameColour);
                mRenderer->FrameRect(object->GetRect());
            }
        }
    DrawWaitMessage();
    mMessageBox.Draw();
    PaintWindow();
}

void GUIHead::SetWaitMessage(const std::string& text)
{
    if (text == mWaitMessage)
        return;
    mWaitMessage = text;
    RequestRedraw();
}

void GUIHead::DrawWaitMessage()
{
    if (mWaitMessage.empty() || mRenderer == nullptr)
        return;
    // White on black in a white frame, over the middle of the window.
    const int32_t width = mRenderer->GetWidth();
    const int32_t height = mRenderer->GetHeight();
    const GUIRect box{width / 2 - 240, height / 2 - 20, width / 2 + 240, height / 2 + 20};
    mRenderer->SetColor(0x000000);
    mRenderer->FillRect(box, 1.0f);
    mRenderer->SetColor(0xFFFFFF);
    mRenderer->FrameRect(box);
    mRenderer->GetFont().SelectFont(0);
    mRenderer->DrawText(width / 2, height / 2 - 6, mWaitMessage.c_str(), -1,
                        CUnifiedDC::kTextTransparent | CUnifiedDC::kTextCentre, 2);
}

void GUIHead::RedrawRect(const GUIRect& r)
{
    if (mRenderer != nullptr)
        mRenderer->SetClipRect(r);
    for (const bool dialog : {false, true})
        for (const auto& object : mObjects) {
            GUIRect common;
            if (InOpenDialog(*object) == dialog && object->layer != 0 && object->IsVisible() &&
                IntersectGUIRect(object->GetRect(), r, common))
                object->Draw();
        }
    // An object that redraws itself meanwhile stays under the waiting message and the message
    // box.
    DrawWaitMessage();
    mMessageBox.Draw();
    if (mRenderer != nullptr)
        mRenderer->SetClipRect(kNoClip);
    PaintWindowRect(r);
}

// ---- Pages ----

void GUIHead::SetPage(int32_t page)
{
    mPage = page;
    Redraw();
}

bool GUIHead::SelectPage(const CIParameter& descriptor)
{
    if (descriptor.index != kPageSwitchIndex)
        return false;
    const int32_t dialogId = mDialogs.GetDialogId();
    if (dialogId >= 1 && dialogId <= kLastDialogClosedByPages)
        CloseDialog();
    const int32_t part = mPage / kTabsPerPart;
    const int32_t tab = mPage % kTabsPerPart;
    const int32_t s = descriptor.subIndex;
    const int32_t page = s < 10 ? kTabsPerPart * s + tab : kTabsPerPart * part + s - 10;
    // A page without a bit in the page masks would show nothing at all.
    if (page < 0 || page >= kPageCount)
        return false;
    mPage = page;
    if (CPIBase* parameters = GetParameterInterface())
        parameters->RefreshPage();
    else
        SetPage(mPage);
    return false;
}

// ---- Idle and tool tips ----

void GUIHead::OnIdle()
{
    if (mInput.IsMenuOpen())
        return;
    if (mToolTip.IsShown())
        mToolTip.Update();
    if (TakeRedrawRequest()) {
        Redraw();
        return;
    }
    if (mDesignMode != 0)
        return;
    // An object's idle step may redraw others; the list itself does not change here.
    for (const auto& object : mObjects)
        if (object->IsVisible())
            object->Tick(mPage);
    mToolTip.Update();
}

void GUIHead::DeactivateAll()
{
    for (const auto& object : mObjects) {
        if (!object->IsActive())
            continue;
        object->Deactivate();
        if (IsEditFieldTag(object.get()))
            object->Invalidate();
    }
    if (mDesignMode != 0)
        Redraw();
}

// ---- Resynthesis view ----

void GUIHead::ShowPoleZeroEditor()
{
    if (auto* view = dynamic_cast<CPoleZeroView*>(FindObjectByTag("RSYN")))
        view->ShowPoleZeroEditor();
}

// ---- The editor host ----

CPIBase* GUIHead::GetParameterInterface() const
{
    return mHost != nullptr ? mHost->GetParameterInterface() : nullptr;
}
