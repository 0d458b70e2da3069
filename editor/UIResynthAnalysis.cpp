// The resynthesis view's analysis run: slices from the idle tick, the second pass, the import.
#include "editor/UIResynthAnalysis.h"

#include "analysis/SMSAnalyzer.h"
#include "editor/UIResynth.h"
#include "engine/PIBase.h"
#include "gui/GUIHead.h"
#include "platform/MessageSink.h"

#include <string>

CUIResynthAnalysis::~CUIResynthAnalysis() = default;

CSMSAnalyzer& CUIResynthAnalysis::GetAnalyzer()
{
    if (!mAnalyzer)
        mAnalyzer = std::make_unique<CSMSAnalyzer>();
    return *mAnalyzer;
}

void CUIResynthAnalysis::CopySettings(const CUIResynthAnalysis& other)
{
    // An analyser not built yet has the default settings, as a fresh one has.
    mAnalyzer.reset();
    if (other.mAnalyzer) {
        GetAnalyzer().SetSoundType(other.mAnalyzer->GetSoundType());
        GetAnalyzer().SetWindowSize(other.mAnalyzer->GetWindowSizeType());
    }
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
    if (!GetAnalyzer().Start(CUIResynth::kFramesPerSlice))
        return;
    mRunning = true;
    mSecondPass = false;
    mPassEnded = false;
    if (mView.owner != nullptr)
        mView.owner->Redraw();
}

void CUIResynthAnalysis::AnalyzeImage()
{
    std::string failure;
    if (CPIBase* parameters = mView.Parameters())
        parameters->ImportImage(&failure);
    if (!failure.empty())
        platform::ShowMessage("The picture was imported, but its spectrum file was not saved. " +
                                  failure + ". A file of that name is left as it was.",
                              "Analyze image", platform::MessageIcon::Error);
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
        if (!mSecondPass && GetAnalyzer().StartSecondPass(CUIResynth::kFramesPerSlice)) {
            mSecondPass = true;
            return;
        }
        mSecondPass = false;
        FinishAnalysis();
        return;
    }
    // The slice that reaches a pass's end answers false and cleans the tracks; a further call
    // would clean them again.
    if (GetAnalyzer().ProcessSlice()) {
        mView.Invalidate();
        return;
    }
    mPassEnded = true;
    mView.Invalidate();
}

void CUIResynthAnalysis::FinishAnalysis()
{
    if (GetAnalyzer().IsFinished()) {
        if (CPIBase* parameters = mView.Parameters())
            GetAnalyzer().ImportResult(*parameters, mView.CurrentPart());
        mView.GetDisplay().FitTime();
    }
    mRunning = false;
    // The display shows the imported data set instead of the last frames of the analysis.
    mView.GetDisplay().DropCache();
    mView.Invalidate();
}
