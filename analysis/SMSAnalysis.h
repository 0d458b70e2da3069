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
    // Whether the frames Do(segment) appends keep the audio chunk and both branch spectra (the
    // default) or only what the track cleaning, the second pass and the import read: peaks,
    // fundamental, residual spectrum and harmonic flag. Lean frames spare copying and keeping
    // the sinusoidal spectrum (8193 complex bins at the analyser's defaults) at every hop.
    void SetKeepsBranchSpectra(bool keep) { mKeepsBranchSpectra = keep; }
    bool KeepsBranchSpectra() const { return mKeepsBranchSpectra; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;

private:
    // The chunk into the provider's writing region, zeros for a missing chunk or its missing
    // tail; nothing when the provider cannot produce.
    void Feed(const Audio* chunk);
    // Runs the core when it can and copies its results into the frame's attributes that exist.
    bool RunCore(Frame& frame);

    SMSAnalysisConfig mConfig;
    SMSAnalysisCore mCore;
    // Not registered with this composite: it only feeds the core.
    AudioOutPort mAudioProvider{"Audio provider", nullptr};
    Frame mFrame;
    Audio mChunk; // the lean steps' audio chunk, kept out of the appended frames
    TSize mBlockCount = 0;
    bool mKeepsBranchSpectra = true;
};

} // namespace ODSP
