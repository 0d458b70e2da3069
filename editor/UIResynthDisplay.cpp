// The resynthesis view's painters: waterfall, sine, residual and pan spectra, band envelopes,
// the live analysis, voice markers, both axes, the header boxes and the display cache.
#include "editor/UIResynthDisplay.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/SMSAnalyzer.h"
#include "editor/UIResynth.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr uint32_t kOutline = 0xC0C0C0;
constexpr int32_t kDisplaySpacing = 2;
// Depth of the waterfall's rows, and its height scale.
constexpr double kWaterfallDepth = 168.0;
// The live analysis: the last frames shown, and its fixed axes.
constexpr int32_t kProgressFrames = 157;
constexpr double kProgressSecondsPerPixel = 0.00145125;
constexpr double kProgressFrameSeconds = 0.005805;
constexpr double kProgressTopFrequency = 20000.0;
constexpr int32_t kHeaderLineY = 19; // the header's second line: the source or the progress
// Labels of one axis: never more than this many, whatever the axis holds.
constexpr int32_t kMostLabels = 200;
constexpr int32_t kLabelGap = 2; // pixels kept free between two time labels
// Pixel positions further out than this are off every surface; coordinates are limited to it
// before they become integers.
constexpr double kFarOut = 100000.0;

// The painters run with the rounding mode set to truncation and give the caller's mode back.
class TruncatingRounding
{
public:
    TruncatingRounding() : mSaved(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
    ~TruncatingRounding() { std::fesetround(mSaved); }
    TruncatingRounding(const TruncatingRounding&) = delete;
    TruncatingRounding& operator=(const TruncatingRounding&) = delete;

private:
    int mSaved;
};

double Limit(double v)
{
    if (!std::isfinite(v))
        return v > 0.0 ? kFarOut : -kFarOut;
    return std::clamp(v, -kFarOut, kFarOut);
}

int32_t Pixel(double v)
{
    return static_cast<int32_t>(Limit(v));
}

// Brings a raw label step into 1..10 by powers of ten and rounds it to 1, 2 or 5 units; false
// when the raw step is not a positive finite number (no labels then).
bool AxisUnit(double raw, double& unit)
{
    if (!(raw > 0.0) || !std::isfinite(raw))
        return false;
    unit = 1.0;
    while (raw >= 10.0) {
        raw /= 10.0;
        unit *= 10.0;
    }
    while (raw < 1.0) {
        raw *= 10.0;
        unit /= 10.0;
    }
    if (raw >= 1.5)
        unit *= raw < 4.0 ? 2.0 : 5.0;
    return unit > 0.0 && std::isfinite(unit);
}

// The frames per step of a display that shows `span` frames: so many that a step is at least 2
// pixels wide (at most 317 steps across the display); false when the span holds no frame.
bool FramesPerStep(double span, int32_t& framesPerStep)
{
    if (!(span >= 1.0))
        return false;
    const int32_t frames = static_cast<int32_t>(std::min(span, 1.0e9));
    framesPerStep = std::max<int32_t>(1, 2 * frames / CUIResynth::kDisplayWidth);
    return true;
}

// Calls label(value, offset) for every multiple of unit whose offset from start, in whole pixels
// of perPixel each, lies within 0..extent; at most kMostLabels of them.
template <class Label>
void ForEachLabel(double start, double perPixel, double unit, int32_t extent, Label label)
{
    const double firstIndex = std::floor(start / unit);
    for (int32_t k = 0; k < kMostLabels; ++k) {
        const double value = (firstIndex + k) * unit;
        const double offset = (value - start) / perPixel;
        if (!(offset < extent))
            break;
        if (offset >= 0.0)
            label(value, static_cast<int32_t>(offset));
    }
}

// Nothing in the view may ever reach a value that is not finite: a broken axis keeps its last
// good value.
void SetFinite(double& target, double value)
{
    if (std::isfinite(value))
        target = value;
}

// The frequency zoom's zone starts right of the display; the widest time span the zoom shows is
// this many times the data set's duration.
constexpr int32_t kFrequencyZoneLeft = 636;
constexpr double kLargestSpanFactor = 1.8;

} // namespace

