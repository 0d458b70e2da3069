// The resynthesis view: state, copying, the draw order, mouse zones, menus, the analysis driven
// from the idle tick and the image import.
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

constexpr int32_t kHeaderRows = 20;
constexpr int32_t kTimeStripTop = 283;
constexpr int32_t kTimeStripBottom = 299;
constexpr int32_t kFrequencyZoneLeft = 636;
// The widest time span the zoom shows, in units of the data set's duration.
constexpr double kLargestSpanFactor = 1.8;

// Sample key zones of the header (view-relative, edges included).
struct Zone
{
    int32_t left, top, right, bottom;
    bool Contains(int32_t x, int32_t y) const
    {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
};
constexpr Zone kFitZone{282, 2, 429, 18};
constexpr Zone kSemitoneZone{536, 8, 564, 18};
constexpr Zone kFineZone{591, 8, 609, 18};
constexpr Zone kSoundTypeZone{160, 7, 219, 14};
constexpr Zone kWindowSizeZone{280, 7, 339, 14};
constexpr Zone kMorphSourceZone{504, 5, 563, 16};

// Seconds of the whole data set; 0 without frames or with a broken frame duration.
double Duration(const CResynator& r)
{
    const double d = static_cast<double>(r.GetFrameCount()) * r.GetFrameDuration();
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

// Nothing in the view may ever reach a value that is not finite: a broken axis keeps its last
// good value.
void SetFinite(double& target, double value)
{
    if (std::isfinite(value))
        target = value;
}

} // namespace

CUIResynth::CUIResynth() : GUIObject("RSYN"), mAnalyzer(std::make_unique<CSMSAnalyzer>())
{
    Init();
}

CUIResynth::~CUIResynth() = default;

CUIResynth::CUIResynth(const CUIResynth& other)
    : GUIObject(other), mAnalyzer(std::make_unique<CSMSAnalyzer>())
{
    *this = other;
}

CUIResynth& CUIResynth::operator=(const CUIResynth& other)
{
    if (this == &other)
        return *this;
    GUIObject::operator=(other);
    // A fresh analyser with the other's settings: an analysis in progress belongs to the view
    // that started it.
    mAnalyzer = std::make_unique<CSMSAnalyzer>();
    mAnalyzer->SetSoundType(other.mAnalyzer->GetSoundType());
    mAnalyzer->SetWindowSize(other.mAnalyzer->GetWindowSizeType());
    mCache = std::make_unique<CUnifiedDC>();
    mCache->CreateOffscreen(kDisplayWidth, kDisplayHeight, 24);
    mCacheValid = false;
    mPalette = other.mPalette;
    mViewMode = other.mViewMode;
    mAnalysisRunning = false;
    mSecondPass = false;
    mPassEnded = false;
    mResetRequested = other.mResetRequested;
    mAxes = other.mAxes;
    std::copy(std::begin(other.mVoices), std::end(other.mVoices), std::begin(mVoices));
    mMenuId = 0;
    mMenuPoint = other.mMenuPoint;
    mDisplay = other.mDisplay;
    mDrags = Drags{};
    mMouseDown = false;
    mEditedFilter = other.mEditedFilter;
    mSelectedPole = -1;
    mSelectedZero = -1;
    mCachedOrder = other.mCachedOrder;
    mLoadedPairs = 0;
    mClipboard = other.mClipboard;
    mGestures[0] = mGestures[1] = -1;
    return *this;
}

void CUIResynth::Init()
{
    GUIObject::Init();
    if (!mCache) {
        mCache = std::make_unique<CUnifiedDC>();
        mCache->CreateOffscreen(kDisplayWidth, kDisplayHeight, 24);
    }
    mCacheValid = false;
    mViewMode = kViewModeDefault;
    mAnalysisRunning = false;
    mSecondPass = false;
    mPassEnded = false;
    mResetRequested = true;
    mAxes = Axes{4.0 / kDisplayWidth, 0.0, kTopFrequency / kDisplayHeight, 0.0};
    std::fill(std::begin(mVoices), std::end(mVoices), -1);
    mMenuId = 0;
    mMenuPoint = GUIPoint{};
    mDrags = Drags{};
    mMouseDown = false;
    mEditedFilter = 0;
    mSelectedPole = -1;
    mSelectedZero = -1;
    mCachedOrder = 4;
    mLoadedPairs = 0;
    mClipboard = FilterClipboard{};
    mGestures[0] = mGestures[1] = -1;
    Setup();
}

void CUIResynth::Setup()
{
    mDisplay = DisplayRect();
}

GUIRect CUIResynth::DisplayRect() const
{
    return GUIRect{x + kDisplayLeft, y + kDisplayTop, x + kDisplayRight, y + kDisplayBottom};
}

int32_t CUIResynth::GetVoicePosition(int32_t voice) const
{
    return voice >= 0 && voice < kVoiceSlots ? mVoices[voice] : -1;
}

uint32_t CUIResynth::MapColor(float value) const
{
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    return mPalette.GetColor(mPalette.GetGamma(static_cast<int32_t>(v * 8191.0f)));
}

// ---- The data set and the axes ----

CPIBase* CUIResynth::Parameters() const
{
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

void CUIResynth::ResetAxes()
{
    mCacheValid = false;
    mAxes.startTime = 0.0;
    mAxes.startFrequency = 0.0;
    const CResynator* r = DataSet();
    if (r == nullptr)
        return;
    // The whole data set fills the width, 0 Hz to half the sample rate the height.
    SetFinite(mAxes.secondsPerPixel, Duration(*r) / kDisplayWidth);
    SetFinite(mAxes.hzPerPixel, static_cast<double>(r->GetSampleRate()) / (2.0 * kDisplayHeight));
}

void CUIResynth::FitTime()
{
    mCacheValid = false;
    mAxes.startTime = 0.0;
    const CResynator* r = DataSet();
    if (r != nullptr)
        SetFinite(mAxes.secondsPerPixel, Duration(*r) / kDisplayWidth);
}

bool CUIResynth::UpdateVoicePositions()
{
    CPIBase* parameters = Parameters();
    if (parameters == nullptr)
        return false;
    bool changed = false;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        int32_t frame = -1;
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
    redrawPending = 0;
    if (!IsVisible() || renderer == nullptr)
        return GUIRect{};
    const GUIRect r = GetRect();
    if (CResynator* dataSet = DataSet(); dataSet != nullptr && dataSet->TakeChanged())
        ResetAxes();
    if (mResetRequested) {
        ResetAxes();
        mResetRequested = false;
    }
    UpdateVoicePositions();
    renderer->RestoreBackground(r, pageMask, nullptr, dialogId != 0);
    if (mAnalysisRunning) {
        DrawProgress();
        DrawAxisLabels();
        DrawFrequencyAxis();
        return r;
    }
    switch (mViewMode) {
    case kViewModeTimeWarp: DrawSineSpectrum(); break;
    case kViewModeSine:
        DrawSineSpectrum();
        DrawFrequencyAxis();
        break;
    case kViewModeResidual:
        DrawResidualSpectrum();
        DrawFrequencyAxis();
        break;
    case kViewModePan:
        DrawPanSpectrum();
        DrawFrequencyAxis();
        break;
    case 5:
    case 6: break;
    case kViewModeBands:
        DrawFilterView();
        DrawFrequencyAxis();
        break;
    case kViewModePoleZero:
        // The pole-zero filter editor draws its own scales and panel, and nothing more.
        DrawPoleZeroEditor();
        return r;
    default: DrawWaterfall(); break;
    }
    DrawVoiceMarkers();
    DrawAxisLabels();
    DrawAnalyzerOptions();
    DrawSampleKey();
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
    mDrags = Drags{};
    EndGestures();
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
    const int32_t px = point.x - x;
    const int32_t py = point.y - y;
    if (pressed) {
        mDrags = Drags{};
        EndGestures();
    }
    FrequencyDragStep(pressed, point);
    if (mViewMode == kViewModePoleZero) {
        PoleZeroMouse(pressed, px, py);
        return;
    }
    if (pressed && py < kHeaderRows) {
        if (kFitZone.Contains(px, py)) {
            mCacheValid = false;
            const CResynator* r = PresentDataSet();
            mAxes.secondsPerPixel = r != nullptr && Duration(*r) > 0.0
                                        ? Duration(*r) / kDisplayWidth
                                        : 1.0 / kDisplayWidth;
        }
        CPIBase* parameters = Parameters();
        const int32_t which = kSemitoneZone.Contains(px, py) ? 1
                              : kFineZone.Contains(px, py)   ? 2
                                                             : 0;
        if (which != 0 && parameters != nullptr) {
            mDrags.keyWhich = which;
            mDrags.keyStartY = py;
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
    TimeDragStep(px, py);
    SampleKeyStep(py, (flags & kMouseShift) != 0);
}

void CUIResynth::FrequencyDragStep(bool pressed, GUIPoint point)
{
    const int32_t bottom = y + kDisplayBottom;
    if (pressed && point.x > x + kFrequencyZoneLeft && point.y > y + kDisplayTop &&
        point.y < bottom) {
        mDrags.frequency = true;
        mDrags.frequencyStartHeight = bottom - point.y;
        mDrags.frequencyPreviousX = point.x;
        mDrags.frequencyPreviousY = point.y;
    }
    if (!mDrags.frequency)
        return;
    Axes& a = mAxes;
    const int32_t fromLeft = point.x - x;
    if (fromLeft < 2 || fromLeft > 6) {
        // The frequency under the drag's start height stays there; moving left zooms out.
        const double held = a.startFrequency + mDrags.frequencyStartHeight * a.hzPerPixel;
        const double factor = std::exp((mDrags.frequencyPreviousX - point.x) / 100.0);
        const double perPixel =
            std::max(kSmallestSpan / kDisplayHeight,
                     std::min(kTopFrequency / kDisplayHeight, a.hzPerPixel * factor));
        SetFinite(a.hzPerPixel, perPixel);
        SetFinite(a.startFrequency,
                  std::max(0.0, held - mDrags.frequencyStartHeight * a.hzPerPixel));
    }
    const double panned = a.startFrequency + (point.y - mDrags.frequencyPreviousY) * a.hzPerPixel;
    SetFinite(a.startFrequency,
              std::max(0.0, std::min(kTopFrequency - kDisplayHeight * a.hzPerPixel, panned)));
    mDrags.frequencyPreviousX = point.x;
    mDrags.frequencyPreviousY = point.y;
    mCacheValid = false;
}

void CUIResynth::TimeDragStep(int32_t px, int32_t py)
{
    const CResynator* r = PresentDataSet();
    if (!mDrags.time || r == nullptr)
        return;
    Axes& a = mAxes;
    const double largest = kLargestSpanFactor * Duration(*r);
    if (py < kTimeStripTop || py > kTimeStripBottom) {
        // Zoom about the time under the drag's start; moving down zooms out.
        const double offset = mDrags.timeStartX - kDisplayLeft;
        const double held = a.startTime + offset * a.secondsPerPixel;
        const double factor = std::exp((py - mDrags.timePreviousY) / 100.0);
        const double perPixel =
            std::max(kSmallestSpan / kDisplayWidth,
                     std::min(largest / kDisplayWidth, a.secondsPerPixel * factor));
        SetFinite(a.secondsPerPixel, perPixel);
        SetFinite(a.startTime, std::max(0.0, held - offset * a.secondsPerPixel));
    }
    const double panned = a.startTime + (mDrags.timePreviousX - px) * a.secondsPerPixel;
    SetFinite(a.startTime,
              std::max(0.0, std::min(largest - kDisplayWidth * a.secondsPerPixel, panned)));
    mDrags.timePreviousX = px;
    mDrags.timePreviousY = py;
    mCacheValid = false;
}

void CUIResynth::SampleKeyStep(int32_t py, bool shift)
{
    CPIBase* parameters = Parameters();
    if (mDrags.keyWhich == 0 || parameters == nullptr)
        return;
    const float step = shift ? 0.06125f : 1.0f;
    const float value = std::clamp(
        mDrags.keyStartValue + static_cast<float>(mDrags.keyStartY - py) * step, 0.0f, 128.0f);
    if (owner == nullptr || owner->GetEditorHost() == nullptr) {
        parameters->SetSampleTune(mDrags.keyWhich, value / 128.0f);
        return;
    }
    // The editor host's road: parameter 52 or 53 is written between render blocks, and the
    // host hears the drag as one gesture.
    OpenGesture(CPIBase::SampleTuneIndex(mDrags.keyWhich));
    SetParameter(kParamTypeSampleTune, mDrags.keyWhich, value / 128.0f);
}

// ---- Menus ----

int32_t CUIResynth::GetLeftClickMenu(GUIPoint point)
{
    mMenuPoint = point;
    mDrags = Drags{};
    const int32_t px = point.x - x;
    const int32_t py = point.y - y;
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
    default: return mMenuPoint;
    }
}

int32_t CUIResynth::GetContextMenu(GUIPoint point)
{
    mMenuPoint = point;
    mDrags = Drags{};
    switch (mViewMode) {
    case kViewModeSine:
    case kViewModeResidual:
    case kViewModeBands:
    case kViewModeDefault: mMenuId = kMenuView; break;
    case kViewModePoleZero: mMenuId = kMenuFilter; break;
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
    switch (mMenuId) {
    case kMenuMorphSource:
        if (owner != nullptr && owner->GetEditorHost() != nullptr) {
            // One gesture, as every change the editor makes to a value the host sees.
            CEditorHost* host = owner->GetEditorHost();
            host->beginEdit(kParamSourceMorph);
            SetParameter(kParamTypePart, kParamSourceMorph, static_cast<float>(value) / 128.0f);
            host->endEdit(kParamSourceMorph);
        } else {
            SetParameter(kParamTypePart, kParamSourceMorph, static_cast<float>(value) / 128.0f);
        }
        break;
    case kMenuFilter:
        if (value == kViewModeDefault) {
            mViewMode = kViewModeDefault;
            mCacheValid = false;
        } else if (value >= 100 && value <= 102) {
            OnFilterMenu(value);
        } else {
            return false;
        }
        break;
    case kMenuView:
        switch (value) {
        case 5: {
            // The file dialog is not waited for: the analysis starts when its file is chosen.
            const CDlgFile::AnswerLater later(owner, [this] {
                mCacheValid = false;
                AnalyzeSample();
                Invalidate();
            });
            mCacheValid = false;
            AnalyzeSample();
            break;
        }
        case 8: {
            const CDlgFile::AnswerLater later(owner, [this] {
                mCacheValid = false;
                AnalyzeImage();
                Invalidate();
            });
            mCacheValid = false;
            AnalyzeImage();
            break;
        }
        case 9: ResetAxes(); break;
        case kViewModeSine:
        case kViewModeResidual:
        case kViewModeBands:
        case kViewModeDefault:
        case kViewModePoleZero:
            mViewMode = value;
            mCacheValid = false;
            break;
        default:
            // Value 4 and the rest: nothing, not even a redraw.
            return false;
        }
        break;
    case kMenuViewMode:
        mViewMode = value;
        mCacheValid = false;
        break;
    case kMenuWindowSize: mAnalyzer->SetWindowSize(value); break;
    case kMenuSoundType: mAnalyzer->SetSoundType(value); break;
    default: return false;
    }
    Invalidate();
    return false;
}

// ---- Analysis and image import ----

void CUIResynth::AnalyzeSample()
{
    if (!mAnalyzer->Start(kFramesPerSlice))
        return;
    mAnalysisRunning = true;
    mSecondPass = false;
    mPassEnded = false;
    if (owner != nullptr)
        owner->Redraw();
}

void CUIResynth::AnalyzeImage()
{
    if (CPIBase* parameters = Parameters())
        parameters->ImportImage();
    FitTime();
    if (owner != nullptr)
        owner->Redraw();
}

void CUIResynth::OnIdle(int32_t /*page*/)
{
    if (!mAnalysisRunning) {
        mSecondPass = false;
        CPIBase* parameters = Parameters();
        const bool moved = UpdateVoicePositions();
        if (moved || (parameters != nullptr && parameters->GetFilterViewData().Valid))
            Invalidate();
        return;
    }
    // The tick after a pass's end starts the second pass or imports the result: the tick with
    // the last slice and the cleaning carries nothing more.
    if (mPassEnded) {
        mPassEnded = false;
        if (!mSecondPass && mAnalyzer->StartSecondPass(kFramesPerSlice)) {
            mSecondPass = true;
            return;
        }
        mSecondPass = false;
        FinishAnalysis();
        return;
    }
    // The slice that reaches a pass's end answers false and cleans the tracks; a further call
    // would clean them again.
    if (mAnalyzer->ProcessSlice()) {
        Invalidate();
        return;
    }
    mPassEnded = true;
    Invalidate();
}

void CUIResynth::FinishAnalysis()
{
    if (mAnalyzer->IsFinished()) {
        if (CPIBase* parameters = Parameters())
            mAnalyzer->ImportResult(*parameters, CurrentPart());
        FitTime();
    }
    mAnalysisRunning = false;
    // The display shows the imported data set instead of the last frames of the analysis.
    mCacheValid = false;
    Invalidate();
}
