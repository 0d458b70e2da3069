// Forward real transform through FFTW 3 single-precision real-to-complex plans.
#include "analysis/FFT_rfftw.h"

#include "analysis/FftwPlans.h"
#include "odsp/SpectrumConfig.h"

#include <algorithm>

namespace ODSP {

FFT_rfftw::FFT_rfftw()
{
    Configure(FFTConfig());
}

FFT_rfftw::~FFT_rfftw()
{
    Release();
}

void FFT_rfftw::Release()
{
    fftwf_free(mIn);
    fftwf_free(mOut);
    mIn = nullptr;
    mOut = nullptr;
    mArraySize = 0;
    // The plan is only forgotten, not destroyed: CFftwPlans keeps it for the process.
    mPlan = nullptr;
}

bool FFT_rfftw::ConcreteConfigure(const ProcessingConfig& config)
{
    ConfigureBase(config);
    // With no positive length the arrays go and mPlan stays null, so both Do overloads return
    // false.
    if (mSize <= 0) {
        Release();
        return false;
    }
    // The arrays are taken only when the length changes, for example N = 1024 gives 1024 floats in
    // and 513 complex bins out.
    if (mArraySize != mSize) {
        Release();
        mIn = fftwf_alloc_real(static_cast<std::size_t>(mSize));
        mOut = fftwf_alloc_complex(static_cast<std::size_t>(mSize / 2 + 1));
        if (mIn == nullptr || mOut == nullptr) {
            Release();
            return false;
        }
        mArraySize = mSize;
        // Zeroing both arrays means a ToComplex before any transform yields zero bins.
        std::fill(mIn, mIn + mSize, 0.0f);
        for (TSize k = 0; k <= mSize / 2; ++k)
            mOut[k][0] = mOut[k][1] = 0.0f;
    }
    // The same length returns the plan already cached, so reconfiguring is cheap.
    mPlan = CFftwPlans::RealForward(mSize);
    return mPlan != nullptr;
}

bool FFT_rfftw::TransformInto(Spectrum& output)
{
    // Reinterpreting the bins as fftwf_complex needs Complex to have the same size.
    static_assert(sizeof(Complex) == sizeof(fftwf_complex));
    const TSize bins = mSize / 2 + 1;
    Array<Complex>& c = output.GetComplexArray();
    // Storage grows only when too small; SetSize then exposes exactly N/2 + 1 bins.
    if (c.AllocatedSize() < bins)
        c.Resize(bins);
    c.SetSize(bins);
    // A plan runs on other arrays only with the alignment it was made for.
    auto* bins0 = reinterpret_cast<fftwf_complex*>(c.GetPtr());
    // Null storage or a different alignment makes the caller transform into mOut instead.
    if (bins0 == nullptr || fftwf_alignment_of(reinterpret_cast<float*>(bins0)) !=
                                fftwf_alignment_of(reinterpret_cast<float*>(mOut)))
        return false;
    fftwf_execute_dft_r2c(mPlan, mIn, bins0);
    return true;
}

void FFT_rfftw::ToComplex(Spectrum& output)
{
    if (!output.HasComplexArray() || mOut == nullptr)
        return;
    const TSize bins = mSize / 2 + 1;
    Array<Complex>& c = output.GetComplexArray();
    if (c.AllocatedSize() < bins)
        c.Resize(bins);
    c.SetSize(bins);
    for (TSize k = 0; k < bins; ++k)
        c[k] = Complex(mOut[k][0], mOut[k][1]);
}

bool FFT_rfftw::Do(const Audio& input, Spectrum& output)
{
    if (!mPlan)
        return false;
    // The samples go into the aligned array the plan runs on, zeros after a short input.
    const DataArray& samples = input.GetBuffer();
    // An input longer than N is cut to its first N samples.
    const TSize n = std::min(samples.Size(), mSize);
    if (n > 0)
        std::copy(samples.GetPtr(), samples.GetPtr() + n, mIn);
    std::fill(mIn + n, mIn + mSize, 0.0f);
    return DoOnInput(input.GetSampleRate(), output);
}

bool FFT_rfftw::DoOnInput(TData sampleRate, Spectrum& output)
{
    if (!mPlan)
        return false;
    // The range is the Nyquist frequency, so 44100 Hz gives 22050.
    if (output.HasSpectralRange())
        output.SetSpectralRange(sampleRate * 0.5f);
    // A spectrum with complex bins gets them straight from the transform where it can.
    const bool direct = output.HasComplexArray() && TransformInto(output);
    if (!direct)
        fftwf_execute_dft_r2c(mPlan, mIn, mOut);

    SpecTypeFlags complex;
    complex.bMagPhase = false;
    complex.bComplex = true;
    switch (mMode) {
    case kComplexOnly:
        // A direct transform has already filled the bins, so unpacking again is skipped.
        if (!direct)
            ToComplex(output);
        break;
    case kComplexAndOthers:
        if (!direct)
            ToComplex(output);
        output.Synchronize(complex);
        break;
    default:
        if (output.HasComplexArray()) {
            if (!direct)
                ToComplex(output);
            output.Synchronize(complex);
        } else {
            // An output without complex bins is filled by unpacking into the scratch spectrum and
            // converting from it.
            ToComplex(mScratch);
            output.SynchronizeTo(mScratch);
        }
        break;
    }
    return true;
}

bool FFT_rfftw::Do()
{
    Spectrum& out = mOutput.GetData();
    // The bin count follows the in port's size, so 1024 samples give 513 bins.
    out.SetSize(mInput.GetSize() / 2 + 1);
    return ConsumeAndProduce(Do(mInput.GetAudio(), out), mInput, mOutput);
}

} // namespace ODSP