CUIResynthDisplay::~CUIResynthDisplay() = default;

double CUIResynthDisplay::Duration(const CResynator& r)
{
    const double d = static_cast<double>(r.GetFrameCount()) * r.GetFrameDuration();
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}

// ---- The axes ----

void CUIResynthDisplay::ResetAxes()
{
    DropCache();
    mView.mAxes.startTime = 0.0;
    mView.mAxes.startFrequency = 0.0;
    const CResynator* r = mView.DataSet();
    if (r == nullptr)
        return;
    // The whole data set fills the width, 0 Hz to half the sample rate the height.
    SetFinite(mView.mAxes.secondsPerPixel, Duration(*r) / CUIResynth::kDisplayWidth);
    SetFinite(mView.mAxes.hzPerPixel,
              static_cast<double>(r->GetSampleRate()) / (2.0 * CUIResynth::kDisplayHeight));
}

void CUIResynthDisplay::FitTime()
{
    DropCache();
    mView.mAxes.startTime = 0.0;
    const CResynator* r = mView.DataSet();
    if (r != nullptr)
        SetFinite(mView.mAxes.secondsPerPixel, Duration(*r) / CUIResynth::kDisplayWidth);
}

void CUIResynthDisplay::FrequencyDragStep(bool pressed, GUIPoint point)
{
    const int32_t bottom = mView.y + CUIResynth::kDisplayBottom;
    if (pressed && point.x > mView.x + kFrequencyZoneLeft &&
        point.y > mView.y + CUIResynth::kDisplayTop && point.y < bottom) {
        mView.mDrags.frequency = true;
        mView.mDrags.frequencyStartHeight = bottom - point.y;
        mView.mDrags.frequencyPreviousX = point.x;
        mView.mDrags.frequencyPreviousY = point.y;
    }
    if (!mView.mDrags.frequency)
        return;
    CUIResynth::Axes& a = mView.mAxes;
    const int32_t fromLeft = point.x - mView.x;
    if (fromLeft < 2 || fromLeft > 6) {
        // The frequency under the drag's start height stays there; moving left zooms out.
        const double held = a.startFrequency + mView.mDrags.frequencyStartHeight * a.hzPerPixel;
        const double factor = std::exp((mView.mDrags.frequencyPreviousX - point.x) / 100.0);
        const double perPixel =
            std::max(CUIResynth::kSmallestSpan / CUIResynth::kDisplayHeight,
                     std::min(CUIResynth::kTopFrequency / CUIResynth::kDisplayHeight,
                              a.hzPerPixel * factor));
        SetFinite(a.hzPerPixel, perPixel);
        SetFinite(a.startFrequency,
                  std::max(0.0, held - mView.mDrags.frequencyStartHeight * a.hzPerPixel));
    }
    const double panned =
        a.startFrequency + (point.y - mView.mDrags.frequencyPreviousY) * a.hzPerPixel;
    SetFinite(a.startFrequency,
              std::max(0.0, std::min(CUIResynth::kTopFrequency -
                                         CUIResynth::kDisplayHeight * a.hzPerPixel,
                                     panned)));
    mView.mDrags.frequencyPreviousX = point.x;
    mView.mDrags.frequencyPreviousY = point.y;
    DropCache();
}

