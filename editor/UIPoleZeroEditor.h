// The resynthesis view's pole-zero filter editor (view mode 11): filters A and B of the current
// part, their responses, markers to drag, the order, the morph source and amount.
//
// User-interface thread only. Owned by the resynthesis view, which hands it its mouse, its filter
// menu and its painting in mode 11; it paints at the view's offsets and reads and writes the
// part's values through the view.
#pragma once

#include <complex>
#include <cstdint>

#include "editor/UIResynthPart.h"

class CUIPoleZeroEditor : public CUIResynthPart
{
public:
    // Filters A (0) and B (1) of up to eight pole-zero pairs in part parameters 154..217, the
    // order in 218 (pairs = value x 128); frequencies are normalised to 20 kHz.
    static constexpr int32_t kFilterPairs = 8;
    struct PolePoint
    {
        float frequency = 0.0f;
        float radius = 0.0f;
    };

    using CUIResynthPart::CUIResynthPart;
    // Filter A, no selection, order 4, an empty clipboard, no drag and no open gesture.
    void Reset();
    // A copied view: the other's edited filter, order and clipboard; nothing of its drags.
    void CopySettings(const CUIPoleZeroEditor& other);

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

    // The scales, the curves with their markers and the header panel.
    void Draw();
    // A press (pressed) or a drag at view-relative pixels: picks a marker, a filter, the order or
    // the morph amount, and moves what was picked.
    void OnMouse(bool pressed, int32_t px, int32_t py);
    // The filter menu's 100 Init, 101 Copy and 102 Paste of the edited filter.
    void OnFilterMenu(int32_t value);
    // Every press and release ends the drag.
    void ClearDrag() { mDrag = Drag{}; }

    // A part value as the host holds it.
    float ReadPart(int32_t index);
    // A value the host sees (index below 200) is written inside a gesture that stays open until
    // the release; the hidden ones reach the program only.
    void WritePart(int32_t index, float value, bool oneShot);
    // Opens the host's gesture of a parameter the current drag changes (at most two at once).
    void OpenGesture(int32_t index);
    void EndGestures();

private:
    struct Drag
    {
        bool marker = false;
        bool order = false;
        bool amount = false;
        int32_t startY = 0;
        float startValue = 0.0f;
    };
    struct Clipboard
    {
        PolePoint zeros[kFilterPairs];
        PolePoint poles[kFilterPairs];
        float order = 0.0f;
        bool valid = false;
    };

    void SetPole(int32_t filter, int32_t k, PolePoint point, bool oneShot);
    void SetZero(int32_t filter, int32_t k, PolePoint point, bool oneShot);
    // Loads as many pairs as the order last read, pair k from pairAt(k, zero, pole), and answers
    // the curve's peak level; -1000 for none.
    template <class PairAt> double LoadPairs(PairAt pairAt);
    double PrepareEngineCurve();
    int32_t ReadOrder();
    void DrawFrequencyGrid();
    void DrawDecibelScale();
    void DrawResponseCurve();
    void DrawPoleZeroPanel();
    void DrawCurve(double peak, uint32_t colour);
    void DrawMarkers(int32_t filter, uint32_t poleColour, uint32_t zeroColour);

    Drag mDrag;
    int32_t mEditedFilter = 0;
    int32_t mSelectedPole = -1;
    int32_t mSelectedZero = -1;
    int32_t mCachedOrder = 4;
    std::complex<double> mZeros[kFilterPairs];
    std::complex<double> mPoles[kFilterPairs];
    int32_t mLoadedPairs = 0;
    Clipboard mClipboard;
    int32_t mGestures[2] = {-1, -1};
};
