// The resynthesis view's painters: waterfall, sine, residual and pan spectra, band envelopes,
// the live analysis, voice markers, both axes, the header boxes and the display cache.
#include "editor/UIResynth.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/SMSAnalyzer.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "gui/UnifiedDC.h"

namespace {

constexpr uint32_t kDisplayWhite = 0xFFFFFF;
constexpr uint32_t kDisplayCaption = 0xC8C8C8;
constexpr uint32_t kDisplayValue = 0xB4FAFA;
constexpr uint32_t kOutline = 0xC0C0C0;
constexpr int32_t kTextFlags = CUnifiedDC::kTextTransparent;
constexpr int32_t kDisplayCentredText = CUnifiedDC::kTextTransparent | CUnifiedDC::kTextCentre;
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

} // namespace

float CUIResynth::StepX(const Steps& steps, int32_t step) const
{
    return static_cast<float>(
        Limit(x + kDisplayLeft + steps.firstX + static_cast<double>(step) * steps.pixelsPerStep));
}

void CUIResynth::Line(float x0, float y0, float x1, float y1, uint32_t colour)
{
    renderer->SetColor(colour);
    renderer->MoveTo(x0, y0);
    renderer->LineTo(x1, y1);
}

void CUIResynth::Text(int32_t tx, int32_t ty, const char* text, uint32_t colour, int32_t flags)
{
    renderer->GetFont().SelectFont(0);
    renderer->SetColor(colour);
    renderer->DrawText(x + tx, y + ty, text, -1, flags, kDisplaySpacing);
}

GUIRect CUIResynth::ClipToDisplay(bool lines)
{
    const GUIRect previous = renderer->GetClipRect();
    GUIRect display = DisplayRect();
    // Lines take both edges of the clip, fills only the left and top ones.
    if (lines) {
        display.right -= 1;
        display.bottom -= 1;
    }
    GUIRect clip;
    if (!IntersectGUIRect(previous, display, clip))
        clip = GUIRect{};
    renderer->SetClipRect(clip);
    return previous;
}

// ---- The display cache ----

void CUIResynth::CaptureDisplay()
{
    // Only a display painted whole is kept: a redraw of part of the window paints through a
    // smaller clip.
    const GUIRect display = DisplayRect();
    const GUIRect clip = renderer->GetClipRect();
    if (!mCache || clip.left > display.left || clip.top > display.top ||
        clip.right < display.right || clip.bottom < display.bottom)
        return;
    mCache->DrawBitmap(CUnifiedDC::kBlitCopy, GUIRect{0, 0, kDisplayWidth, kDisplayHeight},
                       renderer->GetSurface(), display.left, display.top);
    mCacheValid = true;
}

void CUIResynth::RestoreDisplay()
{
    if (mCache)
        renderer->DrawBitmap(CUnifiedDC::kBlitCopy, DisplayRect(), mCache->GetSurface(), 0, 0);
}

bool CUIResynth::BeginDisplay(CResynator*& dataSet, Steps& steps, bool waterfall)
{
    if (mCacheValid) {
        RestoreDisplay();
        return false;
    }
    dataSet = PresentDataSet();
    if (dataSet == nullptr)
        return false;
    const Axes& a = mAxes;
    const double duration = dataSet->GetFrameDuration();
    if (!(duration > 0.0) || !(a.secondsPerPixel > 0.0))
        return false;
    const double end = a.startTime + kDisplayWidth * a.secondsPerPixel;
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

void CUIResynth::EndDisplay()
{
    CaptureDisplay();
}

// ---- Data-set displays ----

void CUIResynth::DrawSineSpectrum()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, false))
        return;
    const GUIRect previous = ClipToDisplay(true);
    {
        TruncatingRounding rounding;
        const Axes& a = mAxes;
        const float bottom = static_cast<float>(y + kDisplayBottom);
        const int32_t partials = r->GetPartialCount();
        const int32_t lastFrame = r->GetFrameCount() - 1;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            const float px = StepX(s, step);
            const float pw = static_cast<float>(s.pixelsPerStep);
            // The last frame holds for its own duration.
            const int32_t next = std::min(frame + 1, lastFrame);
            for (int32_t i = 1; i < partials; ++i) {
                const double h1 =
                    (r->GetPartialFrequency(i, frame) - a.startFrequency) / a.hzPerPixel;
                const double h2 =
                    (r->GetPartialFrequency(i, next) - a.startFrequency) / a.hzPerPixel;
                const double level = r->GetPartialLevel(i, frame) + 1.0;
                if (h1 >= 0.0 && h1 <= 257.0 && h2 >= 0.0 && h2 <= 257.0 && level > 0.0 &&
                    level <= 1.0)
                    Line(px, bottom - static_cast<float>(h1), px + pw,
                         bottom - static_cast<float>(h2),
                         MapColor(static_cast<float>(level * level)));
            }
        }
    }
    renderer->SetClipRect(previous);
    EndDisplay();
}

