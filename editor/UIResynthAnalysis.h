// The resynthesis view's analysis run: the sample analyser driven slice by slice from the idle
// tick, its second pass, the import of its result, and the image import.
//
// User-interface thread only. Owned by the resynthesis view; its analyser is built when first
// asked for (a view read from a layout and never used builds none).
#pragma once

#include <cstdint>
#include <memory>

#include "editor/UIResynthPart.h"

class CSMSAnalyzer;

class CUIResynthAnalysis : public CUIResynthPart
{
public:
    using CUIResynthPart::CUIResynthPart;
    ~CUIResynthAnalysis();

    // A copied view: a fresh analyser with the other's sound type and window size; an analysis
    // in progress belongs to the view that started it.
    void CopySettings(const CUIResynthAnalysis& other);
    // Nothing runs (the analyser keeps its settings).
    void Stop();

    // Starts the analysis of the chosen sample (nothing when the analyser does not start).
    void AnalyzeSample();
    // Imports the chosen image into the current part's data set.
    void AnalyzeImage();
    // One idle tick of a running analysis: a slice, or after a pass's end the second pass or the
    // import of the result.
    void Step();
    // The tick while nothing runs.
    void Rest() { mSecondPass = false; }

    bool IsRunning() const { return mRunning; }
    bool IsSecondPass() const { return mSecondPass; }
    // A pass has ended (its last slice cleaned its tracks): the next tick starts the second
    // pass or imports the result.
    bool IsPassEnded() const { return mPassEnded; }
    CSMSAnalyzer& GetAnalyzer();

private:
    void FinishAnalysis();

    std::unique_ptr<CSMSAnalyzer> mAnalyzer;
    bool mRunning = false;
    bool mSecondPass = false;
    bool mPassEnded = false;
};
