// Forward real transform through FFTW 3 single-precision r2r halfcomplex plans.
#include "analysis/FFT_rfftw.h"

#include "odsp/SpectrumConfig.h"

namespace ODSP {

FFT_rfftw::FFT_rfftw()
{
    Configure(FFTConfig());
}

FFT_rfftw::~FFT_rfftw()
{
    DestroyPlan();
}

void FFT_rfftw::DestroyPlan()
{
    if (mPlan)
        fftwf_destroy_plan(mPlan);
    mPlan = nullptr;
}

bool FFT_rfftw::ConcreteConfigure(const ProcessingConfig& config)
{
    ConfigureBase(config);
    DestroyPlan();
    if (mSize <= 0) {
        std::vector<float>().swap(mPadded);
        return false;
    }
    mPadded.assign(static_cast<std::size_t>(mSize), 0.0f);
    // Out of place, any alignment, input kept: the plan is executed on whatever buffer the
    // caller's audio holds. Estimate mode does not touch the arrays while planning.
    mPlan = fftwf_plan_r2r_1d(mSize, mPadded.data(), mWork.data(), FFTW_R2HC,
                              FFTW_ESTIMATE | FFTW_UNALIGNED | FFTW_PRESERVE_INPUT);
    return mPlan != nullptr;
}

void FFT_rfftw::ToComplex(Spectrum& output)
{
    if (!output.HasComplexArray())
        return;
    const TSize n = mSize;
    const TSize bins = n / 2 + 1;
    Array<Complex>& c = output.GetComplexArray();
    if (c.AllocatedSize() < bins)
        c.Resize(bins);
    c.SetSize(bins);
    c[0] = Complex(mWork[0], 0.0f);
    for (TSize k = 1; k <= (n - 1) / 2; ++k)
        c[k] = Complex(mWork[k], mWork[n - k]);
    if (n % 2 == 0)
        c[n / 2] = Complex(mWork[n / 2], 0.0f);
}

bool FFT_rfftw::Do(const Audio& input, Spectrum& output)
{
    if (!mPlan)
        return false;
    if (output.HasSpectralRange())
        output.SetSpectralRange(input.GetSampleRate() * 0.5f);
    const DataArray& samples = input.GetBuffer();
    const float* source = samples.Size() > 0 ? &samples[0] : nullptr;
    if (samples.Size() < mSize) {
        for (TSize i = 0; i < mSize; ++i)
            mPadded[i] = i < samples.Size() ? samples[i] : 0.0f;
        source = mPadded.data();
    }
    fftwf_execute_r2r(mPlan, const_cast<float*>(source), mWork.data());

    SpecTypeFlags complex;
    complex.bMagPhase = false;
    complex.bComplex = true;
    switch (mMode) {
    case kComplexOnly: ToComplex(output); break;
    case kComplexAndOthers:
        ToComplex(output);
        output.Synchronize(complex);
        break;
    default:
        if (output.HasComplexArray()) {
            ToComplex(output);
            output.Synchronize(complex);
        } else {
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
    out.SetSize(mInput.GetSize() / 2 + 1);
    const bool result = Do(mInput.GetAudio(), out);
    mInput.Consume();
    mOutput.Produce();
    return result;
}

} // namespace ODSP
