// The resynthesis view's pole-zero filter editor: filters A and B of the current part, their
// responses and the engine's over a log frequency axis, markers to drag, the order, the morph
// source and amount, and Init, Copy and Paste.
#include "editor/UIPoleZeroEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "editor/UIResynth.h"
#include "editor/UIResynthDisplay.h"
#include "engine/PIBase.h"
#include "engine/ParamNames.h"
#include "gui/EditorHost.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

namespace {

// Poles and zeros each store frequency and radius at adjacent indices, so pair k sits at 2 k from
// its filter's base.
constexpr int32_t kFilterStride = kParamPoleB - kParamPoleA; // filter B's parameters follow A's
constexpr int32_t kPoleZeroType = 8;                         // the filter type's value x 128
// 30 Hz to 20 kHz across the plot: a frequency normalised to 20 kHz times this is 1 at the left.
constexpr double kSpan = 666.6667;
// Keeps marker heights just under the top so they stay inside the plot.
constexpr double kTop = 0.9999;

constexpr uint32_t kGrid = 0x003C00;
constexpr uint32_t kEditedCurve = 0xDCFFFF;
constexpr uint32_t kOtherCurve = 0x8C6464;
constexpr uint32_t kEngineCurve = 0x6464DC;

int32_t PoleIndex(int32_t filter, int32_t k)
{
    return kParamPoleA + kFilterStride * filter + 2 * k;
}

int32_t ZeroIndex(int32_t filter, int32_t k)
{
    return kParamZeroA + kFilterStride * filter + 2 * k;
}

// A fraction of 0 maps to the plot's bottom and 1 to its top; 0.5 lands halfway up.
double HeightToY(double fraction)
{
    return CUIResynth::kDisplayBottom - CUIResynth::kDisplayHeight * fraction;
}

} // namespace

// The order is assumed to be 4 until ReadOrder runs; -1 marks a free gesture slot.
void CUIPoleZeroEditor::Reset()
{
    mDrag = Drag{};
    mEditedFilter = 0;
    mSelectedPole = -1;
    mSelectedZero = -1;
    mCachedOrder = 4;
    mLoadedPairs = 0;
    mClipboard = Clipboard{};
    // Two slots let a marker drag keep both its frequency and radius gestures open at once.
    mGestures[0] = mGestures[1] = -1;
}

void CUIPoleZeroEditor::CopySettings(const CUIPoleZeroEditor& other)
{
    // The edited filter, the order last read and the clipboard; no drag, selection or gesture.
    Reset();
    // Copied after Reset, so none of the other editor's drag, selection or gestures carry over.
    mEditedFilter = other.mEditedFilter;
    mCachedOrder = other.mCachedOrder;
    mClipboard = other.mClipboard;
}

// The frequency is normalised to 20 kHz: 1/kSpan (30 Hz) maps to the left edge and 1 to the right.
// For 1 kHz (0.05), log 33.33 / log 666.67 is about 0.539 of the width. A frequency of 0 gives
// minus infinity.
double CUIPoleZeroEditor::FrequencyToX(double frequency)
{
    return CUIResynth::kDisplayLeft +
           CUIResynth::kDisplayWidth * std::log(kSpan * frequency) / std::log(kSpan);
}

double CUIPoleZeroEditor::PoleHeight(double radius)
{
    return std::clamp(-std::log(1.0 - radius) / 8.0, 0.0, kTop);
}

// Runs the opposite way to PoleHeight: radius 0 sits at the top (kTop), and radius 0.75 at about
// 0.827. OnMouse inverts this with 1 - exp(8 (v - 1)).
double CUIPoleZeroEditor::ZeroHeight(double radius)
{
    return std::clamp(1.0 + std::log(1.0 - radius) / 8.0, 0.0, kTop);
}

// ---- Values ----

float CUIPoleZeroEditor::ReadPart(int32_t index)
{
    return mView.QueryEngine(kParamTypePart, index);
}