void CUIResynth::DrawPanSpectrum()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, false))
        return;
    const GUIRect previous = ClipToDisplay(true);
    {
        TruncatingRounding rounding;
        const Axes& a = mAxes;
        const float bottom = static_cast<float>(y + kDisplayBottom);
        const int32_t partials = r->GetPartialCount();
        const int32_t lastFrame = r->GetFrameCount() - 1;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            const float px = StepX(s, step);
            const float pw = static_cast<float>(s.pixelsPerStep);
            const int32_t next = std::min(frame + 1, lastFrame);
            for (int32_t i = 1; i < partials; ++i) {
                const double h1 =
                    (r->GetPartialFrequency(i, frame) - a.startFrequency) / a.hzPerPixel;
                const double h2 =
                    (r->GetPartialFrequency(i, next) - a.startFrequency) / a.hzPerPixel;
                if (!(h1 >= 0.0 && h1 <= 257.0 && h2 >= 0.0 && h2 <= 257.0))
                    continue;
                // Hard left blue, centre green-grey, hard right red.
                const double pan = r->GetPartialPan(i, frame);
                const double q = std::isfinite(pan) ? std::clamp((pan + 1.0) / 2.0, 0.0, 1.0) : 0.5;
                const uint32_t red = 99 + static_cast<uint32_t>(156.0 * q);
                const uint32_t green = 177 - static_cast<uint32_t>(708.0 * (q - 0.5) * (q - 0.5));
                const uint32_t blue = 99 + static_cast<uint32_t>(156.0 * (1.0 - q));
                Line(px, bottom - static_cast<float>(h1), px + pw, bottom - static_cast<float>(h2),
                     red | (green << 8) | (blue << 16));
            }
        }
    }
    renderer->SetClipRect(previous);
    EndDisplay();
}

void CUIResynth::DrawResidualSpectrum()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, false))
        return;
    const GUIRect previous = ClipToDisplay();
    {
        TruncatingRounding rounding;
        const Axes& a = mAxes;
        const int32_t size = r->GetFFTSize();
        const double binWidth = size > 0 ? static_cast<double>(r->GetSampleRate()) / size : 0.0;
        const int32_t bottom = y + kDisplayBottom;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            // Neighbouring steps share their edge pixel column, so no gap opens between them.
            const int32_t left = Pixel(StepX(s, step));
            const int32_t right = Pixel(StepX(s, step + 1));
            for (int32_t k = 0; k < size / 2; ++k) {
                const double h1 = (k * binWidth - a.startFrequency) / a.hzPerPixel;
                const double h2 = ((k + 1) * binWidth - a.startFrequency) / a.hzPerPixel;
                const double level = r->GetResidualLevel(k, frame) + 1.0;
                if (!(h1 >= 0.0 && h1 <= 257.0 && level >= 0.0 && level <= 1.0))
                    continue;
                renderer->SetColor(MapColor(static_cast<float>(level * level)));
                renderer->FillRect(GUIRect{left, bottom - Pixel(h2), right, bottom - Pixel(h1)},
                                   1.0f);
            }
        }
    }
    renderer->SetClipRect(previous);
    EndDisplay();
}