void CUIResynthDisplay::TimeDragStep(int32_t px, int32_t py)
{
    const CResynator* r = mView.PresentDataSet();
    if (!mView.mDrags.time || r == nullptr)
        return;
    CUIResynth::Axes& a = mView.mAxes;
    const double largest = kLargestSpanFactor * Duration(*r);
    if (py < CUIResynth::kTimeStripTop || py > CUIResynth::kTimeStripBottom) {
        // Zoom about the time under the drag's start; moving down zooms out.
        const double offset = mView.mDrags.timeStartX - CUIResynth::kDisplayLeft;
        const double held = a.startTime + offset * a.secondsPerPixel;
        const double factor = std::exp((py - mView.mDrags.timePreviousY) / 100.0);
        const double perPixel =
            std::max(CUIResynth::kSmallestSpan / CUIResynth::kDisplayWidth,
                     std::min(largest / CUIResynth::kDisplayWidth, a.secondsPerPixel * factor));
        SetFinite(a.secondsPerPixel, perPixel);
        SetFinite(a.startTime, std::max(0.0, held - offset * a.secondsPerPixel));
    }
    const double panned = a.startTime + (mView.mDrags.timePreviousX - px) * a.secondsPerPixel;
    SetFinite(
        a.startTime,
        std::max(0.0, std::min(largest - CUIResynth::kDisplayWidth * a.secondsPerPixel, panned)));
    mView.mDrags.timePreviousX = px;
    mView.mDrags.timePreviousY = py;
    DropCache();
}

void CUIResynthDisplay::CreateCache()
{
    mCache = std::make_unique<CUnifiedDC>();
    mCache->CreateOffscreen(CUIResynth::kDisplayWidth, CUIResynth::kDisplayHeight, 24);
    mCacheValid = false;
}

float CUIResynthDisplay::StepX(const Steps& steps, int32_t step) const
{
    return static_cast<float>(Limit(mView.x + CUIResynth::kDisplayLeft + steps.firstX +
                                    static_cast<double>(step) * steps.pixelsPerStep));
}

void CUIResynthDisplay::Line(float x0, float y0, float x1, float y1, uint32_t colour)
{
    mView.renderer->SetColor(colour);
    mView.renderer->MoveTo(x0, y0);
    mView.renderer->LineTo(x1, y1);
}

void CUIResynthDisplay::Text(int32_t tx, int32_t ty, const char* text, uint32_t colour,
                             int32_t flags)
{
    mView.renderer->GetFont().SelectFont(0);
    mView.renderer->SetColor(colour);
    mView.renderer->DrawText(mView.x + tx, mView.y + ty, text, -1, flags, kDisplaySpacing);
}

GUIRect CUIResynthDisplay::ClipToDisplay(bool lines)
{
    GUIRect display = mView.DisplayRect();
    // Lines take both edges of the clip, fills only the left and top ones.
    if (lines) {
        display.right -= 1;
        display.bottom -= 1;
    }
    return ClipTo(display);
}

GUIRect CUIResynthDisplay::ClipTo(const GUIRect& area)
{
    const GUIRect previous = mView.renderer->GetClipRect();
    GUIRect clip;
    if (!IntersectGUIRect(previous, area, clip))
        clip = GUIRect{};
    mView.renderer->SetClipRect(clip);
    return previous;
}

// ---- The display cache ----

void CUIResynthDisplay::CaptureDisplay()
{
    // Only a display painted whole is kept: a redraw of part of the window paints through a
    // smaller clip.
    const GUIRect display = mView.DisplayRect();
    const GUIRect clip = mView.renderer->GetClipRect();
    if (clip.left > display.left || clip.top > display.top || clip.right < display.right ||
        clip.bottom < display.bottom)
        return;
    if (!mCache)
        CreateCache();
    mCache->DrawBitmap(CUnifiedDC::kBlitCopy,
                       GUIRect{0, 0, CUIResynth::kDisplayWidth, CUIResynth::kDisplayHeight},
                       mView.renderer->GetSurface(), display.left, display.top);
    mCacheValid = true;
}

void CUIResynthDisplay::RestoreDisplay()
{
    if (mCache)
        mView.renderer->DrawBitmap(CUnifiedDC::kBlitCopy, mView.DisplayRect(), mCache->GetSurface(),
                                   0, 0);
}

