// Removes short partial tracks from an analysed segment and renumbers the tracks left.
#pragma once

#include "odsp/Array.h"
#include "odsp/CleanTracksConfig.h"
#include "odsp/Processing.h"
#include "odsp/Segment.h"
#include "odsp/SpectralPeakArray.h"

#include <cstdint>
#include <vector>

namespace ODSP {

// One track as gathered from the peaks' track indices.
struct STrajectory
{
    TIndex id = 0; // the track index found in the peaks
    TIndex firstFrame = 0;
    TSize length = 0; // peaks gathered
    float firstFreq = 0;
    float lastFreq = 0;
    float firstMag = 0; // dB, as the tracker gives them
    float lastMag = 0;
    TIndex link = -1; // identifier of the track that continues this one, -1 none

    TIndex End() const { return firstFrame + length; }
};

// Runs on the editor's thread after an analysis pass, driven only through Do(segment); it has
// no ports. A cleaner serves one cleaning: its trajectory list is not cleared between runs.
//
// A frame's tracked peaks are the entries of its IndexArray that are not -1 (the tracker puts
// the untracked ones, if any, after them).
class CleanTracks : public Processing
{
public:
    CleanTracks();

    const char* GetClassName() const override { return "CleanTracks"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // There are no ports: always false.
    bool Do() override { return false; }
    // Removes the peaks of tracks shorter than MinLength from every frame and renumbers the
    // remaining track indices 0 .. tracks - 1 in order of first appearance. Always true.
    bool Do(Segment& segment);

    const Array<STrajectory>& GetTrajectories() const { return mTrajectories; }

    // The most one Do takes beyond the segment itself, for a segment of `frames` frames holding
    // `indexedPeaks` tracked peaks whose identifiers lie in 0 .. identifiers - 1 (the tracker's
    // numbering), when no links are set: the frames' list, the trajectories (taken once, at the
    // number of identifiers) and the tables that find a trajectory by its identifier.
    static std::uint64_t WorkingBytes(std::uint64_t frames, std::uint64_t indexedPeaks,
                                      std::uint64_t identifiers);

protected:
    // Takes a CleanTracksConfig or a SimplifyTracksConfig (same attributes); another class
    // leaves the configuration as it is. Always true.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

    // Sets the link of trajectories that another one continues after a short gap. This cleaner
    // sets none, so analysed tracks keep their gaps (see the .cpp).
    virtual void LinkGaps();
    // Fills the gap between trajectory k and the one its link names with interpolated peaks
    // under k's identifier and merges the two.
    void JoinTracks(TIndex k);

    Array<STrajectory>& Trajectories() { return mTrajectories; }
    TIndex FindTrack(TIndex id) const;
    int MaxDropOut() const { return mMaxDropOut; }
    float InverseFreqDev() const { return mInverseFreqDev; }

private:
    // Identifiers below this are found through a table indexed by them, the others through a
    // hash table.
    static std::uint64_t DirectIdentifiers(std::uint64_t indexedPeaks, std::uint64_t identifiers);
    void GatherTracks(TIndex directIds);
    void DeleteShortTracks();
    void RenumberTracks();
    void RemoveTrajectory(TIndex position);
    // FindTrack's answer through a table of the positions by identifier, made when first asked
    // after the trajectories changed; identifiers outside it, or a list holding one twice, are
    // searched by FindTrack.
    TIndex PositionOf(TIndex id);

    CleanTracksConfig mConfig;
    float mSamplingRate = 0;
    float mSpecSize = 0;
    int mMaxDropOut = 0;
    int mMinLength = 0;
    float mInverseFreqDev = 0;
    Array<STrajectory> mTrajectories;
    std::vector<SpectralPeakArray*> mFrames; // the segment's peak arrays during one Do
    std::vector<TIndex> mPositions;          // PositionOf's table, -1 where no trajectory is
    bool mPositionsValid = false;
    bool mPositionsUsable = false;
};

} // namespace ODSP
