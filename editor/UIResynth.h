// The resynthesis view of the editor: the current part's data set in several displays, the
// sample analyser it runs slice by slice from the idle tick, the image import, the sample key
// and the pole-zero filter editor's mode.
//
// User-interface thread only. The view reads the current part's data set and voice positions
// through the view manager's parameter interface; it paints at fixed offsets from its corner:
// the header strip in rows 0..19, the display (2, 20)-(636, 278), the frequency axis right of
// it up to about x 663 and the time axis below it down to about y 300, so its layout rectangle
// has to cover that area. Painting a display allocates nothing; building the view allocates
// its analyser and its cache surface.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>

#include "gui/GLColorPalette.h"
#include "gui/GUIObject.h"
#include "gui/PoleZeroView.h"

class CPIBase;
class CResynator;
class CSMSAnalyzer;
class CUnifiedDC;

class CUIResynth : public GUIObject, public CPoleZeroView
{
public:
    // View modes: the values of the menus that select them.
    static constexpr int32_t kViewModeTimeWarp = 1; // sine spectrum without frequency axis
    static constexpr int32_t kViewModeSine = 2;
    static constexpr int32_t kViewModeResidual = 3;
    static constexpr int32_t kViewModePan = 4;
    static constexpr int32_t kViewModeBands = 7;     // band envelopes
    static constexpr int32_t kViewModeDefault = 10;  // waterfall (also every unknown value)
    static constexpr int32_t kViewModePoleZero = 11; // the pole-zero filter editor

    // Menus the view offers and handles.
    static constexpr int32_t kMenuMorphSource = 110;
    static constexpr int32_t kMenuFilter = 273;
    static constexpr int32_t kMenuView = 312;
    static constexpr int32_t kMenuViewMode = 313;
    static constexpr int32_t kMenuWindowSize = 314;
    static constexpr int32_t kMenuSoundType = 315;

    // Geometry relative to the view's corner.
    static constexpr int32_t kDisplayLeft = 2;
    static constexpr int32_t kDisplayTop = 20;
    static constexpr int32_t kDisplayRight = 636;
    static constexpr int32_t kDisplayBottom = 278;
    static constexpr int32_t kDisplayWidth = kDisplayRight - kDisplayLeft;  // 634
    static constexpr int32_t kDisplayHeight = kDisplayBottom - kDisplayTop; // 258

    static constexpr int32_t kVoiceSlots = 64;
    static constexpr int32_t kFramesPerSlice = 10;
    // The highest frequency the frequency axis shows, and the smallest span either axis shows.
    static constexpr double kTopFrequency = 22000.0;
    static constexpr double kSmallestSpan = 0.02;

    CUIResynth();
    ~CUIResynth() override;
    // A copy (the layout editor's paste) takes the view's settings and state, but gets a cache
    // surface of its own and a fresh analyser that takes only the sound type and window size:
    // owned objects are never shared.
    CUIResynth(const CUIResynth& other);
    CUIResynth& operator=(const CUIResynth& other);

    // ---- The object's operations ----
    void Init() override;
    void Setup() override;
    GUIRect Draw() override;
    void OnMouseDown(uint32_t flags, GUIPoint point) override;
    void OnMouseUp(uint32_t flags, GUIPoint point) override;
    void OnDrag(uint32_t flags, GUIPoint point) override;
    // Acts on the menu the view offered last (the argument is not used); always false.
    bool OnMenuCommand(int32_t menuId, int32_t value) override;
    // A running analysis: one slice per tick, then a second pass or the import. Otherwise a
    // redraw when a voice moved or the display voice's filter is to be shown.
    void OnIdle(int32_t page) override;
    // Sound type (315) and window size (314) boxes of the header; the morph source (110) in the
    // filter editor. 0 elsewhere.
    int32_t GetLeftClickMenu(GUIPoint point) override;
    GUIPoint GetLeftClickMenuAnchor() override;
    // The view menu (312) in modes 2, 3, 7 and 10, the filter menu (273) in mode 11, else 0.
    int32_t GetContextMenu(GUIPoint point) override;
    GUIPoint GetContextMenuAnchor() override;

    // Switches the view to the pole-zero filter editor; nothing else.
    void ShowPoleZeroEditor() override { mViewMode = kViewModePoleZero; }

    // ---- What the view shows ----
    struct Axes
    {
        double secondsPerPixel = 0.0;
        double startTime = 0.0;
        double hzPerPixel = 0.0;
        double startFrequency = 0.0;
    };
    int32_t GetViewMode() const { return mViewMode; }
    // Sets the mode as menu 313 does (modes 1 and 4 have no entry in the view's own menus).
    void SetViewMode(int32_t mode)
    {
        mViewMode = mode;
        mCacheValid = false;
    }
    const Axes& GetAxes() const { return mAxes; }
    bool IsAnalysisRunning() const { return mAnalysisRunning; }
    bool IsSecondPass() const { return mSecondPass; }
    // A pass has ended (its last slice cleaned its tracks): the next tick starts the second
    // pass or imports the result.
    bool IsPassEnded() const { return mPassEnded; }
    bool IsCacheValid() const { return mCacheValid; }
    // The analysis frame each voice plays, -1 for none.
    int32_t GetVoicePosition(int32_t voice) const;
    CSMSAnalyzer& GetAnalyzer() { return *mAnalyzer; }
    // A value 0..1 (clamped) to its colour through the palette.
    uint32_t MapColor(float value) const;