void CUIPoleZeroEditor::WritePart(int32_t index, float value, bool oneShot)
{
    // Every write takes the editor host's road for part values, which stores the value at once
    // and hands its conversion to the audio thread while a block may run. A value the host does
    // not see needs no gesture.
    CEditorHost* host = mView.owner != nullptr ? mView.owner->GetEditorHost() : nullptr;
    if (host == nullptr || index >= kParamHostCount) {
        mView.SetParameter(kParamTypePart, index, value);
        return;
    }
    // A menu command wraps each single write in its own begin and end pair.
    if (oneShot) {
        host->beginEdit(index);
        mView.SetParameter(kParamTypePart, index, value);
        host->endEdit(index);
        return;
    }
    OpenGesture(index);
    mView.SetParameter(kParamTypePart, index, value);
}

void CUIPoleZeroEditor::OpenGesture(int32_t index)
{
    // A drag: the gesture opens with the first change and closes at the release.
    CEditorHost* host = mView.owner != nullptr ? mView.owner->GetEditorHost() : nullptr;
    if (host == nullptr)
        return;
    // An index already open gets no second beginEdit.
    for (int32_t g : mGestures)
        if (g == index)
            return;
    // When both slots are taken, a third index is still written by WritePart but no gesture opens
    // for it.
    for (int32_t& g : mGestures)
        if (g < 0) {
            g = index;
            host->beginEdit(index);
            return;
        }
}

void CUIPoleZeroEditor::EndGestures()
{
    CEditorHost* host = mView.owner != nullptr ? mView.owner->GetEditorHost() : nullptr;
    // Every slot is freed, even when there is no host to tell.
    for (int32_t& g : mGestures) {
        if (g >= 0 && host != nullptr)
            host->endEdit(g);
        g = -1;
    }
}

CUIPoleZeroEditor::PolePoint CUIPoleZeroEditor::GetPole(int32_t filter, int32_t k)
{
    PolePoint p{ReadPart(PoleIndex(filter, k)), ReadPart(PoleIndex(filter, k) + 1)};
    // A pair stored as (0, 0) is shown spread out: pole k at (k + 0.05) / 8 with radius 0.75, so
    // pole 2 sits at 0.25625.
    if (p.frequency == 0.0f && p.radius == 0.0f)
        p = PolePoint{(static_cast<float>(k) + 0.05f) / 8.0f, 0.75f};
    return p;
}

CUIPoleZeroEditor::PolePoint CUIPoleZeroEditor::GetZero(int32_t filter, int32_t k)
{
    PolePoint p{ReadPart(ZeroIndex(filter, k)), ReadPart(ZeroIndex(filter, k) + 1)};
    // Zeros use (k + 0.5) / 8, so zero 2 sits at 0.3125, to the right of its pole.
    if (p.frequency == 0.0f && p.radius == 0.0f)
        p = PolePoint{(static_cast<float>(k) + 0.5f) / 8.0f, 0.75f};
    return p;
}

// The frequency and radius each go through WritePart, so a drag opens one gesture per index.
void CUIPoleZeroEditor::SetPole(int32_t filter, int32_t k, PolePoint point, bool oneShot)
{
    WritePart(PoleIndex(filter, k), point.frequency, oneShot);
    WritePart(PoleIndex(filter, k) + 1, point.radius, oneShot);
}

void CUIPoleZeroEditor::SetZero(int32_t filter, int32_t k, PolePoint point, bool oneShot)
{
    WritePart(ZeroIndex(filter, k), point.frequency, oneShot);
    WritePart(ZeroIndex(filter, k) + 1, point.radius, oneShot);
}

int32_t CUIPoleZeroEditor::ReadOrder()
{
    const float v = ReadPart(kParamPZCount) * 128.0f;
    // The count is stored as pairs / 128, so 0.03125 reads as 4. The result is limited to
    // 0..kFilterPairs, NaN gives 0, and the cache also feeds hit-testing and markers.
    mCachedOrder = std::isfinite(v) ? std::clamp(static_cast<int32_t>(v), 0, kFilterPairs) : 0;
    return mCachedOrder;
}

