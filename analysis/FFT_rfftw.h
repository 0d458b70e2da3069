// Forward real transform through FFTW's single-precision real-to-halfcomplex plans: N samples
// into N/2 + 1 unscaled bins X_k = sum of x_n e^(-2 pi i k n / N).
//
// Runs on one thread. Each successful configuration makes a new plan in estimate mode.
#pragma once

#include "analysis/FFT_base.h"

#include <fftw3.h>

namespace ODSP {

class FFT_rfftw : public FFT_base
{
public:
    // Left unconfigured: the default length 0 is refused until a positive one is given.
    FFT_rfftw();
    ~FFT_rfftw() override;
    const char* GetClassName() const override { return "FFT_rfftw"; }

    // An input shorter than N counts as zero-padded; an output whose complex bins are too few
    // is given N/2 + 1. False only when the transform is not configured.
    bool Do(const Audio& input, Spectrum& output) override;
    // The out port's current spectrum gets N_in/2 + 1 bins, then the transform of the in
    // port's current block; both ports then move on by one hop.
    bool Do() override;
    bool SetPrototypes() override { return true; }
    void ToComplex(Spectrum& output) override;

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    void DestroyPlan();

    fftwf_plan mPlan = nullptr;
    // Zero-padded copy of an input shorter than the transform.
    std::vector<float> mPadded;
};

} // namespace ODSP