void CUIResynth::DrawFilterView()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, false))
        return;
    const GUIRect previous = ClipToDisplay();
    {
        TruncatingRounding rounding;
        const Axes& a = mAxes;
        const int32_t bottom = y + kDisplayBottom;
        for (int32_t frame = s.first, step = 0; frame < s.last; frame += s.framesPerStep, ++step) {
            const int32_t left = Pixel(StepX(s, step));
            const int32_t right = Pixel(StepX(s, step + 1));
            double below = 0.0;
            for (int32_t n = 0; n < CResynator::kBands; ++n) {
                // Sixth-octave bands from 21.5 Hz up.
                const double logFreq = 0.375 + n / 96.0;
                const double hz = std::exp2(16.0 * logFreq) * 22050.0 / 65536.0;
                const double h = (hz - a.startFrequency) / a.hzPerPixel;
                const double level = r->GetBandEnvelope(frame, static_cast<float>(logFreq)) + 1.0;
                if (level >= 0.0 && level <= 1.0) {
                    renderer->SetColor(MapColor(static_cast<float>(level * level)));
                    renderer->FillRect(
                        GUIRect{left, bottom - Pixel(h), right, bottom - Pixel(below)}, 1.0f);
                }
                below = h;
            }
        }
    }
    renderer->SetClipRect(previous);
    EndDisplay();
}