// ---- Curves ----

template <class PairAt> double CUIPoleZeroEditor::LoadPairs(PairAt pairAt)
{
    // Depends on mCachedOrder, so ReadOrder must run first, as DrawResponseCurve arranges.
    mLoadedPairs = std::clamp(mCachedOrder, 0, kFilterPairs);
    PolePoint poles[kFilterPairs];
    for (int32_t k = 0; k < mLoadedPairs; ++k) {
        PolePoint zero;
        pairAt(k, zero, poles[k]);
        // A frequency of 1 is half a turn (pi), the top of the normalised range; 0.5 points
        // straight up.
        mZeros[k] = std::polar(static_cast<double>(zero.radius), std::numbers::pi * zero.frequency);
        mPoles[k] =
            std::polar(static_cast<double>(poles[k].radius), std::numbers::pi * poles[k].frequency);
    }
    // The peak is taken at the poles' own frequencies.
    double peak = -1000.0;
    for (int32_t k = 0; k < mLoadedPairs; ++k)
        peak = std::max(peak, FilterResponseAt(poles[k].frequency));
    return peak;
}

double CUIPoleZeroEditor::FilterResponseAt(double frequency) const
{
    // The response is |prod(1 - z e^{-i pi f}) / prod(1 - p e^{-i pi f})| squared at this
    // frequency.
    const std::complex<double> turn = std::polar(1.0, -std::numbers::pi * frequency);
    std::complex<double> n = 1.0;
    std::complex<double> d = 1.0;
    for (int32_t k = 0; k < mLoadedPairs; ++k) {
        n *= 1.0 - mZeros[k] * turn;
        d *= 1.0 - mPoles[k] * turn;
    }
    const double power = std::norm(n / d);
    // log10(power) / 10 is decibels divided by 100, so power 100 (20 dB) gives 0.2, one label step
    // of DrawDecibelScale.
    const double level = std::log10(power) / 10.0;
    // A zero on the unit circle gives power 0 and -1000; a pole on it gives +1000. NaN fails level
    // > 0 and also gives -1000.
    return std::isfinite(level) ? level : (level > 0.0 ? 1000.0 : -1000.0);
}

double CUIPoleZeroEditor::PrepareFilterCurve(int32_t filter)
{
    // Reads the stored pairs of this filter, with the (0, 0) defaults of GetZero and GetPole
    // applied.
    return LoadPairs([&](int32_t k, PolePoint& zero, PolePoint& pole) {
        zero = GetZero(filter, k);
        pole = GetPole(filter, k);
    });
}

double CUIPoleZeroEditor::PrepareEngineCurve()
{
    CPIBase* parameters = mView.Parameters();
    // Without parameters, or without valid view data, the engine curve's peak is -1000, so it is
    // not drawn.
    if (parameters == nullptr)
        return -1000.0;
    const CPIBase::FilterView view = parameters->GetFilterViewData();
    if (!view.Valid)
        return -1000.0;
    return LoadPairs([&](int32_t k, PolePoint& zero, PolePoint& pole) {
        zero = PolePoint{view.ZeroFreq[k], view.ZeroRadius[k]};
        pole = PolePoint{view.PoleFreq[k], view.PoleRadius[k]};
    });
}

// ---- Painting ----

void CUIPoleZeroEditor::Draw()
{
    // The grid and scale are drawn first, so the curves and markers lie over them.
    DrawFrequencyGrid();
    DrawDecibelScale();
    DrawResponseCurve();
    DrawPoleZeroPanel();
}