    // ---- The pole-zero filter editor (mode 11) ----
    // Filters A (0) and B (1) of up to eight pole-zero pairs in part parameters 154..217, the
    // order in 218 (pairs = value x 128); frequencies are normalised to 20 kHz.
    static constexpr int32_t kFilterPairs = 8;
    struct PolePoint
    {
        float frequency = 0.0f;
        float radius = 0.0f;
    };
    // The plot's mappings: frequency to x (30 Hz at the display's left edge, 20 kHz at its
    // right), a pole's or zero's radius to its height fraction 0..0.9999 above the bottom.
    static double FrequencyToX(double frequency);
    static double PoleHeight(double radius);
    static double ZeroHeight(double radius);
    // Pole or zero k of a filter as the editor shows it: a pair stored as (0, 0) stands at its
    // default place (pole (k + 0.05) / 8, zero (k + 0.5) / 8, radius 0.75).
    PolePoint GetPole(int32_t filter, int32_t k);
    PolePoint GetZero(int32_t filter, int32_t k);
    int32_t GetEditedFilter() const { return mEditedFilter; }
    int32_t GetSelectedPole() const { return mSelectedPole; }
    int32_t GetSelectedZero() const { return mSelectedZero; }
    // Loads a filter's first pairs (as many as the order the editor last read) and answers its
    // peak level; -1000 for order 0. FilterResponseAt answers the loaded curve's level (dB / 100)
    // at a normalised frequency.
    double PrepareFilterCurve(int32_t filter);
    double FilterResponseAt(double frequency) const;

private:
    // Drag state, all cleared at every press and release.
    struct Drags
    {
        bool time = false;
        int32_t timeStartX = 0;
        int32_t timePreviousX = 0;
        int32_t timePreviousY = 0;
        bool frequency = false;
        int32_t frequencyStartHeight = 0; // above the display's bottom
        int32_t frequencyPreviousX = 0;   // window pixels
        int32_t frequencyPreviousY = 0;
        int32_t keyWhich = 0; // 1 semitone, 2 fine tune, 0 none
        int32_t keyStartY = 0;
        float keyStartValue = 0.0f;
        bool marker = false; // the filter editor's drags
        bool order = false;
        bool amount = false;
        int32_t filterStartY = 0;
        float filterStartValue = 0.0f;
    };
    struct FilterClipboard
    {
        PolePoint zeros[kFilterPairs];
        PolePoint poles[kFilterPairs];
        float order = 0.0f;
        bool valid = false;
    };

    CPIBase* Parameters() const;
    int32_t CurrentPart() const;
    CResynator* DataSet() const;
    // The data set when it holds frames.
    CResynator* PresentDataSet() const;

    void ResetAxes();
    void FitTime();
    bool UpdateVoicePositions();
    void AnalyzeSample();
    void AnalyzeImage();
    void FinishAnalysis();

    void DispatchMouse(bool pressed, GUIPoint point, uint32_t flags);
    void FrequencyDragStep(bool pressed, GUIPoint point);
    void TimeDragStep(int32_t x, int32_t y);
    void SampleKeyStep(int32_t y, bool shift);

    // ---- The pole-zero filter editor (UIResynthPoleZero.cpp) ----
    float ReadPart(int32_t index);
    // A value the host sees (index below 200) is written inside a gesture that stays open until
    // the release; the hidden ones reach the program only.
    void WritePart(int32_t index, float value, bool oneShot);
    // Opens the host's gesture of a parameter the current drag changes (at most two at once).
    void OpenGesture(int32_t index);
    void EndGestures();
    void SetPole(int32_t filter, int32_t k, PolePoint point, bool oneShot);
    void SetZero(int32_t filter, int32_t k, PolePoint point, bool oneShot);
    void LoadPairs(const PolePoint* zeros, const PolePoint* poles, int32_t count);
    double PrepareEngineCurve();
    int32_t ReadOrder();
    void DrawPoleZeroEditor();
    void DrawFrequencyGrid();
    void DrawDecibelScale();
    void DrawResponseCurve();
    void DrawPoleZeroPanel();
    void DrawCurve(double peak, uint32_t colour);
    void DrawMarkers(int32_t filter, uint32_t poleColour, uint32_t zeroColour);
    void PoleZeroMouse(bool pressed, int32_t px, int32_t py);
    void OnFilterMenu(int32_t value);

    // ---- Painters (UIResynthDisplays.cpp) ----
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
    // Where a step starts, in window pixels.
    float StepX(const Steps& steps, int32_t step) const;
    void EndDisplay();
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
    void CaptureDisplay();
    void RestoreDisplay();
    void Line(float x0, float y0, float x1, float y1, uint32_t colour);
    void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t flags = 4);
    // The display rectangle in window pixels.
    GUIRect DisplayRect() const;
    // Clips to the display within the current clip; the previous clip is given back. Lines
    // take both edges of a clip, so a clip for lines ends one pixel inside.
    GUIRect ClipToDisplay(bool lines = false);

    std::unique_ptr<CSMSAnalyzer> mAnalyzer;
    std::unique_ptr<CUnifiedDC> mCache;
    OGL::CGLColorPalette mPalette;
    bool mCacheValid = false;
    int32_t mViewMode = kViewModeDefault;
    bool mAnalysisRunning = false;
    bool mSecondPass = false;
    bool mPassEnded = false;
    bool mResetRequested = true;
    Axes mAxes;
    int32_t mVoices[kVoiceSlots] = {};
    int32_t mMenuId = 0;
    GUIPoint mMenuPoint;
    GUIRect mDisplay;
    Drags mDrags;
    bool mMouseDown = false;
    // The filter editor.
    int32_t mEditedFilter = 0;
    int32_t mSelectedPole = -1;
    int32_t mSelectedZero = -1;
    int32_t mCachedOrder = 4;
    std::complex<double> mZeros[kFilterPairs];
    std::complex<double> mPoles[kFilterPairs];
    int32_t mLoadedPairs = 0;
    FilterClipboard mClipboard;
    int32_t mGestures[2] = {-1, -1};
};
