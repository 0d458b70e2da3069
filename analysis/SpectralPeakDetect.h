// Picks the sinusoidal peaks of one magnitude-and-phase spectrum into a spectral peak array.
#pragma once

#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/SpectralPeakArray.h"
#include "odsp/SpectralPeakDetectConfig.h"
#include "odsp/Spectrum.h"

#include <cstdint>
#include <vector>

namespace ODSP {

// Runs on the analysis thread, one frame per Do. The output array keeps the capacity MaxPeaks
// between frames, so steady-state detection does not grow it; a spectrum in linear scale costs
// one copy and one dB conversion per frame.
class SpectralPeakDetect : public Processing
{
public:
    SpectralPeakDetect();

    const char* GetClassName() const override { return "SpectralPeakDetect"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One spectrum from the input port, one peak array (scale "Log") to the output port.
    // The spectrum in the port is never changed.
    bool Do() override;
    // Detection on a spectrum whose magnitudes are in dB; peaks in ascending frequency with
    // magnitude, frequency, phase, bin position and width in bins. Always true. The spectrum is
    // only read (its bin lookups need a mutable record).
    bool Do(Spectrum& input, SpectralPeakArray& output);

    InPort<Spectrum>& GetInput() { return mInput; }
    OutPort<SpectralPeakArray>& GetOutput() { return mOutput; }

protected:
    // A configuration of another class is ignored; both cases succeed.
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    InPort<Spectrum> mInput{"Input spectrum", this};
    OutPort<SpectralPeakArray> mOutput{"Output spectral peak array", this};
    // The magnitudes and phases of a linear input (with its size, range and scale), for the
    // conversion to dB; kept from frame to frame.
    Spectrum& DecibelCopy(const Spectrum& input);
    // Detection on a spectrum of complex values only (a transform's output), in linear scale.
    bool DetectOnComplex(const Spectrum& input, SpectralPeakArray& output);
    void PrepareOutput(SpectralPeakArray& output);
    const float* Floors(TSize n, float range);
    // The search over n bins whose levels in dB the levels object compares and gives (see
    // DecibelLevels and PowerLevels in the .cpp); phasePairs(low, count, pairs) gives the
    // phases of bins low[p] and low[p] + 1 in pairs[2p] and pairs[2p + 1] for every p whose
    // low[p] is not negative, plateau(f, mag, phase) the bin lookups at a frequency.
    template <class Levels, class PhasePairs, class Plateau>
    void Detect(TSize n, float range, Levels& levels, PhasePairs phasePairs, Plateau plateau,
                SpectralPeakArray& output);

    SpectralPeakDetectConfig mConfig;
    Spectrum mInDB;
    // The complex input's squared magnitudes (with room past the last bin for the pre-scan's
    // groups of four), their slope bits, and its levels in dB where the search needed them
    // (mDecibelFrame[i] == mFrameCount marks bin i's as made for this frame).
    std::vector<float> mPowers;
    std::vector<std::uint64_t> mRising;
    std::vector<std::uint64_t> mFalling;
    std::vector<float> mDecibels;
    std::vector<std::uint32_t> mDecibelFrame;
    std::uint32_t mFrameCount = 0;
    std::vector<float> mFloors; // the acceptance floor per bin, for the size, range and rounding
    // The squared magnitudes surely below and surely above each floor.
    std::vector<float> mFloorPowerLow;
    std::vector<float> mFloorPowerHigh;
    // The peaks' phase interpolation (see Detect), and the bins' values and angles it reads.
    std::vector<TIndex> mPhaseLow;
    std::vector<float> mPhaseFraction;
    std::vector<float> mPhasePairs;
    std::vector<float> mPhaseY;
    std::vector<float> mPhaseX;
    TSize mFloorSize = 0;
    float mFloorRange = 0.0f;
    int mFloorRounding = -1;
};

} // namespace ODSP