void CUIPoleZeroEditor::DrawFrequencyGrid()
{
    static const struct
    {
        double hz;
        const char* label;
    } kLines[] = {{100, "100 Hz"}, {200, "200 Hz"}, {500, "500 Hz"},  {1000, "1 kHz"},
                  {2000, "2 kHz"}, {5000, "5 kHz"}, {10000, "10 kHz"}};
    for (const auto& line : kLines) {
        // Hertz are normalised to 20 kHz before mapping; the labels are placed in view coordinates
        // at y 290.
        const float lx = static_cast<float>(mView.x + FrequencyToX(line.hz / 20000.0));
        mView.GetDisplay().Line(lx, static_cast<float>(mView.y + 283), lx,
                                static_cast<float>(mView.y + 289), CUIResynthDisplay::kWhite);
        mView.GetDisplay().Text(static_cast<int32_t>(lx) - mView.x, 290, line.label,
                                CUIResynthDisplay::kWhite, CUIResynthDisplay::kCentredText);
        mView.GetDisplay().Line(lx, static_cast<float>(mView.y + CUIResynth::kDisplayBottom), lx,
                                static_cast<float>(mView.y + CUIResynth::kDisplayTop), kGrid);
    }
}

void CUIPoleZeroEditor::DrawDecibelScale()
{
    static const char* const kLabels[] = {"-80", "-60", "-40", "-20", "0 dB", "+20"};
    for (int32_t i = 0; i < 6; ++i) {
        // Each label is 0.2 of the height above the last, so "0 dB" (i = 4) sits at 0.8, the
        // height DrawCurve gives each curve's peak.
        const int32_t d = static_cast<int32_t>(0.2 * i * CUIResynth::kDisplayHeight);
        const float ly = static_cast<float>(mView.y + CUIResynth::kDisplayBottom - d);
        mView.GetDisplay().Line(static_cast<float>(mView.x + 642), ly,
                                static_cast<float>(mView.x + 646), ly, CUIResynthDisplay::kWhite);
        mView.renderer->SetColor(CUIResynthDisplay::kWhite);
        mView.renderer->DrawTextVertical(mView.x + 648, mView.y + CUIResynth::kDisplayBottom - d,
                                         kLabels[i], CUIResynthDisplay::kCentredText, 2, 0);
        mView.GetDisplay().Line(static_cast<float>(mView.x + CUIResynth::kDisplayLeft), ly,
                                static_cast<float>(mView.x + CUIResynth::kDisplayRight), ly, kGrid);
    }
}

void CUIPoleZeroEditor::DrawCurve(double peak, uint32_t colour)
{
    // A curve whose peak is -1000 (order 0) lies far outside the plot.
    if (!(peak > -1000.0))
        return;
    mView.renderer->SetColor(colour);
    // c runs from 0 to 0.996 in steps of 0.004, and f = kSpan^c / kSpan uses the same log spacing
    // as FrequencyToX, so each px matches its frequency.
    for (int32_t i = 0; i < 250; ++i) {
        const double c = 0.004 * i;
        const double f = std::exp(c * std::log(kSpan)) / kSpan;
        const double level = FilterResponseAt(f);
        // Subtracting the peak puts each curve's peak at the 0 dB line: a point 20 dB below it
        // (-0.2) lands at 0.6 height, on "-20". The clamp bounds the -1000 notch levels.
        const double py = std::clamp(CUIResynth::kDisplayBottom -
                                         (level - peak + 0.8) * CUIResynth::kDisplayHeight,
                                     -10000.0, 10000.0);
        const float px =
            static_cast<float>(mView.x + CUIResynth::kDisplayLeft + CUIResynth::kDisplayWidth * c);
        // The first sample starts the path; the rest extend it.
        if (i == 0)
            mView.renderer->MoveTo(px, static_cast<float>(mView.y + py));
        else
            mView.renderer->LineTo(px, static_cast<float>(mView.y + py));
    }
}

