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

constexpr int32_t kPageSwitchIndex = 140;
constexpr int32_t kTabsPerPart = 3;
constexpr int32_t kLastDialogClosedByPages = 99;
constexpr int32_t kModulationDialog = 10;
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

GUIHead::GUIHead(CUnifiedDC* renderer, CEditorHost* host) : m_renderer(renderer), m_host(host)
{
    // Every new view manager starts with the MIDI-controller badges off.
    GlobalData().SetShowMidiController(false);
}

GUIHead::~GUIHead()
{
    DeleteObjects();
    m_dialogController.reset();
}

// ---- The object list ----

GUIObject* GUIHead::AddObject(std::unique_ptr<GUIObject> object)
{
    if (!object)
        return nullptr;
    object->renderer = m_renderer;
    object->owner = this;
    const auto at = std::upper_bound(m_objects.begin(), m_objects.end(), object, LayerBefore);
    return m_objects.insert(at, std::move(object))->get();
}

std::unique_ptr<GUIObject> GUIHead::RemoveObject(GUIObject* object)
{
    const auto at =
        std::find_if(m_objects.begin(), m_objects.end(),
                     [object](const std::unique_ptr<GUIObject>& o) { return o.get() == object; });
    if (at == m_objects.end())
        return nullptr;
    std::unique_ptr<GUIObject> taken = std::move(*at);
    m_objects.erase(at);
    ForgetObject(taken.get());
    return taken;
}

void GUIHead::DeleteObjects()
{
    for (const auto& object : m_objects)
        ForgetObject(object.get());
    m_objects.clear();
}

void GUIHead::SortObjects()
{
    std::stable_sort(m_objects.begin(), m_objects.end(), LayerBefore);
}

void GUIHead::ForgetObject(const GUIObject* object)
{
    for (GUIObject** held :
         {&m_capturedObject, &m_contextObject, &m_hoverObject, &m_tipObject, &m_clipboardObject})
        if (*held == object)
            *held = nullptr;
    if (m_dialogController && m_dialogController->owner == object)
        m_dialogController->owner = nullptr;
}

GUIObject* GUIHead::FindObjectByTag(const char tag[4]) const
{
    for (const auto& object : m_objects)
        if (object->HasTag(tag))
            return object.get();
    return nullptr;
}

GUIObject* GUIHead::ObjectAt(GUIPoint point) const
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
        GUIObject* object = it->get();
        // Glass panes lie over controls only to be arranged in layout editing.
        if (object->HasTag("GLSS") && m_layoutEditMode == 0)
            continue;
        if (object->HitTest(point))
            return object;
    }
    return m_objects.empty() ? nullptr : m_objects.front().get();
}

// ---- Drawing ----

void GUIHead::PaintWindow()
{
    if (m_renderer != nullptr)
        m_renderer->PaintAll(m_renderer->GetWindow());
}

void GUIHead::PaintWindowRect(const GUIRect& r)
{
    if (m_renderer != nullptr)
        m_renderer->PaintRect(m_renderer->GetWindow(), r, 0.0f);
}

void GUIHead::Redraw()
{
    for (const auto& object : m_objects) {
        if (!object->IsVisible())
            continue;
        object->Draw();
        if (m_designMode != 0 && m_renderer != nullptr) {
            m_renderer->SetColor(object->IsActive() ? GUIObject::kSelectionColour : kFrameColour);
            m_renderer->FrameRect(object->GetRect());
        }
    }
    PaintWindow();
}

void GUIHead::RedrawRect(const GUIRect& r)
{
    if (m_renderer != nullptr)
        m_renderer->SetClipRect(r);
    for (const auto& object : m_objects) {
        GUIRect common;
        if (object->layer != 0 && object->IsVisible() &&
            IntersectGUIRect(object->GetRect(), r, common))
            object->Draw();
    }
    if (m_renderer != nullptr)
        m_renderer->SetClipRect(kNoClip);
    PaintWindowRect(r);
}

// ---- Pages ----

void GUIHead::SetPage(int32_t page)
{
    m_page = page;
    Redraw();
}

bool GUIHead::SelectPage(const CIParameter& descriptor)
{
    if (descriptor.index != kPageSwitchIndex)
        return false;
    if (m_dialogId >= 1 && m_dialogId <= kLastDialogClosedByPages)
        CloseDialog();
    const int32_t part = m_page / kTabsPerPart;
    const int32_t tab = m_page % kTabsPerPart;
    const int32_t s = descriptor.subIndex;
    const int32_t page = s < 10 ? kTabsPerPart * s + tab : kTabsPerPart * part + s - 10;
    // A page without a bit in the page masks would show nothing at all.
    if (page < 0 || page >= kPageCount)
        return false;
    m_page = page;
    if (CPIBase* parameters = GetParameterInterface())
        parameters->RefreshPage();
    else
        SetPage(m_page);
    return false;
}

// ---- Dialogs ----

