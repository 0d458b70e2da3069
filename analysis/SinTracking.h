// Sinusoidal tracking: gives each frame's spectral peaks the numbers of the partial tracks they
// continue, either along a harmonic grid of the received fundamental or by following the
// previous frame's peaks to the nearest new ones.
//
// Runs on the analysis thread; configuring allocates the guide array, a frame may grow the
// output peak array.
#pragma once

#include "odsp/Array.h"
#include "odsp/InControl.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/SinTrackingConfig.h"
#include "odsp/SpectralPeakArray.h"

#include <vector>

namespace ODSP {

// One possible track: the peak that started it and its identifier.
struct SGuide
{
    TData freq = 0;
    TData mag = 0;
    TIndex trackId = 0;
    bool isFree = false;
};

class SinTracking : public Processing
{
public:
    SinTracking();
    const char* GetClassName() const override { return "SinTracking"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One frame from the ports, then both ports move on.
    bool Do() override;
    // One frame: out receives the tracked peaks of in.
    bool Do(const SpectralPeakArray& in, SpectralPeakArray& out);

    InPort<SpectralPeakArray>& GetInput() { return mInput; }
    OutPort<SpectralPeakArray>& GetOutput() { return mOutput; }
    InControl& GetFundFreqControl() { return mFundFreq; }
    const Array<SGuide>& GetGuides() const { return mGuides; }
    TIndex GetNextTrackId() const { return mNextTrackId; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    struct Match
    {
        TIndex peak;
        TData distance;
    };

    Match FindClosestPeak(const SpectralPeakArray& in, TData freq) const;
    // FindClosestPeak's answer for peaks in ascending frequency order, from the two around it.
    // The search for the first peak not below freq starts at cursor and leaves it there, so a
    // walk over ascending frequencies passes over the peaks once.
    Match FindClosestSorted(const DataArray& freqs, TSize count, TData freq, TIndex& cursor) const;
    void TrackHarmonic(const SpectralPeakArray& in, SpectralPeakArray& out, TData f0);
    void TrackInharmonic(const SpectralPeakArray& in, SpectralPeakArray& out);
    void ContinueTrack(const SpectralPeakArray& in, SpectralPeakArray& out, TIndex i, TSize n);
    void Birth(const SpectralPeakArray& in, SpectralPeakArray& out, TIndex p);
    void EndTrack(TIndex id);
    void KeepAsPrevious(const SpectralPeakArray& out);

    SinTrackingConfig mConfig;
    InPort<SpectralPeakArray> mInput{"Input", this};
    OutPort<SpectralPeakArray> mOutput{"Output", this};
    InControl mFundFreq{"Fund Freq Value", this};

    TData mThreshold = 0;
    TSize mMaxSines = 0;
    bool mIsHarmonic = false;

    Array<SGuide> mGuides;
    TIndex mNextTrackId = 0;
    bool mInitialised = false;
    bool mWasHarmonic = false;
    // The last output's peak frequencies and track numbers.
    std::vector<TData> mPreviousFreq;
    std::vector<TIndex> mPreviousIndex;
    bool mPreviousHasIndex = false;
    // Harmonic frames: the slot each input peak fills (-1: none) and the peak each slot takes.
    std::vector<TIndex> mClaims;
    std::vector<TIndex> mMatches;
};

} // namespace ODSP
