// Estimates the fundamental frequency of one frame from its spectral peaks.
#pragma once

#include "odsp/Fundamental.h"
#include "odsp/FundFreqDetectConfig.h"
#include "odsp/InPort.h"
#include "odsp/OutControl.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/SpectralPeakArray.h"

namespace ODSP {

// The strongest usable peak below HighestFundFreq is taken as a harmonic; its divisor is chosen
// by how well the ten strongest candidates fall on whole multiples of the quotient, kept close
// to the previous frame's result and snapped to a real peak. Runs on the analysis thread; the
// working lists are fixed arrays of ten, so a detection does not allocate.
//
// Harmonic ratios are rounded in the floating-point rounding mode in force: during the analysis
// (round toward zero) a ratio of 2.98 deviates by 0.98.
class FundFreqDetect : public Processing
{
public:
    static constexpr int kMaxCandidates = 10;
    static constexpr int kMaxDivisor = 19;

    FundFreqDetect();

    const char* GetClassName() const override { return "FundFreqDetect"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One peak array in, one Fundamental out; the result is also sent on "Fund Freq Value".
    bool Do() override;
    // The detection proper. The peak array's IndexArray becomes the list of candidate peaks
    // (added when absent). True when a fundamental was written: out then holds exactly one
    // candidate with error 0. False, with out empty and nothing sent, when the array holds no
    // peak or no candidate survives.
    bool Detect(SpectralPeakArray& peaks, Fundamental& out);
    // Among the candidates listed in the peak array's IndexArray, the position of the strongest
    // whose frequency lies strictly between f / r and f * r (ties: the later position); -1 when
    // none does or r <= 0.
    static TIndex FindCandidateNear(const SpectralPeakArray& peaks, double f, double r);

    InPort<SpectralPeakArray>& GetInput() { return mInput; }
    OutPort<Fundamental>& GetOutput() { return mOutput; }
    OutControl& GetFundFreqControl() { return mFundFreqValue; }

    // The last result, or ReferenceFundFreq after a configuration.
    TData GetPreviousFundamental() const { return mPreviousFundamental; }
    // Frames with a result over the detector's life; configuring does not reset it.
    TIndex GetFrameCount() const { return mFrameCount; }

protected:
    // Sets the previous fundamental to ReferenceFundFreq; a configuration of another class is
    // ignored. Both cases succeed.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    InPort<SpectralPeakArray> mInput{"Input", this};
    OutPort<Fundamental> mOutput{"Output", this};
    OutControl mFundFreqValue{"Fund Freq Value", this};
    FundFreqDetectConfig mConfig;
    TData mReferenceFundFreq = 0;
    TData mLowestFundFreq = 0;
    TData mHighestFundFreq = 0;
    TData mPreviousFundamental = 0;
    TIndex mFrameCount = 0;
};

} // namespace ODSP
