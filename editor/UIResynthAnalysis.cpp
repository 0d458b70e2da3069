// The resynthesis view's analysis run: slices from the idle tick, the second pass, the import.
#include "editor/UIResynthAnalysis.h"

#include "analysis/SMSAnalyzer.h"
#include "editor/UIResynth.h"
#include "engine/PIBase.h"
#include "gui/GUIHead.h"

CUIResynthAnalysis::CUIResynthAnalysis(CUIResynth& view)
    : mView(view), mAnalyzer(std::make_unique<CSMSAnalyzer>())
{ }

CUIResynthAnalysis::~CUIResynthAnalysis() = default;

void CUIResynthAnalysis::CopySettings(const CUIResynthAnalysis& other)
{
    mAnalyzer = std::make_unique<CSMSAnalyzer>();
    mAnalyzer->SetSoundType(other.mAnalyzer->GetSoundType());
    mAnalyzer->SetWindowSize(other.mAnalyzer->GetWindowSizeType());
    Stop();
}

void CUIResynthAnalysis::Stop()
{
    mRunning = false;
    mSecondPass = false;
    mPassEnded = false;
}

void CUIResynthAnalysis::AnalyzeSample()
{
    if (!mAnalyzer->Start(CUIResynth::kFramesPerSlice))
        return;
    mRunning = true;
    mSecondPass = false;
    mPassEnded = false;
    if (mView.owner != nullptr)
        mView.owner->Redraw();
}

void CUIResynthAnalysis::AnalyzeImage()
{
    if (CPIBase* parameters = mView.Parameters())
        parameters->ImportImage();
    mView.GetDisplay().FitTime();
    if (mView.owner != nullptr)
        mView.owner->Redraw();
}

void CUIResynthAnalysis::Step()
{
    // The tick after a pass's end starts the second pass or imports the result: the tick with
    // the last slice and the cleaning carries nothing more.
    if (mPassEnded) {
        mPassEnded = false;
        if (!mSecondPass && mAnalyzer->StartSecondPass(CUIResynth::kFramesPerSlice)) {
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
        mView.Invalidate();
        return;
    }
    mPassEnded = true;
    mView.Invalidate();
}

void CUIResynthAnalysis::FinishAnalysis()
{
    if (mAnalyzer->IsFinished()) {
        if (CPIBase* parameters = mView.Parameters())
            mAnalyzer->ImportResult(*parameters, mView.CurrentPart());
        mView.GetDisplay().FitTime();
    }
    mRunning = false;
    // The display shows the imported data set instead of the last frames of the analysis.
    mView.GetDisplay().DropCache();
    mView.Invalidate();
}
