// The resynthesis view: state, copying, the draw order, mouse zones, zooming and panning, and
// menus.
#include "editor/UIResynth.h"

#include <algorithm>
#include <cmath>

#include "analysis/SMSAnalyzer.h"
#include "common/sys/DlgFile.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "gui/EditorHost.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

// Presses with a view-relative y below 20 are header presses; the value matches kDisplayTop, so
// the header ends where the display begins.
constexpr int32_t kHeaderRows = 20;

// Sample key zones of the header (view-relative, edges included).
struct Zone
{
    int32_t left, top, right, bottom;
    // Edges count as inside: kFitZone holds both (282, 2) and (429, 18), and a point at x 430 is
    // outside.
    bool Contains(int32_t x, int32_t y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};
// A press here refits the time axis to the whole data set; it changes only the seconds per pixel,
// not the start time.
constexpr Zone kFitZone{282, 2, 429, 18};
// A press in the semitone or fine zone starts a vertical drag of sample tune 1 or 2; the two zones
// do not overlap.
constexpr Zone kSemitoneZone{536, 8, 564, 18};
constexpr Zone kFineZone{591, 8, 609, 18};
// The menu zones also anchor their menus: GetLeftClickMenuAnchor opens each one at its zone's left
// edge.
constexpr Zone kSoundTypeZone{160, 7, 219, 14};
constexpr Zone kWindowSizeZone{280, 7, 339, 14};
constexpr Zone kMorphSourceZone{504, 5, 563, 16};

} // namespace

// The collaborators are bound to this view before Init runs, because Init resets them through
// mAnalysis and mPoleZero.
CUIResynth::CUIResynth() : GUIObject("RSYN"), mDisplay(*this), mAnalysis(*this), mPoleZero(*this)
{
    Init();
}

CUIResynth::~CUIResynth() = default;

// The collaborators are built bound to the new view rather than to the other one; the assignment
// then copies only settings, so no owned object is shared.
CUIResynth::CUIResynth(const CUIResynth& other)
    : GUIObject(other), mDisplay(*this), mAnalysis(*this), mPoleZero(*this)
{
    *this = other;
}

CUIResynth& CUIResynth::operator=(const CUIResynth& other)
{
    if (this == &other)
        return *this;
    GUIObject::operator=(other);
    mAnalysis.CopySettings(other.mAnalysis);
    // The cache is dropped rather than copied, and the next whole paint rebuilds it on this view's
    // own surface.
    mDisplay.DropCache();
    mPalette = other.mPalette;
    mViewMode = other.mViewMode;
    mResetRequested = other.mResetRequested;
    mAxes = other.mAxes;
    std::copy(std::begin(other.mVoices), std::end(other.mVoices), std::begin(mVoices));
    // With no menu recorded, OnMenuCommand on the copy does nothing until a menu is offered again.
    mMenuId = 0;
    mMenuPoint = other.mMenuPoint;
    // Drags and the pressed state are left behind, so a copy made mid-drag starts idle.
    mDrags = Drags{};
    mMouseDown = false;
    mPoleZero.CopySettings(other.mPoleZero);
    return *this;
}

void CUIResynth::Init()
{
    GUIObject::Init();
    // The cache surface is made at the first whole paint: a view read from a layout and never
    // shown (a layout check, a page not opened) costs no surface.
    mDisplay.DropCache();
    mViewMode = kViewModeDefault;
    mAnalysis.Stop();
    mResetRequested = true;
    // The display spans 4 seconds (about 0.0063 s per pixel) and 0..22 kHz (22000 / 258, about
    // 85.3 Hz per pixel), both starting at zero.
    mAxes = Axes{4.0 / kDisplayWidth, 0.0, kTopFrequency / kDisplayHeight, 0.0};
    // -1 marks a voice slot with no frame.
    std::fill(std::begin(mVoices), std::end(mVoices), -1);
    mMenuId = 0;
    mMenuPoint = GUIPoint{};
    mDrags = Drags{};
    mMouseDown = false;
    mPoleZero.Reset();
    Setup();
}

void CUIResynth::Setup() { }

GUIRect CUIResynth::DisplayRect() const
{
    return GUIRect{x + kDisplayLeft, y + kDisplayTop, x + kDisplayRight, y + kDisplayBottom};
}

int32_t CUIResynth::GetVoicePosition(int32_t voice) const
{
    // Voices outside 0..63 answer -1 rather than reading past the array.
    return voice >= 0 && voice < kVoiceSlots ? mVoices[voice] : -1;
}