bool CUIResynthDisplay::BeginDisplay(CResynator*& dataSet, Steps& steps, bool waterfall)
{
    if (mCacheValid) {
        RestoreDisplay();
        return false;
    }
    dataSet = mView.PresentDataSet();
    if (dataSet == nullptr)
        return false;
    const CUIResynth::Axes& a = mView.mAxes;
    const double duration = dataSet->GetFrameDuration();
    if (!(duration > 0.0) || !(a.secondsPerPixel > 0.0))
        return false;
    const double end = a.startTime + CUIResynth::kDisplayWidth * a.secondsPerPixel;
    steps.first = dataSet->FrameAtTime(a.startTime);
    // A view that starts and ends within one frame draws no step.
    if (!waterfall && dataSet->FrameAtTime(end) <= steps.first)
        return false;
    // Steps are placed in time, as the time axis places its labels: a frame lies at the time it
    // starts and the last one holds for its own duration, so a whole sound spans the display's
    // width whatever its length. Whole pixels per step would leave up to a step's width per step
    // empty at the right.
    const double endFrame = std::min(end / duration, static_cast<double>(dataSet->GetFrameCount()));
    const double span = std::ceil(endFrame - 1e-9) - steps.first;
    if (!FramesPerStep(span, steps.framesPerStep))
        return false;
    steps.last = static_cast<int32_t>(std::min<double>(steps.first + span, 2.0e9));
    steps.pixelsPerStep = steps.framesPerStep * duration / a.secondsPerPixel;
    steps.firstX = (steps.first * duration - a.startTime) / a.secondsPerPixel;
    return true;
}

void CUIResynthDisplay::EndDisplay()
{
    CaptureDisplay();
}

// ---- Data-set displays ----

template <class Paint> void CUIResynthDisplay::PaintSteps(bool lines, Paint paint)
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, false))
        return;
    const GUIRect previous = ClipToDisplay(lines);
    {
        TruncatingRounding rounding;
        paint(*r, s);
    }
    mView.renderer->SetClipRect(previous);
    EndDisplay();
}

template <class ColourAt>
void CUIResynthDisplay::DrawPartialLines(CResynator& r, const Steps& s, ColourAt colourAt)
{
    const CUIResynth::Axes& a = mView.mAxes;
    const float bottom = static_cast<float>(mView.y + CUIResynth::kDisplayBottom);
    const int32_t partials = r.GetPartialCount();
    const int32_t lastFrame = r.GetFrameCount() - 1;
    for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
        const float px = StepX(s, step);
        const float pw = static_cast<float>(s.pixelsPerStep);
        // The last frame holds for its own duration.
        const int32_t next = std::min(frame + 1, lastFrame);
        for (int32_t i = 1; i < partials; ++i) {
            const double h1 = (r.GetPartialFrequency(i, frame) - a.startFrequency) / a.hzPerPixel;
            const double h2 = (r.GetPartialFrequency(i, next) - a.startFrequency) / a.hzPerPixel;
            uint32_t colour = 0;
            if (h1 >= 0.0 && h1 <= 257.0 && h2 >= 0.0 && h2 <= 257.0 && colourAt(i, frame, colour))
                Line(px, bottom - static_cast<float>(h1), px + pw, bottom - static_cast<float>(h2),
                     colour);
        }
    }
}

void CUIResynthDisplay::FillLevel(const GUIRect& area, double level)
{
    mView.renderer->SetColor(mView.MapColor(static_cast<float>(level * level)));
    mView.renderer->FillRect(area, 1.0f);
}

void CUIResynthDisplay::DrawSineSpectrum()
{
    PaintSteps(true, [this](CResynator& r, const Steps& s) {
        DrawPartialLines(r, s, [this, &r](int32_t i, int32_t frame, uint32_t& colour) {
            const double level = r.GetPartialLevel(i, frame) + 1.0;
            if (!(level > 0.0 && level <= 1.0))
                return false;
            colour = mView.MapColor(static_cast<float>(level * level));
            return true;
        });
    });
}

void CUIResynthDisplay::DrawPanSpectrum()
{
    PaintSteps(true, [this](CResynator& r, const Steps& s) {
        DrawPartialLines(r, s, [&r](int32_t i, int32_t frame, uint32_t& colour) {
            // Hard left blue, centre green-grey, hard right red.
            const double pan = r.GetPartialPan(i, frame);
            const double q = std::isfinite(pan) ? std::clamp((pan + 1.0) / 2.0, 0.0, 1.0) : 0.5;
            const uint32_t red = 99 + static_cast<uint32_t>(156.0 * q);
            const uint32_t green = 177 - static_cast<uint32_t>(708.0 * (q - 0.5) * (q - 0.5));
            const uint32_t blue = 99 + static_cast<uint32_t>(156.0 * (1.0 - q));
            colour = red | (green << 8) | (blue << 16);
            return true;
        });
    });
}