void CUIPoleZeroEditor::DrawMarkers(int32_t filter, uint32_t poleColour, uint32_t zeroColour)
{
    // Uses the order ReadOrder cached earlier in DrawResponseCurve.
    for (int32_t k = 0; k < mCachedOrder; ++k) {
        const PolePoint pole = GetPole(filter, k);
        const PolePoint zero = GetZero(filter, k);
        const struct
        {
            double mx, my;
            uint32_t colour;
        } marks[] = {
            {FrequencyToX(pole.frequency), HeightToY(PoleHeight(pole.radius)), poleColour},
            {FrequencyToX(zero.frequency), HeightToY(ZeroHeight(zero.radius)), zeroColour}};
        for (const auto& m : marks) {
            // A marker whose mapping is not finite is skipped, for example a stored frequency of 0
            // with a nonzero radius, which gives log 0.
            if (!std::isfinite(m.mx) || !std::isfinite(m.my))
                continue;
            // x is clamped before the int cast; y comes from heights limited to 0..kTop.
            const int32_t mx = mView.x + static_cast<int32_t>(std::clamp(m.mx, -10000.0, 10000.0));
            const int32_t my = mView.y + static_cast<int32_t>(m.my);
            mView.renderer->SetColor(m.colour);
            // A small square centred on the marker, drawn at 0.7 opacity.
            mView.renderer->FillRect(GUIRect{mx - 2, my - 2, mx + 2, my + 2}, 0.7f);
        }
    }
}

void CUIPoleZeroEditor::DrawResponseCurve()
{
    // The type is stored as type / 128; only the pole-zero type (8, stored as 0.0625) draws curves
    // and markers.
    const float type = ReadPart(kParamFilterType) * 128.0f;
    if (!(std::isfinite(type) && static_cast<int32_t>(type) == kPoleZeroType))
        return;
    // Drawing is clipped to the display, and the previous clip is restored at the end.
    const GUIRect previous = mView.GetDisplay().ClipToDisplay();
    ReadOrder();
    const int32_t other = 1 - mEditedFilter;
    // The other filter and the engine's curve go down first, and the edited filter's curve and
    // markers last, so they lie on top.
    DrawCurve(PrepareFilterCurve(other), kOtherCurve);
    const double enginePeak = PrepareEngineCurve();
    if (enginePeak > -1000.0)
        DrawCurve(enginePeak, kEngineCurve);
    DrawMarkers(other, 0x7F6432, 0x32647F);
    DrawCurve(PrepareFilterCurve(mEditedFilter), kEditedCurve);
    DrawMarkers(mEditedFilter, 0xFFC864, 0x64C8FF);
    mView.renderer->SetClipRect(previous);
}

void CUIPoleZeroEditor::DrawPoleZeroPanel()
{
    const bool a = mEditedFilter == 0;
    // The tab of the edited filter takes the edited curve's colour, and the other tab is grey.
    mView.renderer->SetColor(a ? kEditedCurve : 0xAAAAAA);
    mView.renderer->FillRect(GUIRect{mView.x + 4, mView.y + 5, mView.x + 44, mView.y + 17}, 1.0f);
    mView.GetDisplay().Text(8, 7, "Filter A", 0x000000, CUIResynthDisplay::kLeftText);
    mView.renderer->SetColor(a ? 0xAAAAAA : kEditedCurve);
    mView.renderer->FillRect(GUIRect{mView.x + 46, mView.y + 5, mView.x + 86, mView.y + 17}, 1.0f);
    mView.GetDisplay().Text(50, 7, "Filter B", 0x000000, CUIResynthDisplay::kLeftText);

    char text[96];
    mView.GetDisplay().Text(98, 7, "Order:", CUIResynthDisplay::kCaption,
                            CUIResynthDisplay::kLeftText);
    std::snprintf(text, sizeof text, mDrag.order ? "%d pair (drag up/down to change)" : "%d pair",
                  ReadOrder());
    mView.GetDisplay().Text(133, 7, text, CUIResynthDisplay::kValue, CUIResynthDisplay::kLeftText);

    PolePoint shown;
    const char* kind = nullptr;
    int32_t index = -1;
    // OnMouse sets at most one of the two selections; a pole is checked first.
    if (mSelectedPole >= 0) {
        shown = GetPole(mEditedFilter, mSelectedPole);
        kind = "Pole";
        index = mSelectedPole;
    } else if (mSelectedZero >= 0) {
        shown = GetZero(mEditedFilter, mSelectedZero);
        kind = "Zero";
        index = mSelectedZero;
    }
    if (kind != nullptr) {
        std::snprintf(text, sizeof text, "%s %d", kind, index + 1);
        mView.GetDisplay().Text(248, 7, text, CUIResynthDisplay::kCaption,
                                CUIResynthDisplay::kLeftText);
        // The frequency is shown in hertz by scaling by 20000, so 0.05 reads as 1000.0 Hz.
        std::snprintf(text, sizeof text, "f: %7.1f Hz   r: %7.4f",
                      static_cast<double>(shown.frequency) * 20000.0,
                      static_cast<double>(shown.radius));
        mView.GetDisplay().Text(288, 7, text, CUIResynthDisplay::kCaption,
                                CUIResynthDisplay::kLeftText);
    }

    mView.GetDisplay().Text(448, 7, "Morph A-B:", CUIResynthDisplay::kCaption,
                            CUIResynthDisplay::kLeftText);
    if (CPIBase* parameters = mView.Parameters()) {
        // The source is stored as value / 128 and limited to -1..1000 before the cast; NaN gives
        // 0.
        const float source = ReadPart(kParamSourceMorph) * 128.0f;
        const int32_t value =
            std::isfinite(source) ? static_cast<int32_t>(std::clamp(source, -1.0f, 1000.0f)) : 0;
        mView.GetDisplay().Text(
            503, 7, parameters->GetMenuResource().GetLabel(CUIResynth::kMenuMorphSource, value),
            CUIResynthDisplay::kValue, CUIResynthDisplay::kLeftText);
    }
    mView.GetDisplay().Text(563, 7, "Amount:", CUIResynthDisplay::kCaption,
                            CUIResynthDisplay::kLeftText);
    std::snprintf(text, sizeof text, "%5.3f",
                  static_cast<double>(ReadPart(kParamAmountMorph)) * 2.0 - 1.0);
    mView.GetDisplay().Text(603, 7, text, CUIResynthDisplay::kValue, CUIResynthDisplay::kLeftText);
}