uint32_t CUIResynth::MapColor(float value) const
{
    // NaN and infinities map to the colour for 0.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    // The clamped value indexes the palette's 8192 steps; 0.5 gives 4095.5, which truncates to
    // 4095.
    return mPalette.GetColor(mPalette.GetGamma(static_cast<int32_t>(v * 8191.0f)));
}

// ---- The data set and the axes ----

CPIBase* CUIResynth::Parameters() const
{
    // Without an owner there is no parameter interface, and CurrentPart falls back to part 0.
    return owner != nullptr ? owner->GetParameterInterface() : nullptr;
}

int32_t CUIResynth::CurrentPart() const
{
    return owner != nullptr ? owner->GetCurrentPart() : 0;
}

CResynator* CUIResynth::DataSet() const
{
    CPIBase* parameters = Parameters();
    return parameters != nullptr ? parameters->GetResynator(CurrentPart()) : nullptr;
}

CResynator* CUIResynth::PresentDataSet() const
{
    CResynator* r = DataSet();
    return r != nullptr && r->HasData() ? r : nullptr;
}

// Answers whether any voice's frame changed since the last call.
bool CUIResynth::UpdateVoicePositions()
{
    CPIBase* parameters = Parameters();
    if (parameters == nullptr)
        return false;
    bool changed = false;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        int32_t frame = -1;
        // The first voice whose frame cannot be read ends the loop; later slots keep their old
        // frames.
        if (!parameters->GetVoiceFrame(CurrentPart(), v, 0, frame))
            break;
        changed = changed || mVoices[v] != frame;
        mVoices[v] = frame;
    }
    return changed;
}

// ---- Drawing ----

GUIRect CUIResynth::Draw()
{
    // The pending flag is cleared first, so an invisible view or one without a renderer also
    // counts as drawn.
    redrawPending = 0;
    if (!IsVisible() || renderer == nullptr)
        return GUIRect{};
    const GUIRect r = GetRect();
    // A data set that reports a change resets the axes before anything is painted.
    if (CResynator* dataSet = DataSet(); dataSet != nullptr && dataSet->TakeChanged())
        mDisplay.ResetAxes();
    // Handles the reset that Init requests, at the first paint after it.
    if (mResetRequested) {
        mDisplay.ResetAxes();
        mResetRequested = false;
    }
    UpdateVoicePositions();
    renderer->RestoreBackground(r, pageMask, nullptr, dialogId != 0);
    // While an analysis runs, only its progress and the axes are painted, whatever the mode.
    if (mAnalysis.IsRunning()) {
        mDisplay.DrawProgress();
        mDisplay.DrawAxisLabels();
        mDisplay.DrawFrequencyAxis();
        return r;
    }
    switch (mViewMode) {
    case kViewModeTimeWarp: mDisplay.DrawSineSpectrum(); break;
    case kViewModeSine:
        mDisplay.DrawSineSpectrum();
        mDisplay.DrawFrequencyAxis();
        break;
    case kViewModeResidual:
        mDisplay.DrawResidualSpectrum();
        mDisplay.DrawFrequencyAxis();
        break;
    case kViewModePan:
        mDisplay.DrawPanSpectrum();
        mDisplay.DrawFrequencyAxis();
        break;
    // Modes 5 and 6 paint no spectrum but still get the markers, labels, options and sample key
    // below.
    case 5:
    case 6: break;
    case kViewModeBands:
        mDisplay.DrawFilterView();
        mDisplay.DrawFrequencyAxis();
        break;
    case kViewModePoleZero:
        // The pole-zero filter editor draws its own scales and panel, and nothing more.
        mPoleZero.Draw();
        // Returning here skips the voice markers, labels, analyser options and sample key.
        return r;
    default: mDisplay.DrawWaterfall(); break;
    }
    mDisplay.DrawVoiceMarkers();
    mDisplay.DrawAxisLabels();
    mDisplay.DrawAnalyzerOptions();
    mDisplay.DrawSampleKey();
    return r;
}

// ---- Mouse ----

void CUIResynth::OnMouseDown(uint32_t flags, GUIPoint point)
{
    DispatchMouse(true, point, flags);
    mMouseDown = true;
    Invalidate();
}

void CUIResynth::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    ClearDrags();
    // A release also closes any host gestures the drag opened, including the sample key's.
    mPoleZero.EndGestures();
    mMouseDown = false;
    Invalidate();
}