void CUIResynthDisplay::DrawResidualSpectrum()
{
    PaintSteps(false, [this](CResynator& r, const Steps& s) {
        const CUIResynth::Axes& a = mView.mAxes;
        const int32_t size = r.GetFFTSize();
        const double binWidth = size > 0 ? static_cast<double>(r.GetSampleRate()) / size : 0.0;
        const int32_t bottom = mView.y + CUIResynth::kDisplayBottom;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            // Neighbouring steps share their edge pixel column, so no gap opens between them.
            const int32_t left = Pixel(StepX(s, step));
            const int32_t right = Pixel(StepX(s, step + 1));
            for (int32_t k = 0; k < size / 2; ++k) {
                const double h1 = (k * binWidth - a.startFrequency) / a.hzPerPixel;
                const double h2 = ((k + 1) * binWidth - a.startFrequency) / a.hzPerPixel;
                const double level = r.GetResidualLevel(k, frame) + 1.0;
                if (h1 >= 0.0 && h1 <= 257.0 && level >= 0.0 && level <= 1.0)
                    FillLevel(GUIRect{left, bottom - Pixel(h2), right, bottom - Pixel(h1)}, level);
            }
        }
    });
}

void CUIResynthDisplay::DrawFilterView()
{
    PaintSteps(false, [this](CResynator& r, const Steps& s) {
        const CUIResynth::Axes& a = mView.mAxes;
        const int32_t bottom = mView.y + CUIResynth::kDisplayBottom;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            const int32_t left = Pixel(StepX(s, step));
            const int32_t right = Pixel(StepX(s, step + 1));
            double below = 0.0;
            for (int32_t n = 0; n < CResynator::kBands; ++n) {
                // Sixth-octave bands from 21.5 Hz up.
                const double logFreq = 0.375 + n / 96.0;
                const double hz = std::exp2(16.0 * logFreq) * 22050.0 / 65536.0;
                const double h = (hz - a.startFrequency) / a.hzPerPixel;
                const double level = r.GetBandEnvelope(frame, static_cast<float>(logFreq)) + 1.0;
                if (level >= 0.0 && level <= 1.0)
                    FillLevel(GUIRect{left, bottom - Pixel(h), right, bottom - Pixel(below)},
                              level);
                below = h;
            }
        }
    });
}

