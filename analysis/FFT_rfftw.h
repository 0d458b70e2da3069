// Forward real transform through FFTW's single-precision real-to-complex plans: N samples into
// N/2 + 1 unscaled bins X_k = sum of x_n e^(-2 pi i k n / N).
//
// Runs on one thread. The plan of a length is made once per process (CFftwPlans); each
// configuration that changes the length takes aligned input and output arrays for it.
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
    FFT_rfftw(const FFT_rfftw&) = delete;
    FFT_rfftw& operator=(const FFT_rfftw&) = delete;
    const char* GetClassName() const override { return "FFT_rfftw"; }

    // An input shorter than N counts as zero-padded; an output whose complex bins are too few
    // is given N/2 + 1. False only when the transform is not configured.
    bool Do(const Audio& input, Spectrum& output) override;
    // The aligned array of N samples the next DoOnInput transforms, for a caller that writes
    // its block there itself; null while the transform is not configured.
    float* InputArray() { return mPlan != nullptr ? mIn : nullptr; }
    // Do on the samples written into InputArray (their rate gives the spectral range).
    bool DoOnInput(TData sampleRate, Spectrum& output);
    // The out port's current spectrum gets N_in/2 + 1 bins, then the transform of the in
    // port's current block; both ports then move on by one hop.
    bool Do() override;
    bool SetPrototypes() override { return true; }
    // Unpacks the last transform's bins into the spectrum's complex bins. (A spectrum of complex
    // bins only gets its transform written straight into them, where their storage has the
    // plan's alignment: ToComplex then holds the transform before.)
    void ToComplex(Spectrum& output) override;

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    void Release();
    // The transform straight into the spectrum's complex bins (sized first); false, with
    // nothing transformed, when their storage has not the alignment the plan was made for.
    bool TransformInto(Spectrum& output);

    fftwf_plan mPlan = nullptr; // the process's, not owned
    TSize mArraySize = 0;
    float* mIn = nullptr;          // aligned, the samples of one transform
    fftwf_complex* mOut = nullptr; // aligned, its N/2 + 1 bins
};

} // namespace ODSP