void CUIResynth::DrawWaterfall()
{
    CResynator* r = nullptr;
    Steps s;
    if (!BeginDisplay(r, s, true))
        return;
    // Rows are the partials but slot 0 and the two highest; fewer than 3 slots leave none.
    const int32_t rows = r->GetPartialCount() - 2;
    if (rows >= 1) {
        TruncatingRounding rounding;
        float horizon[kDisplayWidth];
        std::fill(std::begin(horizon), std::end(horizon), 1000.0f);
        const double d = kWaterfallDepth / rows;
        const float left = static_cast<float>(x + kDisplayLeft);
        const float top = static_cast<float>(y + kDisplayTop);
        const float back = static_cast<float>((rows - 1) * d);
        Line(static_cast<float>(x + 3), top + back + 90.0f, static_cast<float>(x + 3),
             top + back + 10.0f, kOutline);
        renderer->LineTo(static_cast<float>(x + 2 + (rows - 1) / 2),
                         top + static_cast<float>(d) + 10.0f);
        renderer->LineTo(static_cast<float>(x + kDisplayRight),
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
                if (!(exact < kDisplayWidth + s.pixelsPerStep) || frame > s.last)
                    break;
                const int32_t column = Pixel(exact);
                const double m = r->GetPartialLevel(i, std::min(frame, lastFrame)) + 1.0;
                const double p = i * d - 80.0 * m + 90.0;
                const int32_t c = std::clamp(column, 0, kDisplayWidth - 1);
                if (m >= 0.0 && m <= 1.0 && p >= 0.0 && p < 258.0) {
                    if (p < horizon[c]) {
                        renderer->SetColor(MapColor(
                            static_cast<float>(std::clamp(0.98 * m * m + 0.02, 0.0, 1.0))));
                        const float px = left + static_cast<float>(column);
                        const float py = top + static_cast<float>(p);
                        if (penDown)
                            renderer->LineTo(px, py);
                        else
                            renderer->MoveTo(px, py);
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

void CUIResynth::DrawProgress()
{
    char text[64];
    CSMSAnalyzer& analyzer = *mAnalyzer;
    std::snprintf(text, sizeof text, "Analyzing sample... %3.0f%% completed",
                  static_cast<double>(analyzer.GetProgress()));
    // The header stays while the analysis runs; its second line tells how far it has come.
    DrawAnalyzerOptions(text);
    if (analyzer.GetSoundType() == CSMSAnalyzer::kPartialTracks) {
        Text(52, 70, text, kDisplayWhite);
        return;
    }
    // The last frames found, 4 pixels apart, on fixed axes that the axis painters then show.
    mAxes.secondsPerPixel = kProgressSecondsPerPixel;
    mAxes.hzPerPixel = kProgressTopFrequency / kDisplayHeight;
    mAxes.startFrequency = 0.0;
    const int32_t frames = analyzer.GetFrameCount();
    const int32_t first = frames < kProgressFrames + 1 ? 1 : frames - kProgressFrames;
    mAxes.startTime = (first - 1) * kProgressFrameSeconds;
    const float bottom = static_cast<float>(y + kDisplayBottom);
    // The frames stay under the header: their highest peaks would run through its second line,
    // the one that tells the progress.
    const GUIRect previous = renderer->GetClipRect();
    const GUIRect belowHeader{x, y + kHeaderLineY + CGLFont::GetFontHeight(0) + 2, x + width,
                              y + height};
    GUIRect clip;
    if (!IntersectGUIRect(previous, belowHeader, clip))
        clip = GUIRect{};
    renderer->SetClipRect(clip);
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
        const float px = static_cast<float>(x + kDisplayLeft + 4 * k);
        for (int32_t j = 0; j < peaks; ++j) {
            const double h0 = freqsBefore[j] / mAxes.hzPerPixel;
            const double h1 = freqs[j] / mAxes.hzPerPixel;
            if (!(h0 >= 0.0 && h0 < 257.0 && h1 >= 0.0 && h1 < 257.0))
                continue;
            const double a = (magsBefore[j] + 100.0) / 100.0;
            if (a >= 0.0 && a <= 1.0)
                Line(px - 4.0f, bottom - static_cast<float>(h0), px,
                     bottom - static_cast<float>(h1), MapColor(static_cast<float>(a * a)));
        }
    }
    renderer->SetClipRect(previous);
}

// ---- Voice markers, axes and the header ----

void CUIResynth::DrawVoiceMarkers()
{
    const CResynator* r = PresentDataSet();
    if (r == nullptr || r->GetPartialCount() <= 0 || !(mAxes.secondsPerPixel > 0.0))
        return;
    const GUIRect previous = ClipToDisplay();
    const int32_t c = r->GetPartialCount();
    const double d = kWaterfallDepth / c;
    const float top = static_cast<float>(y + kDisplayTop);
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        if (mVoices[v] < 0)
            continue;
        const double e =
            (mVoices[v] * static_cast<double>(r->GetFrameDuration()) - mAxes.startTime) /
            mAxes.secondsPerPixel;
        if (!(e >= 0.0 && e <= kDisplayWidth))
            continue;
        const float ex = static_cast<float>(e);
        if (mViewMode == kViewModeDefault) {
            // Along the waterfall's depth.
            Line(static_cast<float>(x + 3) + ex, top + static_cast<float>((c - 1) * d + 90.0),
                 static_cast<float>(x + 3) + ex, top + static_cast<float>((c - 1) * d + 10.0),
                 kDisplayWhite);
            renderer->LineTo(static_cast<float>(x + 2 + (c - 1) / 2) + ex,
                             top + static_cast<float>(d + 10.0));
        } else {
            Line(static_cast<float>(x + kDisplayLeft) + ex, top,
                 static_cast<float>(x + kDisplayLeft) + ex, static_cast<float>(y + kDisplayBottom),
                 kDisplayWhite);
        }
    }
    renderer->SetClipRect(previous);
}

void CUIResynth::DrawAxisLabels()
{
    if (PresentDataSet() == nullptr)
        return;
    const Axes& a = mAxes;
    double unit = 0.0;
    if (!(a.secondsPerPixel > 0.0) || !AxisUnit(kDisplayWidth * a.secondsPerPixel / 10.0, unit))
        return;
    const char* format = unit < 0.1 ? "%1.3f" : unit < 1.0 ? "%1.1f" : "%1.0f";
    const double firstIndex = std::floor(a.startTime / unit);
    renderer->GetFont().SelectFont(0);
    char text[64];
    int32_t nextFree = INT32_MIN; // the first column after the last label drawn and its gap
    for (int32_t k = 0; k < kMostLabels; ++k) {
        const double t = (firstIndex + k) * unit;
        const double column = (t - a.startTime) / a.secondsPerPixel;
        if (!(column < kDisplayWidth))
            break;
        if (column < 0.0)
            continue;
        const int32_t c = static_cast<int32_t>(column);
        const float tx = static_cast<float>(x + kDisplayLeft + c);
        Line(tx, static_cast<float>(y + 283), tx, static_cast<float>(y + 289), kDisplayWhite);
        std::snprintf(text, sizeof text, format, t);
        const int32_t n = static_cast<int32_t>(std::strlen(text));
        // A label that would run into the one before it is left out (the tick mark stays).
        const int32_t width = renderer->GetFont().GetTextWidth(text) / 4; // quarter pixels
        const int32_t left = c < 2 * n ? c : c - width / 2;
        if (left < nextFree || !(c < 2 * n || c < kDisplayWidth - 2 * n))
            continue;
        nextFree = left + width + kLabelGap;
        if (c < 2 * n)
            Text(kDisplayLeft + c, 290, text, kDisplayWhite, kTextFlags);
        else
            Text(kDisplayLeft + c, 290, text, kDisplayWhite, kDisplayCentredText);
    }
}

void CUIResynth::DrawFrequencyAxis()
{
    const Axes& a = mAxes;
    double unit = 0.0;
    if (!(a.hzPerPixel > 0.0) || !AxisUnit(kDisplayHeight * a.hzPerPixel / 3.0, unit))
        return;
    const double firstIndex = std::floor(a.startFrequency / unit);
    renderer->SetColor(kDisplayWhite);
    char text[64];
    for (int32_t k = 0; k < kMostLabels; ++k) {
        const double f = (firstIndex + k) * unit;
        const double height = (f - a.startFrequency) / a.hzPerPixel;
        if (!(height < kDisplayHeight))
            break;
        if (height < 0.0)
            continue;
        const int32_t h = static_cast<int32_t>(height);
        const float ty = static_cast<float>(y + kDisplayBottom - h);
        Line(static_cast<float>(x + 642), ty, static_cast<float>(x + 646), ty, kDisplayWhite);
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
            flags = kTextFlags;
        else if (h < kDisplayHeight - 2 * n)
            flags = kDisplayCentredText;
        if (flags >= 0) {
            renderer->SetColor(kDisplayWhite);
            renderer->DrawTextVertical(x + 648, y + kDisplayBottom - h, text, flags,
                                       kDisplaySpacing, 0);
        }
    }
}

void CUIResynth::DrawAnalyzerOptions(const char* secondLine)
{
    CPIBase* parameters = Parameters();
    Text(10, 7, "Analyzer Options", kDisplayWhite);
    Text(100, 7, "Sound type:", kDisplayCaption);
    Text(220, 7, "Window size:", kDisplayCaption);
    if (parameters != nullptr) {
        CUIMenuResource& menus = parameters->GetMenuResource();
        Text(160, 7, menus.GetLabel(kMenuSoundType, mAnalyzer->GetSoundType()), kDisplayValue);
        Text(280, 7, menus.GetLabel(kMenuWindowSize, mAnalyzer->GetWindowSizeType()),
             kDisplayValue);
    } else {
        Text(160, 7, "error", kDisplayValue);
        Text(280, 7, "error", kDisplayValue);
    }
    if (secondLine != nullptr)
        Text(10, kHeaderLineY, secondLine, kDisplayWhite);
    else if (const CResynator* r = DataSet())
        Text(10, kHeaderLineY, r->GetName(), kDisplayWhite);
}

void CUIResynth::DrawSampleKey()
{
    CPIBase* parameters = Parameters();
    Text(420, 7, "Sample key", kDisplayWhite);
    Text(480, 7, "Semitone:", kDisplayCaption);
    Text(565, 7, "Fine:", kDisplayCaption);
    if (parameters == nullptr)
        return;
    char text[32] = {};
    parameters->GetSampleTuneText(1, text, sizeof text);
    Text(535, 7, text, kDisplayValue);
    std::memset(text, 0, sizeof text);
    parameters->GetSampleTuneText(2, text, sizeof text);
    Text(590, 7, text, kDisplayValue);
}