void CUIResynthDisplay::DrawWaterfall()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, true))
        return;
    // Rows are the partials but slot 0 and the two highest; fewer than 3 slots leave none.
    const int32_t rows = r->GetPartialCount() - 2;
    if (rows >= 1) {
        TruncatingRounding rounding;
        float horizon[CUIResynth::kDisplayWidth];
        std::fill(std::begin(horizon), std::end(horizon), 1000.0f);
        const double d = kWaterfallDepth / rows;
        const float left = static_cast<float>(mView.x + CUIResynth::kDisplayLeft);
        const float top = static_cast<float>(mView.y + CUIResynth::kDisplayTop);
        const float back = static_cast<float>((rows - 1) * d);
        Line(static_cast<float>(mView.x + 3), top + back + 90.0f, static_cast<float>(mView.x + 3),
             top + back + 10.0f, kOutline);
        mView.renderer->LineTo(static_cast<float>(mView.x + 2 + (rows - 1) / 2),
                               top + static_cast<float>(d) + 10.0f);
        mView.renderer->LineTo(static_cast<float>(mView.x + CUIResynth::kDisplayRight),
                               top + static_cast<float>(d) + 10.0f);
        const int32_t lastFrame = r->GetFrameCount() - 1;
        int32_t drawn = 0;
        for (int32_t i = rows - 1; i >= 1; --i) {
            ++drawn;
            const int32_t shift = drawn / 2;
            bool penDown = false;
            int32_t previousColumn = -1;
            int32_t frame = s.first;
            // A point per step at the time its frame starts, and one more where the last frame
            // ends, which holds the last frame's level: the rows then reach the right edge.
            for (int32_t step = 0;; ++step, frame += s.framesPerStep) {
                const double exact = shift + step * s.pixelsPerStep;
                if (!(exact < CUIResynth::kDisplayWidth + s.pixelsPerStep) || frame > s.last)
                    break;
                const int32_t column = Pixel(exact);
                const double m = r->GetPartialLevel(i, std::min(frame, lastFrame)) + 1.0;
                const double p = i * d - 80.0 * m + 90.0;
                const int32_t c = std::clamp(column, 0, CUIResynth::kDisplayWidth - 1);
                if (m >= 0.0 && m <= 1.0 && p >= 0.0 && p < 258.0) {
                    if (p < horizon[c]) {
                        mView.renderer->SetColor(mView.MapColor(
                            static_cast<float>(std::clamp(0.98 * m * m + 0.02, 0.0, 1.0))));
                        const float px = left + static_cast<float>(column);
                        const float py = top + static_cast<float>(p);
                        if (penDown)
                            mView.renderer->LineTo(px, py);
                        else
                            mView.renderer->MoveTo(px, py);
                        penDown = true;
                    } else {
                        penDown = false;
                    }
                } else {
                    penDown = false;
                }
                // The horizon follows the row, and is filled in straight between far points.
                const float newHorizon = std::min(horizon[c], static_cast<float>(Limit(p)));
                if (previousColumn >= 0 && previousColumn < c - 1) {
                    const float from = horizon[previousColumn];
                    for (int32_t k = previousColumn + 1; k < c; ++k) {
                        const float t = static_cast<float>(k - previousColumn) /
                                        static_cast<float>(c - previousColumn);
                        horizon[k] = std::min(horizon[k], from + (newHorizon - from) * t);
                    }
                }
                horizon[c] = newHorizon;
                previousColumn = c;
            }
        }
    }
    EndDisplay();
}

// ---- The live analysis ----

void CUIResynthDisplay::DrawProgress()
{
    char text[64];
    CSMSAnalyzer& analyzer = mView.GetAnalyzer();
    std::snprintf(text, sizeof text, "Analyzing sample... %3.0f%% completed",
                  static_cast<double>(analyzer.GetProgress()));
    // The header stays while the analysis runs; its second line tells how far it has come.
    DrawAnalyzerOptions(text);
    if (analyzer.GetSoundType() == CSMSAnalyzer::kPartialTracks) {
        Text(52, 70, text, kWhite);
        return;
    }
    // The last frames found, 4 pixels apart, on fixed axes that the axis painters then show.
    mView.mAxes.secondsPerPixel = kProgressSecondsPerPixel;
    mView.mAxes.hzPerPixel = kProgressTopFrequency / CUIResynth::kDisplayHeight;
    mView.mAxes.startFrequency = 0.0;
    const int32_t frames = analyzer.GetFrameCount();
    const int32_t first = frames < kProgressFrames + 1 ? 1 : frames - kProgressFrames;
    mView.mAxes.startTime = (first - 1) * kProgressFrameSeconds;
    const float bottom = static_cast<float>(mView.y + CUIResynth::kDisplayBottom);
    // The frames stay under the header: their highest peaks would run through its second line,
    // the one that tells the progress.
    const GUIRect previous =
        ClipTo(GUIRect{mView.x, mView.y + kHeaderLineY + CGLFont::GetFontHeight(0) + 2,
                       mView.x + mView.width, mView.y + mView.height});
    for (int32_t k = 1; k <= kProgressFrames; ++k) {
        const int32_t i = first + k - 1;
        if (i > frames)
            break;
        const float* freqsBefore = analyzer.GetFramePeakFreqs(i - 1);
        const float* magsBefore = analyzer.GetFramePeakMags(i - 1);
        const float* freqs = analyzer.GetFramePeakFreqs(i);
        if (freqsBefore == nullptr || magsBefore == nullptr || freqs == nullptr)
            continue;
        // Only the peaks both frames have are joined.
        const int32_t peaks =
            std::min(analyzer.GetFramePeakCount(i - 1), analyzer.GetFramePeakCount(i));
        const float px = static_cast<float>(mView.x + CUIResynth::kDisplayLeft + 4 * k);
        for (int32_t j = 0; j < peaks; ++j) {
            const double h0 = freqsBefore[j] / mView.mAxes.hzPerPixel;
            const double h1 = freqs[j] / mView.mAxes.hzPerPixel;
            if (!(h0 >= 0.0 && h0 < 257.0 && h1 >= 0.0 && h1 < 257.0))
                continue;
            const double a = (magsBefore[j] + 100.0) / 100.0;
            if (a >= 0.0 && a <= 1.0)
                Line(px - 4.0f, bottom - static_cast<float>(h0), px,
                     bottom - static_cast<float>(h1), mView.MapColor(static_cast<float>(a * a)));
        }
    }
    mView.renderer->SetClipRect(previous);
}