// ---- Mouse and menu ----

void CUIPoleZeroEditor::OnMouse(bool pressed, int32_t px, int32_t py)
{
    if (pressed) {
        mDrag.marker = false;
        mSelectedPole = -1;
        mSelectedZero = -1;
        if (px >= CUIResynth::kDisplayLeft && px <= CUIResynth::kDisplayRight &&
            py >= CUIResynth::kDisplayTop && py <= CUIResynth::kDisplayBottom) {
            // The nearest marker of the edited filter in the plot's fractions; poles first, a
            // zero only when strictly nearer.
            const double u =
                (px - CUIResynth::kDisplayLeft) / static_cast<double>(CUIResynth::kDisplayWidth);
            const double v =
                (CUIResynth::kDisplayBottom - py) / static_cast<double>(CUIResynth::kDisplayHeight);
            // A marker is picked only when its squared distance in plot fractions is below 1; a
            // click in the corner opposite a lone marker (distance squared 2) selects nothing.
            double best = 1.0;
            for (int32_t m = 0; m < 2 * mCachedOrder; ++m) {
                const bool zero = m >= mCachedOrder;
                const int32_t k = zero ? m - mCachedOrder : m;
                const PolePoint p = zero ? GetZero(mEditedFilter, k) : GetPole(mEditedFilter, k);
                const double du = u - (FrequencyToX(p.frequency) - CUIResynth::kDisplayLeft) /
                                          CUIResynth::kDisplayWidth;
                const double dv = v - (zero ? ZeroHeight(p.radius) : PoleHeight(p.radius));
                if (du * du + dv * dv < best) {
                    best = du * du + dv * dv;
                    mSelectedPole = zero ? -1 : k;
                    mSelectedZero = zero ? k : -1;
                }
            }
            // Set even when nothing was picked; the drag then writes nothing.
            mDrag.marker = true;
        } else if (py >= 5 && py <= 16) {
            if (px >= 4 && px <= 43) {
                mEditedFilter = 0;
            } else if (px >= 46 && px <= 85) {
                mEditedFilter = 1;
            } else if (px >= 133 && px <= 173) {
                mDrag.order = true;
                mDrag.startY = py;
                // The start value is in pairs, not in the stored / 128 form.
                mDrag.startValue = ReadPart(kParamPZCount) * 128.0f;
            } else if (px >= 604 && px <= 663) {
                mDrag.amount = true;
                mDrag.startY = py;
                mDrag.startValue = ReadPart(kParamAmountMorph);
            }
        }
    }
    // This also runs on the press itself, so a click immediately moves the selected marker to the
    // click point.
    if (mDrag.marker) {
        const double u = std::clamp((px - CUIResynth::kDisplayLeft) /
                                        static_cast<double>(CUIResynth::kDisplayWidth),
                                    0.0, 1.0);
        const double v = std::clamp((CUIResynth::kDisplayBottom - py) /
                                        static_cast<double>(CUIResynth::kDisplayHeight),
                                    0.0, 1.0);
        // Inverts FrequencyToX: u 0 gives 1/kSpan (30 Hz) and u 1 gives 1 (20 kHz).
        const float f = static_cast<float>(std::exp(u * std::log(kSpan)) / kSpan);
        // For a pole, v 0 gives radius 0 and v 0.5 gives 1 - e^-4, about 0.982; for a zero, v 1
        // gives 0 and v 0 gives about 0.99966.
        if (mSelectedPole >= 0)
            SetPole(mEditedFilter, mSelectedPole,
                    PolePoint{f, static_cast<float>(1.0 - std::exp(-8.0 * v))}, false);
        else if (mSelectedZero >= 0)
            SetZero(mEditedFilter, mSelectedZero,
                    PolePoint{f, static_cast<float>(1.0 - std::exp(8.0 * (v - 1.0)))}, false);
    }
    if (mDrag.order) {
        // Five pixels per pair.
        const float order =
            std::clamp(mDrag.startValue + static_cast<float>(mDrag.startY - py) * 0.2f, 0.0f,
                       static_cast<float>(kFilterPairs));
        // Whole pairs, as the header shows them: the engine rounds what it is given.
        WritePart(kParamPZCount, std::floor(order + 1e-3f) / 128.0f, false);
    }
    if (mDrag.amount) {
        // 100 pixels cover the full range; 25 pixels up from 0.5 gives 0.75.
        const float amount = std::clamp(
            mDrag.startValue + static_cast<float>(mDrag.startY - py) * 0.01f, 0.0f, 1.0f);
        WritePart(kParamAmountMorph, amount, false);
    }
}

