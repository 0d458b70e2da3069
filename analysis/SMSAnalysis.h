// Whole-sound analysis: cuts the audio of a Segment into hop-sized chunks, streams them into
// the analysis core, and appends a Frame with the core's results whenever the core has run.
//
// Driven on the analysis thread, one step per call: Configure, Start, then Do(segment) until it
// answers false, then Stop.
#pragma once

#include <cstdint>

#include "analysis/FrameArena.h"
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
    // The frames Do(segment) appends over the segment's audio from its start to its end (0
    // without audio, a hop or a sample rate).
    TSize GetFramesAtEnd(const Segment& segment) const;
    // Whether the frames Do(segment) appends keep the audio chunk and both branch spectra (the
    // default) or only what the track cleaning, the second pass and the import read: the peaks'
    // frequencies, magnitudes and track indices, the fundamental, the residual's lowest
    // kLeanResidualBins magnitudes and the harmonic flag. Lean frames spare copying and keeping
    // the sinusoidal spectrum (8193 complex bins at the analyser's defaults) at every hop.
    void SetKeepsBranchSpectra(bool keep) { mKeepsBranchSpectra = keep; }
    bool KeepsBranchSpectra() const { return mKeepsBranchSpectra; }
    // The most the frames Do(segment) appends may take together (0: no limit), with what their
    // track cleaning will take when one follows the pass (SetCleaningFollows). The step whose
    // frame would pass it appends nothing and answers false, and so does the step, from the
    // kProjectedAfterFrames-th frame on, at which the frames so far, projected over the whole
    // sound, would pass it; IsOverBudget then answers true until the next start.
    // GetFrameBytes: what the frames appended since the start take; GetCountedBytes: that and
    // their cleaning's need, the total held against the budget.
    static constexpr TSize kProjectedAfterFrames = 64;
    // The residual bins a lean frame keeps: the ones the import reads.
    static constexpr TSize kLeanResidualBins = 256;
    void SetFrameBudget(std::uint64_t bytes) { mFrameBudget = bytes; }
    // Where the lean frames Do(segment) appends keep their peaks' and residual's arrays (views
    // into it instead of a heap buffer each); null (the default) keeps them on the heap. The
    // caller recycles it only after the frames that view it are gone.
    void SetFrameArena(CFrameArena* arena) { mFrameArena = arena; }
    std::uint64_t GetFrameBytes() const { return mFrameBytes; }
    std::uint64_t GetCountedBytes() const;
    void SetCleaningFollows(bool follows) { mCleaningFollows = follows; }
    bool IsOverBudget() const { return mOverBudget; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;
    bool ConcreteStart() override;

private:
    // Whether frame k (centred k hops into the sound) lies past the end of the audio: the pass
    // ends there.
    static bool PastTheEnd(TIndex k, TSize hop, float rate, const Audio& audio);
    // The chunk into the provider's writing region, zeros for a missing chunk or its missing
    // tail; nothing when the provider cannot produce.
    void Feed(const Audio* chunk);
    // Runs the core when it can and copies its results into the frame's attributes that exist.
    bool RunCore(Frame& frame);
    // A lean frame's peaks without phases, bin positions and widths, and its residual as
    // magnitudes only; the copies into them.
    bool PassesBudget(std::uint64_t bytes, TSize frames, const Audio& audio, TSize hop) const;
    // What the cleaning of the frames appended takes, with a frame's tracked peaks and highest
    // track index added.
    std::uint64_t CleaningBytes(TSize frames, std::uint64_t indexed, TIndex highest) const;
    static void MakeLean(Frame& frame);
    static void CopyLean(const SpectralPeakArray& from, SpectralPeakArray& to);
    static void CopyLean(const Spectrum& from, Spectrum& to);
    static void CopyLean(const Fundamental& from, Fundamental& to);

    SMSAnalysisConfig mConfig;
    SMSAnalysisCore mCore;
    // Not registered with this composite: it only feeds the core.
    AudioOutPort mAudioProvider{"Audio provider", nullptr};
    Frame mFrame;
    Audio mChunk; // the lean steps' audio chunk, kept out of the appended frames
    TSize mBlockCount = 0;
    bool mKeepsBranchSpectra = true;
    std::uint64_t mFrameBudget = 0;
    CFrameArena* mFrameArena = nullptr;
    std::uint64_t mFrameBytes = 0;
    bool mCleaningFollows = false;
    TSize mStoredFrames = 0;         // frames appended since the start
    std::uint64_t mIndexedPeaks = 0; // their tracked peaks
    TIndex mHighestTrack = -1;       // their highest track index
    bool mOverBudget = false;
};

} // namespace ODSP