// ---- Voice markers, axes and the header ----

void CUIResynthDisplay::DrawVoiceMarkers()
{
    const CResynator* r = mView.PresentDataSet();
    if (r == nullptr || r->GetPartialCount() <= 0 || !(mView.mAxes.secondsPerPixel > 0.0))
        return;
    const GUIRect previous = ClipToDisplay();
    const int32_t c = r->GetPartialCount();
    const double d = kWaterfallDepth / c;
    const float top = static_cast<float>(mView.y + CUIResynth::kDisplayTop);
    for (int32_t v = 0; v < CUIResynth::kVoiceSlots; ++v) {
        if (mView.mVoices[v] < 0)
            continue;
        const double e = (mView.mVoices[v] * static_cast<double>(r->GetFrameDuration()) -
                          mView.mAxes.startTime) /
                         mView.mAxes.secondsPerPixel;
        if (!(e >= 0.0 && e <= CUIResynth::kDisplayWidth))
            continue;
        const float ex = static_cast<float>(e);
        if (mView.mViewMode == CUIResynth::kViewModeDefault) {
            // Along the waterfall's depth.
            Line(static_cast<float>(mView.x + 3) + ex, top + static_cast<float>((c - 1) * d + 90.0),
                 static_cast<float>(mView.x + 3) + ex, top + static_cast<float>((c - 1) * d + 10.0),
                 kWhite);
            mView.renderer->LineTo(static_cast<float>(mView.x + 2 + (c - 1) / 2) + ex,
                                   top + static_cast<float>(d + 10.0));
        } else {
            Line(static_cast<float>(mView.x + CUIResynth::kDisplayLeft) + ex, top,
                 static_cast<float>(mView.x + CUIResynth::kDisplayLeft) + ex,
                 static_cast<float>(mView.y + CUIResynth::kDisplayBottom), kWhite);
        }
    }
    mView.renderer->SetClipRect(previous);
}

void CUIResynthDisplay::DrawAxisLabels()
{
    if (mView.PresentDataSet() == nullptr)
        return;
    const CUIResynth::Axes& a = mView.mAxes;
    double unit = 0.0;
    if (!(a.secondsPerPixel > 0.0) ||
        !AxisUnit(CUIResynth::kDisplayWidth * a.secondsPerPixel / 10.0, unit))
        return;
    const char* format = unit < 0.1 ? "%1.3f" : unit < 1.0 ? "%1.1f" : "%1.0f";
    mView.renderer->GetFont().SelectFont(0);
    char text[64];
    int32_t nextFree = INT32_MIN; // the first column after the last label drawn and its gap
    const auto label = [&](double t, int32_t c) {
        const float tx = static_cast<float>(mView.x + CUIResynth::kDisplayLeft + c);
        Line(tx, static_cast<float>(mView.y + 283), tx, static_cast<float>(mView.y + 289), kWhite);
        std::snprintf(text, sizeof text, format, t);
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        // A label that would run into the one before it is left out (the tick mark stays).
        const int32_t width = mView.renderer->GetFont().GetTextWidth(text) / 4; // quarter pixels
        const int32_t left = c < 2 * n ? c : c - width / 2;
        if (left < nextFree || !(c < 2 * n || c < CUIResynth::kDisplayWidth - 2 * n))
            return;
        nextFree = left + width + kLabelGap;
        if (c < 2 * n)
            Text(CUIResynth::kDisplayLeft + c, 290, text, kWhite, kLeftText);
        else
            Text(CUIResynth::kDisplayLeft + c, 290, text, kWhite, kCentredText);
    };
    ForEachLabel(a.startTime, a.secondsPerPixel, unit, CUIResynth::kDisplayWidth, label);
}

