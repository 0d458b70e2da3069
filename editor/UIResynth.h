// The resynthesis view of the editor: the current part's data set in several displays, the
// sample analyser it runs slice by slice from the idle tick, the image import, the sample key
// and the pole-zero filter editor's mode. The displays, the analysis run and the pole-zero
// editor are collaborators the view owns; the view keeps the axes, the mouse zones and menus.
//
// User-interface thread only. The view reads the current part's data set and voice positions
// through the view manager's parameter interface; it paints at fixed offsets from its corner:
// the header strip in rows 0..19, the display (2, 20)-(636, 278), the frequency axis right of
// it up to about x 663 and the time axis below it down to about y 300, so its layout rectangle
// has to cover that area. Painting a display allocates nothing; building the view allocates
// its analyser and its cache surface.
#pragma once

#include <cstdint>

#include "editor/UIPoleZeroEditor.h"
#include "editor/UIResynthAnalysis.h"
#include "editor/UIResynthDisplay.h"
#include "gui/GLColorPalette.h"
#include "gui/GUIObject.h"
#include "gui/PoleZeroView.h"

class CPIBase;
class CResynator;
class CSMSAnalyzer;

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
    // The time strip below the display, where a drag pans and zooms the time.
    static constexpr int32_t kTimeStripTop = 283;
    static constexpr int32_t kTimeStripBottom = 299;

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
        mDisplay.DropCache();
    }
    const Axes& GetAxes() const { return mAxes; }
    bool IsAnalysisRunning() const { return mAnalysis.IsRunning(); }
    bool IsSecondPass() const { return mAnalysis.IsSecondPass(); }
    bool IsPassEnded() const { return mAnalysis.IsPassEnded(); }
    bool IsCacheValid() const { return mDisplay.IsCacheValid(); }
    // The analysis frame each voice plays, -1 for none.
    int32_t GetVoicePosition(int32_t voice) const;
    CSMSAnalyzer& GetAnalyzer() { return mAnalysis.GetAnalyzer(); }
    // A value 0..1 (clamped) to its colour through the palette.
    uint32_t MapColor(float value) const;

    // ---- The pole-zero filter editor (mode 11, CUIPoleZeroEditor) ----
    static constexpr int32_t kFilterPairs = CUIPoleZeroEditor::kFilterPairs;
    using PolePoint = CUIPoleZeroEditor::PolePoint;
    static double FrequencyToX(double f) { return CUIPoleZeroEditor::FrequencyToX(f); }
    static double PoleHeight(double radius) { return CUIPoleZeroEditor::PoleHeight(radius); }
    static double ZeroHeight(double radius) { return CUIPoleZeroEditor::ZeroHeight(radius); }
    PolePoint GetPole(int32_t filter, int32_t k) { return mPoleZero.GetPole(filter, k); }
    PolePoint GetZero(int32_t filter, int32_t k) { return mPoleZero.GetZero(filter, k); }
    int32_t GetEditedFilter() const { return mPoleZero.GetEditedFilter(); }
    int32_t GetSelectedPole() const { return mPoleZero.GetSelectedPole(); }
    int32_t GetSelectedZero() const { return mPoleZero.GetSelectedZero(); }
    double PrepareFilterCurve(int32_t filter) { return mPoleZero.PrepareFilterCurve(filter); }
    double FilterResponseAt(double f) const { return mPoleZero.FilterResponseAt(f); }

    // ---- The collaborators ----
    CUIResynthDisplay& GetDisplay() { return mDisplay; }
    CUIPoleZeroEditor& GetPoleZeroEditor() { return mPoleZero; }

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
    };
    // The collaborators read the view's state and the services below.
    friend class CUIResynthDisplay;
    friend class CUIResynthAnalysis;
    friend class CUIPoleZeroEditor;

    CPIBase* Parameters() const;
    int32_t CurrentPart() const;
    CResynator* DataSet() const;
    // The data set when it holds frames.
    CResynator* PresentDataSet() const;

    bool UpdateVoicePositions();
    // The view's drags and the pole-zero editor's end.
    void ClearDrags();

    void DispatchMouse(bool pressed, GUIPoint point, uint32_t flags);
    void SampleKeyStep(int32_t y, bool shift);

    // The display rectangle in window pixels.
    GUIRect DisplayRect() const;

    OGL::CGLColorPalette mPalette;
    int32_t mViewMode = kViewModeDefault;
    bool mResetRequested = true;
    Axes mAxes;
    int32_t mVoices[kVoiceSlots] = {};
    int32_t mMenuId = 0;
    GUIPoint mMenuPoint;
    Drags mDrags;
    bool mMouseDown = false;
    CUIResynthDisplay mDisplay;
    CUIResynthAnalysis mAnalysis;
    CUIPoleZeroEditor mPoleZero;
};