void CUIResynth::OnDrag(uint32_t flags, GUIPoint point)
{
    DispatchMouse(false, point, flags);
    Invalidate();
}

void CUIResynth::DispatchMouse(bool pressed, GUIPoint point, uint32_t flags)
{
    // The zones and the editor use view-relative pixels; the frequency drag step takes the window
    // point.
    const int32_t px = point.x - x;
    const int32_t py = point.y - y;
    // A press discards every earlier drag and gesture, so each press starts fresh.
    if (pressed) {
        ClearDrags();
        mPoleZero.EndGestures();
    }
    // The frequency drag step runs in every mode, the pole-zero editor's included, before the mode
    // branch.
    mDisplay.FrequencyDragStep(pressed, point);
    // In mode 11 the editor takes the mouse, and the header zones, time strip and sample key are
    // not handled.
    if (mViewMode == kViewModePoleZero) {
        mPoleZero.OnMouse(pressed, px, py);
        return;
    }
    if (pressed && py < kHeaderRows) {
        if (kFitZone.Contains(px, py)) {
            mDisplay.DropCache();
            const CResynator* r = PresentDataSet();
            // For example, a 6.34 s data set gives 0.01 s per pixel; with no data or zero
            // duration, one second spans the display.
            mAxes.secondsPerPixel = r != nullptr && CUIResynthDisplay::Duration(*r) > 0.0
                                        ? CUIResynthDisplay::Duration(*r) / kDisplayWidth
                                        : 1.0 / kDisplayWidth;
        }
        CPIBase* parameters = Parameters();
        const int32_t which = kSemitoneZone.Contains(px, py) ? 1
                              : kFineZone.Contains(px, py)   ? 2
                                                             : 0;
        if (which != 0 && parameters != nullptr) {
            mDrags.keyWhich = which;
            mDrags.keyStartY = py;
            // The drag works on a 0..128 scale, the tune value times 128.
            mDrags.keyStartValue = parameters->GetSampleTuneValue(which) * 128.0f;
        }
    } else if (pressed && py > kTimeStripTop) {
        if (px >= kDisplayLeft && px <= kDisplayRight && py <= kTimeStripBottom &&
            PresentDataSet() != nullptr) {
            mDrags.time = true;
            mDrags.timeStartX = px;
            mDrags.timePreviousX = px;
            mDrags.timePreviousY = py;
        }
    }
    // Both steps run on presses and drags alike; each acts only when its drag was started.
    mDisplay.TimeDragStep(px, py);
    SampleKeyStep(py, (flags & kMouseShift) != 0);
}

void CUIResynth::SampleKeyStep(int32_t py, bool shift)
{
    CPIBase* parameters = Parameters();
    if (mDrags.keyWhich == 0 || parameters == nullptr)
        return;
    // Shift gives a fine step: from a start of 64, dragging up 10 pixels gives 74, or 64.6125 with
    // shift, written as value / 128.
    const float step = shift ? 0.06125f : 1.0f;
    const float value = std::clamp(
        mDrags.keyStartValue + static_cast<float>(mDrags.keyStartY - py) * step, 0.0f, 128.0f);
    // The editor host's road (the parameter interface comes from it): parameter 52 or 53 is
    // written between render blocks, and the host hears the drag as one gesture.
    mPoleZero.OpenGesture(CPIBase::SampleTuneIndex(mDrags.keyWhich));
    SetParameter(kParamTypeSampleTune, mDrags.keyWhich, value / 128.0f);
}

// ---- Menus ----

int32_t CUIResynth::GetLeftClickMenu(GUIPoint point)
{
    mMenuPoint = point;
    // Opening any menu ends the drags in progress.
    ClearDrags();
    const int32_t px = point.x - x;
    const int32_t py = point.y - y;
    // The pole-zero editor has only the morph source box; the analyser boxes belong to the other
    // modes.
    if (mViewMode != kViewModePoleZero) {
        if (kSoundTypeZone.Contains(px, py))
            mMenuId = kMenuSoundType;
        else if (kWindowSizeZone.Contains(px, py))
            mMenuId = kMenuWindowSize;
        else
            mMenuId = 0;
    } else {
        mMenuId = kMorphSourceZone.Contains(px, py) ? kMenuMorphSource : 0;
    }
    return mMenuId;
}

GUIPoint CUIResynth::GetLeftClickMenuAnchor()
{
    switch (mMenuId) {
    case kMenuSoundType: return GUIPoint{x + kSoundTypeZone.left, y + 15};
    case kMenuWindowSize: return GUIPoint{x + kWindowSizeZone.left, y + 15};
    case kMenuMorphSource: return GUIPoint{x + kMorphSourceZone.left, y + 17};
    // A menu without a zone opens where it was clicked.
    default: return mMenuPoint;
    }
}

