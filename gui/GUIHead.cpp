// The view manager: the object list, redraws, pages, dialogs, the about box, idle and tool tips.
#include "gui/GUIHead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/sys/GlobalData.h"
#include "engine/PIBase.h"
#include "gui/AboutBoxView.h"
#include "gui/BaseWnd.h"
#include "gui/EditorHost.h"
#include "gui/GUIObjectFactory.h"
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

GUIHead::GUIHead(CUnifiedDC* renderer, CEditorHost* host) : mRenderer(renderer), mHost(host)
{
    // Every new view manager starts with the MIDI-controller badges off.
    GlobalData().SetShowMidiController(false);
}

GUIHead::~GUIHead()
{
    DeleteObjects();
    mDialogController.reset();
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
    for (GUIObject** held :
         {&mCapturedObject, &mContextObject, &mHoverObject, &mTipObject, &mClipboardObject})
        if (*held == object)
            *held = nullptr;
    if (mDialogController && mDialogController->owner == object)
        mDialogController->owner = nullptr;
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
    return mDialogId != 0 && object.dialogId == mDialogId;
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
    if (mObjects.empty() && !mLayoutProblem.empty() && mRenderer != nullptr)
        DrawLayoutProblem();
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
    // An object that redraws itself meanwhile stays under the waiting message.
    DrawWaitMessage();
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
    if (mDialogId >= 1 && mDialogId <= kLastDialogClosedByPages)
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

// ---- Dialogs ----

void GUIHead::OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant)
{
    PutDialogBack();
    if (mDialogId != 0) {
        mDialogController.reset();
        mDialogId = 0;
        Redraw();
    }
    GUIObject* frame = nullptr;
    for (const auto& object : mObjects)
        if (object->HasTag("DLOG") && object->dialogId == dialogId) {
            frame = object.get();
            break;
        }
    if (frame == nullptr) {
        Redraw();
        return;
    }
    mDialogController = CreateDialogController(dialogId);
    mDialogId = dialogId;
    if (mDialogController) {
        mDialogController->owner = mContextObject;
        mDialogController->Open();
        const GUIPoint placed = frame->ClampToWindow(GUIPoint{position.x + 4, position.y + 4});
        mDialogShift = GUIPoint{placed.x - frame->x, placed.y - frame->y};
        mShiftedDialog = dialogId;
        MoveDialogObjects(dialogId, mDialogShift);
        if (dialogId == kModulationDialog)
            frame->SetVariant(variant, placed);
        if (mRenderer != nullptr)
            mRenderer->SetDialogBackdrop(frame->GetBackdrop(), placed.x, placed.y);
    } else {
        frame->SetVariant(variant, GUIPoint{frame->x, frame->y});
        if (mRenderer != nullptr)
            mRenderer->SetDialogBackdrop(frame->GetBackdrop(), frame->x, frame->y);
    }
    Redraw();
}

void GUIHead::CloseDialog()
{
    if (mDialogId == 0)
        return;
    PutDialogBack();
    mDialogController.reset();
    mDialogId = 0;
    Redraw();
}

void GUIHead::PutDialogBack()
{
    // The dialog's objects go back to where the layout places them; the next open places them
    // from there again, and a saved layout holds them where they were read.
    if (mShiftedDialog != 0)
        MoveDialogObjects(mShiftedDialog, GUIPoint{-mDialogShift.x, -mDialogShift.y});
    mShiftedDialog = 0;
    mDialogShift = GUIPoint{0, 0};
}

void GUIHead::MoveDialogObjects(int32_t dialogId, GUIPoint delta)
{
    for (const auto& object : mObjects)
        if (object->dialogId == dialogId) {
            object->x += delta.x;
            object->y += delta.y;
        }
}

GUIObject* GUIHead::FindAboutBox() const
{
    return FindObjectByTag("ABOX");
}

void GUIHead::ToggleAboutBox()
{
    GUIObject* box = FindAboutBox();
    if (box == nullptr)
        return;
    auto* view = dynamic_cast<CAboutBoxView*>(box);
    // The controller of a dialog the box covers is deleted, not only let go of: nothing else
    // owns it.
    PutDialogBack();
    mDialogController.reset();
    if (mDialogId == kAboutBoxDialog) {
        mDialogId = 0;
        Redraw();
        if (view != nullptr)
            view->ForgetBackground();
        return;
    }
    if (view != nullptr)
        view->CaptureBackground();
    mDialogId = kAboutBoxDialog;
    RedrawRect(box->GetRect());
}

void GUIHead::CloseAboutBoxOnClick()
{
    if (mDialogId != kAboutBoxDialog)
        return;
    mDialogId = 0;
    Redraw();
}

// ---- Idle and tool tips ----

void GUIHead::OnIdle()
{
    if (mMenu.IsOpen())
        return;
    if (mTipShown != 0)
        UpdateToolTip();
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
    UpdateToolTip();
}

void GUIHead::UpdateToolTip()
{
    if (mTipShown != 0) {
        if (mHoverObject != mTipObject) {
            mTipShown = 0;
            RequestRedraw();
        }
        return;
    }
    const int32_t moved =
        std::abs(mMousePoint.x - mPreviousPoint.x) + std::abs(mMousePoint.y - mPreviousPoint.y);
    if (mHoverObject != nullptr && mHoverObject != mTipObject && moved == 0) {
        ShowToolTip();
        mTipObject = mHoverObject;
    }
    mPreviousPoint = mMousePoint;
}

void GUIHead::ShowToolTip()
{
    if (mHoverObject == nullptr || mRenderer == nullptr)
        return;
    const char* text = mHoverObject->GetHint(mMousePoint);
    if (text == nullptr || std::strlen(text) < 2)
        return;
    mTipShown = 1;
    CGLFont& font = mRenderer->GetFont();
    // Measured in the font it is drawn in.
    font.SelectFont(0);
    const int32_t w = font.GetTextWidth(text) / 4;
    const int32_t mx = mMousePoint.x;
    const int32_t my = mMousePoint.y;
    mTipRect = GUIRect{mx + 12, my + 20, mx + w + 20, my + 36};
    const int32_t windowWidth = mRenderer->GetWindow() != nullptr
                                    ? mRenderer->GetWindow()->GetWidth()
                                    : mRenderer->GetWidth();
    if (windowWidth < mTipRect.right)
        mTipRect = GUIRect{windowWidth - w - 8, my + 20, windowWidth, my + 36};
    mRenderer->SetColor(kTipColour);
    mRenderer->FillRect(mTipRect, 1.0f);
    mRenderer->SetColor(0);
    mRenderer->FrameRect(mTipRect);
    mRenderer->DrawText(mTipRect.left + 4, mTipRect.top + 4, text, -1, CUnifiedDC::kTextTransparent,
                        2);
    PaintWindow();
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

float GUIHead::QueryEngine(uint32_t type, int32_t index)
{
    return mHost != nullptr ? mHost->getValue(type, index) : 0.0f;
}

void GUIHead::SetParameter(uint32_t type, int32_t index, float value)
{
    if (mHost == nullptr)
        return;
    mHost->setValue(type, index, value);
    if (CPIBase* parameters = GetParameterInterface())
        parameters->CheckFilterView(type, index, value);
}

int32_t GUIHead::GetMidiController(const CIParameter& descriptor)
{
    return mHost != nullptr ? mHost->findController(descriptor.group, descriptor.index) : -1;
}

void GUIHead::AssignMidiController(const CIParameter& descriptor, int32_t controller)
{
    if (mHost != nullptr)
        mHost->assignController(descriptor.group, descriptor.index, controller);
}
