// The resynthesis view's painters: waterfall, sine, residual and pan spectra, band envelopes,
// the live analysis, voice markers, both axes, the header boxes and the display cache.
//
// User-interface thread only. Owned by the resynthesis view, which chooses the painters by its
// view mode; they paint at the view's offsets from the view's axes and data set. Painting
// allocates nothing but the cache surface, once, at the first whole paint (CreateCache).
#pragma once

#include <cstdint>
#include <memory>

#include "editor/UIResynthPart.h"
#include "gui/GUIRect.h"
#include "gui/UnifiedDC.h"

class CResynator;

class CUIResynthDisplay : public CUIResynthPart
{
public:
    using CUIResynthPart::CUIResynthPart;
    ~CUIResynthDisplay();

    // The header's and the scales' colours and text placements, shared with the filter editor.
    static constexpr uint32_t kWhite = 0xFFFFFF;
    static constexpr uint32_t kCaption = 0xC8C8C8;
    static constexpr uint32_t kValue = 0xB4FAFA;
    static constexpr int32_t kLeftText = CUnifiedDC::kTextTransparent;
    static constexpr int32_t kCentredText = CUnifiedDC::kTextTransparent | CUnifiedDC::kTextCentre;

    // Seconds of the whole data set; 0 without frames or with a broken frame duration.
    static double Duration(const CResynator& r);

    // ---- The view's axes ----
    // The whole data set across the width, 0 Hz to half its sample rate up the height.
    void ResetAxes();
    // The whole data set across the width from its start; the frequencies stay.
    void FitTime();
    // A press right of the display (pressed) or a drag that began there: moving left or right
    // zooms the frequencies about the press's height, up or down pans them.
    void FrequencyDragStep(bool pressed, GUIPoint point);
    // A drag that began on the time strip (view-relative pixels): along the strip it pans, away
    // from it the vertical motion zooms about the press's time.
    void TimeDragStep(int32_t px, int32_t py);

    // ---- Painting ----
    // A cache surface of the display's size of its own; the cache is invalid.
    void CreateCache();
    // The painted display no longer matches the data set or the axes: the next paint is whole.
    void DropCache() { mCacheValid = false; }
    bool IsCacheValid() const { return mCacheValid; }

    void DrawWaterfall();
    void DrawSineSpectrum();
    void DrawResidualSpectrum();
    void DrawPanSpectrum();
    void DrawFilterView();
    void DrawProgress();
    void DrawVoiceMarkers();
    void DrawAxisLabels();
    void DrawFrequencyAxis();
    // The header; the second line names the data set, or says secondLine when given.
    void DrawAnalyzerOptions(const char* secondLine = nullptr);
    void DrawSampleKey();

    // A line in window pixels, and a text at view-relative pixels, in the colour.
    void Line(float x0, float y0, float x1, float y1, uint32_t colour);
    void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t flags = kLeftText);
    // Clips to the display within the current clip; the previous clip is given back. Lines
    // take both edges of a clip, so a clip for lines ends one pixel inside.
    GUIRect ClipToDisplay(bool lines = false);
    // Clips to an area (window pixels) within the current clip; the previous clip is given back.
    GUIRect ClipTo(const GUIRect& area);

private:
    // The frame every data-set painter shares: the cache restored, or the frame range and step
    // found. False when the painter has nothing more to do.
    struct Steps
    {
        int32_t first = 0; // first frame
        int32_t last = 0;  // frames below this one are drawn
        int32_t framesPerStep = 1;
        double pixelsPerStep = 2.0;
        double firstX = 0.0; // where the first frame starts, from the display's left edge (<= 0)
    };
    bool BeginDisplay(CResynator*& dataSet, Steps& steps, bool waterfall);
    // A data-set painter's frame: the cache restored, or paint(dataSet, steps) run inside the
    // display's clip (for lines or for fills) with truncating rounding and the paint captured.
    template <class Paint> void PaintSteps(bool lines, Paint paint);
    // Each partial from each step to the next, where both ends lie within the display's height,
    // in the colour colourAt(partial, frame, colour) gives; false leaves the partial out there.
    template <class ColourAt>
    void DrawPartialLines(CResynator& r, const Steps& s, ColourAt colourAt);
    // A rectangle in the colour map's colour of a level (0..1).
    void FillLevel(const GUIRect& area, double level);
    // Where a step starts, in window pixels.
    float StepX(const Steps& steps, int32_t step) const;
    void EndDisplay();
    void CaptureDisplay();
    void RestoreDisplay();

    std::unique_ptr<CUnifiedDC> mCache;
    bool mCacheValid = false;
};