int32_t CUIResynth::GetContextMenu(GUIPoint point)
{
    mMenuPoint = point;
    ClearDrags();
    switch (mViewMode) {
    case kViewModeSine:
    case kViewModeResidual:
    case kViewModeBands:
    case kViewModeDefault: mMenuId = kMenuView; break;
    case kViewModePoleZero: mMenuId = kMenuFilter; break;
    // Modes 1, 4, 5 and 6 offer no context menu.
    default: mMenuId = 0; break;
    }
    return mMenuId;
}

GUIPoint CUIResynth::GetContextMenuAnchor()
{
    return mMenuPoint;
}

bool CUIResynth::OnMenuCommand(int32_t /*menuId*/, int32_t value)
{
    // The choice follows the menu offered last, not the argument passed in.
    switch (mMenuId) {
    case kMenuMorphSource:
        if (owner != nullptr && owner->GetEditorHost() != nullptr) {
            // One gesture, as every change the editor makes to a value the host sees.
            CEditorHost* host = owner->GetEditorHost();
            host->beginEdit(kParamSourceMorph);
            // The item number becomes the parameter value: item 3 is written as 3 / 128, about
            // 0.0234.
            SetParameter(kParamTypePart, kParamSourceMorph, static_cast<float>(value) / 128.0f);
            host->endEdit(kParamSourceMorph);
        } else {
            SetParameter(kParamTypePart, kParamSourceMorph, static_cast<float>(value) / 128.0f);
        }
        break;
    case kMenuFilter:
        // Value 10 leaves the editor for the waterfall.
        if (value == kViewModeDefault) {
            mViewMode = kViewModeDefault;
            mDisplay.DropCache();
        } else if (value >= 100 && value <= 102) {
            mPoleZero.OnFilterMenu(value);
        } else {
            return false;
        }
        break;
    case kMenuView:
        switch (value) {
        case 5: {
            // The file dialog is not waited for: the analysis starts when its file is chosen.
            const CDlgFile::AnswerLater later(owner, [this] {
                mDisplay.DropCache();
                mAnalysis.AnalyzeSample();
                Invalidate();
            });
            mDisplay.DropCache();
            mAnalysis.AnalyzeSample();
            break;
        }
        case 8: {
            const CDlgFile::AnswerLater later(owner, [this] {
                mDisplay.DropCache();
                mAnalysis.AnalyzeImage();
                Invalidate();
            });
            mDisplay.DropCache();
            mAnalysis.AnalyzeImage();
            break;
        }
        // Value 9 resets the axes and keeps the mode.
        case 9: mDisplay.ResetAxes(); break;
        case kViewModeSine:
        case kViewModeResidual:
        case kViewModeBands:
        case kViewModeDefault:
        case kViewModePoleZero:
            // A new mode drops the cache so that the next paint rebuilds it for that mode.
            mViewMode = value;
            mDisplay.DropCache();
            break;
        default:
            // Value 4 and the rest: nothing, not even a redraw.
            return false;
        }
        break;
    case kMenuViewMode:
        // This menu sets any value unchecked; unknown modes paint the waterfall.
        mViewMode = value;
        mDisplay.DropCache();
        break;
    case kMenuWindowSize: mAnalysis.GetAnalyzer().SetWindowSize(value); break;
    case kMenuSoundType: mAnalysis.GetAnalyzer().SetSoundType(value); break;
    default: return false;
    }
    // Every handled command redraws, yet the answer is always false.
    Invalidate();
    return false;
}

// ---- Idle ----

void CUIResynth::OnIdle(int32_t /*page*/)
{
    // A running analysis advances one step per tick; voice positions are not refreshed meanwhile.
    if (mAnalysis.IsRunning()) {
        mAnalysis.Step();
        return;
    }
    mAnalysis.Rest();
    CPIBase* parameters = Parameters();
    const bool moved = UpdateVoicePositions();
    // While the filter view data are valid, the view redraws on every tick even if no voice moved.
    if (moved || (parameters != nullptr && parameters->GetFilterViewData().Valid))
        Invalidate();
}

void CUIResynth::ClearDrags()
{
    mDrags = Drags{};
    // The editor's marker, order and amount drags end along with the view's own.
    mPoleZero.ClearDrag();
}