void CUIPoleZeroEditor::OnFilterMenu(int32_t value)
{
    switch (value) {
    case 100: // "Init filter": pair 0 then stands at its default place
        // Pair k goes to frequency k / 16 with radius 0, each write in its own gesture; pair 0
        // becomes (0, 0).
        for (int32_t k = 0; k < kFilterPairs; ++k) {
            const PolePoint p{static_cast<float>(k) / 16.0f, 0.0f};
            SetZero(mEditedFilter, k, p, true);
            SetPole(mEditedFilter, k, p, true);
        }
        break;
    case 101: // "Copy filter"
        // All pairs are copied, not just those in use, with the (0, 0) defaults already applied.
        for (int32_t k = 0; k < kFilterPairs; ++k) {
            mClipboard.zeros[k] = GetZero(mEditedFilter, k);
            mClipboard.poles[k] = GetPole(mEditedFilter, k);
        }
        // The order is kept in its stored / 128 form and written back unchanged on paste.
        mClipboard.order = ReadPart(kParamPZCount);
        mClipboard.valid = true;
        break;
    case 102: // "Paste filter"
        // Nothing happens before the first Copy.
        if (!mClipboard.valid)
            break;
        for (int32_t k = 0; k < kFilterPairs; ++k) {
            SetZero(mEditedFilter, k, mClipboard.zeros[k], true);
            SetPole(mEditedFilter, k, mClipboard.poles[k], true);
        }
        WritePart(kParamPZCount, mClipboard.order, true);
        break;
    default: break;
    }
}