void GUIHead::OpenDialog(GUIPoint position, int32_t dialogId, int32_t variant)
{
    if (m_dialogId != 0) {
        m_dialogController.reset();
        m_dialogId = 0;
        Redraw();
    }
    GUIObject* frame = nullptr;
    for (const auto& object : m_objects)
        if (object->HasTag("DLOG") && object->dialogId == dialogId) {
            frame = object.get();
            break;
        }
    if (frame == nullptr) {
        Redraw();
        return;
    }
    m_dialogController = CreateDialogController(dialogId);
    m_dialogId = dialogId;
    if (m_dialogController) {
        m_dialogController->owner = m_contextObject;
        m_dialogController->Open();
        const GUIPoint placed = frame->ClampToWindow(GUIPoint{position.x + 4, position.y + 4});
        MoveDialogObjects(dialogId, GUIPoint{placed.x - frame->x, placed.y - frame->y});
        if (dialogId == kModulationDialog)
            frame->SetVariant(variant, placed);
        if (m_renderer != nullptr)
            m_renderer->SetDialogBackdrop(frame->GetBackdrop(), placed.x, placed.y);
    } else {
        frame->SetVariant(variant, GUIPoint{frame->x, frame->y});
        if (m_renderer != nullptr)
            m_renderer->SetDialogBackdrop(frame->GetBackdrop(), frame->x, frame->y);
    }
    Redraw();
}

void GUIHead::CloseDialog()
{
    if (m_dialogId == 0)
        return;
    m_dialogController.reset();
    m_dialogId = 0;
    Redraw();
}

void GUIHead::MoveDialogObjects(int32_t dialogId, GUIPoint delta)
{
    for (const auto& object : m_objects)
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
    m_dialogController.reset();
    if (m_dialogId == kAboutBoxDialog) {
        m_dialogId = 0;
        Redraw();
        if (view != nullptr)
            view->ForgetBackground();
        return;
    }
    if (view != nullptr)
        view->CaptureBackground();
    m_dialogId = kAboutBoxDialog;
    RedrawRect(box->GetRect());
}

void GUIHead::CloseAboutBoxOnClick()
{
    if (m_dialogId != kAboutBoxDialog)
        return;
    m_dialogId = 0;
    Redraw();
}

// ---- Idle and tool tips ----

void GUIHead::OnIdle()
{
    if (m_menu.IsOpen())
        return;
    if (m_tipShown != 0)
        UpdateToolTip();
    if (TakeRedrawRequest()) {
        Redraw();
        return;
    }
    if (m_designMode != 0)
        return;
    // An object's idle step may redraw others; the list itself does not change here.
    for (const auto& object : m_objects)
        if (object->IsVisible())
            object->Tick(m_page);
    UpdateToolTip();
}

void GUIHead::UpdateToolTip()
{
    if (m_tipShown != 0) {
        if (m_hoverObject != m_tipObject) {
            m_tipShown = 0;
            RequestRedraw();
        }
        return;
    }
    const int32_t moved =
        std::abs(m_mousePoint.x - m_previousPoint.x) + std::abs(m_mousePoint.y - m_previousPoint.y);
    if (m_hoverObject != nullptr && m_hoverObject != m_tipObject && moved == 0) {
        ShowToolTip();
        m_tipObject = m_hoverObject;
    }
    m_previousPoint = m_mousePoint;
}

void GUIHead::ShowToolTip()
{
    if (m_hoverObject == nullptr || m_renderer == nullptr)
        return;
    const char* text = m_hoverObject->GetHint(m_mousePoint);
    if (text == nullptr || std::strlen(text) < 2)
        return;
    m_tipShown = 1;
    CGLFont& font = m_renderer->GetFont();
    // Measured in the font it is drawn in.
    font.SelectFont(0);
    const int32_t w = font.GetTextWidth(text) / 4;
    const int32_t mx = m_mousePoint.x;
    const int32_t my = m_mousePoint.y;
    m_tipRect = GUIRect{mx + 12, my + 20, mx + w + 20, my + 36};
    const int32_t windowWidth = m_renderer->GetWindow() != nullptr
                                    ? m_renderer->GetWindow()->GetWidth()
                                    : m_renderer->GetWidth();
    if (windowWidth < m_tipRect.right)
        m_tipRect = GUIRect{windowWidth - w - 8, my + 20, windowWidth, my + 36};
    m_renderer->SetColor(kTipColour);
    m_renderer->FillRect(m_tipRect, 1.0f);
    m_renderer->SetColor(0);
    m_renderer->FrameRect(m_tipRect);
    m_renderer->DrawText(m_tipRect.left + 4, m_tipRect.top + 4, text, -1,
                         CUnifiedDC::kTextTransparent, 2);
    PaintWindow();
}

void GUIHead::DeactivateAll()
{
    for (const auto& object : m_objects) {
        if (!object->IsActive())
            continue;
        object->Deactivate();
        if (IsEditFieldTag(object.get()))
            object->Invalidate();
    }
    if (m_designMode != 0)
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
    return m_host != nullptr ? m_host->GetParameterInterface() : nullptr;
}

float GUIHead::QueryEngine(uint32_t type, int32_t index)
{
    return m_host != nullptr ? m_host->getValue(type, index) : 0.0f;
}

void GUIHead::SetParameter(uint32_t type, int32_t index, float value)
{
    if (m_host == nullptr)
        return;
    m_host->setValue(type, index, value);
    if (CPIBase* parameters = GetParameterInterface())
        parameters->CheckFilterView(type, index, value);
}

int32_t GUIHead::GetMidiController(const CIParameter& descriptor)
{
    return m_host != nullptr ? m_host->findController(descriptor.group, descriptor.index) : -1;
}

void GUIHead::AssignMidiController(const CIParameter& descriptor, int32_t controller)
{
    if (m_host != nullptr)
        m_host->assignController(descriptor.group, descriptor.index, controller);
}
