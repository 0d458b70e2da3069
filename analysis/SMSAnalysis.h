// Whole-sound analysis: cuts the audio of a Segment into hop-sized chunks, streams them into
// the analysis core, and appends a Frame with the core's results whenever the core has run.
//
// Driven on the analysis thread, one step per call: Configure, Start, then Do(segment) until it
// answers false, then Stop.
#pragma once

#include "analysis/SMSAnalysisCore.h"
#include "odsp/Frame.h"
#include "odsp/OutPort.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/SMSAnalysisConfig.h"
#include "odsp/Segment.h"

namespace ODSP {

class SMSAnalysis : public ProcessingComposite
{
public:
    // Builds the core, connects the audio provider to it, configures with the defaults.
    SMSAnalysis();
    ~SMSAnalysis() override = default;

    // Runs the core once.
    bool Do() override;
    // One analysis step over the segment's audio; false once the segment is fully analysed.
    // A step that produced a frame appends it to the segment and counts it.
    bool Do(Segment& segment);
    // Feeds the frame's audio chunk to the core and, when the core ran, fills the frame with
    // its results; true only when the core ran and succeeded.
    bool Do(Frame& frame);

    const char* GetClassName() const override { return "SMSAnalysis"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    SMSAnalysisCore& GetCore() { return mCore; }
    AudioOutPort& GetAudioProvider() { return mAudioProvider; }
    // Chunks fed since the last configuration or start.
    TSize GetBlockCount() const { return mBlockCount; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;

private:
    SMSAnalysisConfig mConfig;
    SMSAnalysisCore mCore;
    // Not registered with this composite: it only feeds the core.
    AudioOutPort mAudioProvider{"Audio provider", nullptr};
    Frame mFrame;
    TSize mBlockCount = 0;
};

} // namespace ODSP
