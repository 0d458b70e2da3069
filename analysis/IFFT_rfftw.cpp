// Inverse real transform through FFTW's single-precision halfcomplex-to-real plans.
#include "analysis/IFFT_rfftw.h"

#include "engine/FFT.h"

#include <mutex>

namespace ODSP {

IFFT_rfftw::IFFT_rfftw()
{
    Configure(IFFTConfig());
}

IFFT_rfftw::~IFFT_rfftw()
{
    Release();
}

void IFFT_rfftw::Release()
{
    if (mPlan) {
        // FFTW's planner is shared by the process (instances and analyses on other threads).
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        fftwf_destroy_plan(mPlan);
    }
    mPlan = nullptr;
    fftwf_free(mWork);
    mWork = nullptr;
}

bool IFFT_rfftw::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    if (mConfig.HasAudioSize()) {
        mSize = mConfig.GetAudioSize();
        if (mSize > 0) {
            mOutput.SetSize(mSize);
            mOutput.SetHop(mSize);
        }
    } else {
        mSize = 1024;
    }
    mMode = 1;
    Release();
    if (mSize < 1)
        return false;
    mWork = fftwf_alloc_real(static_cast<std::size_t>(mSize));
    for (TSize i = 0; i < mSize; ++i)
        mWork[i] = 0.0f;
    // Out of place and unaligned: the plan writes into whatever buffer the caller's Audio
    // holds. Estimate mode does not touch the arrays, so a scratch output stands in here.
    float* target = fftwf_alloc_real(static_cast<std::size_t>(mSize));
    {
        const std::lock_guard<std::mutex> lock(FftwPlannerMutex());
        mPlan = fftwf_plan_r2r_1d(mSize, mWork, target, FFTW_HC2R, FFTW_ESTIMATE | FFTW_UNALIGNED);
    }
    fftwf_free(target);
    return mPlan != nullptr;
}

bool IFFT_rfftw::SelectConversion(const Spectrum& prototype)
{
    mMode = prototype.HasComplexArray() ? 0 : 1;
    return true;
}

bool IFFT_rfftw::ResetConversion()
{
    mMode = 1;
    return true;
}

void IFFT_rfftw::Pack(const Array<Complex>& bins)
{
    const TSize n = mSize;
    const float scale = static_cast<float>(n);
    const TSize have = bins.Size();
    auto bin = [&](TSize k) { return k < have ? bins[k] : Complex(); };
    mWork[0] = bin(0).Real() / scale;
    for (TSize k = 1; k <= (n - 1) / 2; ++k) {
        const Complex c = bin(k);
        mWork[k] = c.Real() / scale;
        mWork[n - k] = c.Imag() / scale;
    }
    if (n % 2 == 0)
        mWork[n / 2] = bin(n / 2).Real() / scale;
}

bool IFFT_rfftw::Do(Spectrum& input, Audio& output)
{
    if (!mPlan || !output.HasBuffer() || output.GetBuffer().Size() < mSize)
        return false;
    // A spectrum without complex values is converted in a private copy, so the caller's record
    // keeps exactly the representations it had. Mode 0 trusts its prototype, but an input that
    // lacks the complex array after all takes the converting road instead of reading an
    // absent attribute.
    const Spectrum* source = &input;
    if (!input.HasComplexArray()) {
        mConverted = input;
        SpecTypeFlags flags = mConverted.GetType();
        flags.bComplex = true;
        mConverted.SetTypeSynchronize(flags);
        source = &mConverted;
    }
    Pack(source->GetComplexArray());
    fftwf_execute_r2r(mPlan, mWork, output.GetBuffer().GetPtr());
    if (output.HasSampleRate() && source->HasSpectralRange())
        output.SetSampleRate(source->GetSpectralRange() * 2);
    return true;
}

bool IFFT_rfftw::Do()
{
    return ConsumeAndProduce(Do(mInput.GetData(), mOutput.GetAudio()), mInput, mOutput);
}

} // namespace ODSP
