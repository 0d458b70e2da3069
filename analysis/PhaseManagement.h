// Gives the sinusoidal peaks of a frame the phases at which they are resynthesised: aligned to
// a pitch-synchronous grid, random, or continued from the previous frame.
//
// The caller sends "CurrentTime" (seconds) and "CurrentPitch" (Hz) before each frame. Init
// allocates; Do allocates only when a frame has more peaks than any frame before it.
#pragma once

#include "odsp/InControl.h"
#include "odsp/PhaseManagementConfig.h"
#include "odsp/Processing.h"
#include "odsp/SpectralPeakArray.h"
#include "platform/Random.h"

namespace ODSP {

class PhaseManagement : public Processing
{
public:
    PhaseManagement();
    const char* GetClassName() const override { return "PhaseManagement"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // Fills the random-phase table (MaxSines entries between 0 and about 0.159), forgets the
    // previous frame and the pitch grid.
    void Init();
    // Rewrites the phases of the peaks in place by the configured rule; other rule values
    // change nothing. Peaks without phases, frequencies or magnitudes are left alone.
    bool Do(SpectralPeakArray& peaks);
    // No ports: nothing to do.
    bool Do() override { return false; }

    InControl& GetCurrentTime() { return mCurrentTime; }
    InControl& GetCurrentPitch() { return mCurrentPitch; }
    const DataArray& GetRandomTable() const { return mRandomTable; }
    const SpectralPeakArray& GetStoredFrame() const { return mStoredFrame; }
    double GetLastTime() const { return mLastTime; }
    double GetPeriodStart() const { return mPeriodStart; }
    double GetNextPeriodStart() const { return mNextPeriodStart; }

protected:
    // Copies the configuration; the table and the stored frame stay until Init.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    void Align(SpectralPeakArray& peaks);
    void Random(SpectralPeakArray& peaks);
    void Continuation(SpectralPeakArray& peaks);

    PhaseManagementConfig mConfig;
    InControl mCurrentTime{"CurrentTime", this};
    InControl mCurrentPitch{"CurrentPitch", this};
    DataArray mRandomTable;
    SpectralPeakArray mStoredFrame;
    CRandom mRandom;
    double mLastTime = 0;        // L: time of the previous frame
    double mPeriodStart = 0;     // P: start of the current pitch period
    double mNextPeriodStart = 0; // Q: start of the next pitch period
};

} // namespace ODSP