void CUIResynthDisplay::DrawFrequencyAxis()
{
    const CUIResynth::Axes& a = mView.mAxes;
    double unit = 0.0;
    if (!(a.hzPerPixel > 0.0) || !AxisUnit(CUIResynth::kDisplayHeight * a.hzPerPixel / 3.0, unit))
        return;
    mView.renderer->SetColor(kWhite);
    char text[64];
    const auto label = [&](double f, int32_t h) {
        const float ty = static_cast<float>(mView.y + CUIResynth::kDisplayBottom - h);
        Line(static_cast<float>(mView.x + 642), ty, static_cast<float>(mView.x + 646), ty, kWhite);
        if (unit < 0.1)
            std::snprintf(text, sizeof text, "%1.3f", f);
        else if (unit < 1.0)
            std::snprintf(text, sizeof text, "%1.1f", f);
        else if (unit < 1000.0)
            std::snprintf(text, sizeof text, "%1.0f", f);
        else
            std::snprintf(text, sizeof text, "%1.2fk", f / 1000.0);
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        int32_t flags = -1;
        if (h < 2 * n)
            flags = kLeftText;
        else if (h < CUIResynth::kDisplayHeight - 2 * n)
            flags = kCentredText;
        if (flags >= 0) {
            mView.renderer->SetColor(kWhite);
            mView.renderer->DrawTextVertical(mView.x + 648,
                                             mView.y + CUIResynth::kDisplayBottom - h, text, flags,
                                             kDisplaySpacing, 0);
        }
    };
    ForEachLabel(a.startFrequency, a.hzPerPixel, unit, CUIResynth::kDisplayHeight, label);
}

void CUIResynthDisplay::DrawAnalyzerOptions(const char* secondLine)
{
    CPIBase* parameters = mView.Parameters();
    Text(10, 7, "Analyzer Options", kWhite);
    Text(100, 7, "Sound type:", kCaption);
    Text(220, 7, "Window size:", kCaption);
    if (parameters != nullptr) {
        CUIMenuResource& menus = parameters->GetMenuResource();
        Text(160, 7, menus.GetLabel(CUIResynth::kMenuSoundType, mView.GetAnalyzer().GetSoundType()),
             kValue);
        Text(280, 7,
             menus.GetLabel(CUIResynth::kMenuWindowSize, mView.GetAnalyzer().GetWindowSizeType()),
             kValue);
    } else {
        Text(160, 7, "error", kValue);
        Text(280, 7, "error", kValue);
    }
    if (secondLine != nullptr)
        Text(10, kHeaderLineY, secondLine, kWhite);
    else if (const CResynator* r = mView.DataSet())
        Text(10, kHeaderLineY, r->GetName(), kWhite);
}

void CUIResynthDisplay::DrawSampleKey()
{
    CPIBase* parameters = mView.Parameters();
    Text(420, 7, "Sample key", kWhite);
    Text(480, 7, "Semitone:", kCaption);
    Text(565, 7, "Fine:", kCaption);
    if (parameters == nullptr)
        return;
    char text[32] = {};
    parameters->GetSampleTuneText(1, text, sizeof text);
    Text(535, 7, text, kValue);
    std::memset(text, 0, sizeof text);
    parameters->GetSampleTuneText(2, text, sizeof text);
    Text(590, 7, text, kValue);
}
