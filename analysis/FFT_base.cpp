// Shared configuration and conversion choice of the forward transforms.
#include "analysis/FFT_base.h"

#include "odsp/SpectrumConfig.h"

namespace ODSP {

FFT_base::FFT_base() = default;

FFT_base::~FFT_base()
{
    mOutput.DisconnectFromAll();
}

void FFT_base::ConfigureBase(const ProcessingConfig& config)
{
    // The previous length is kept so that configuring again with the same length reuses the work
    // buffer and scratch spectrum.
    const TSize previous = mSize;
    CopyConfigAs(config, mConfig);
    // A configuration without an audio size keeps the current length and port sizes.
    if (mConfig.HasAudioSize()) {
        mSize = mConfig.GetAudioSize();
        if (mSize > 0) {
            mInput.SetSize(mSize);
            mInput.SetHop(mSize);
        }
    }
    // Every configuration resets the mode, so SelectConversion must run again afterwards to choose
    // a direct one.
    mMode = kThroughScratch;
    if (mSize <= 0) {
        // Swapping with an empty vector gives its storage back, which clear would not.
        std::vector<float>().swap(mWork);
        return;
    }
    if (mSize == previous && mWork.size() == static_cast<std::size_t>(mSize))
        return;
    // The work buffer is zeroed, and the scratch spectrum holds complex values only, as ToComplex
    // fills it in the through-scratch path.
    mWork.assign(static_cast<std::size_t>(mSize), 0.0f);
    SpectrumConfig scratch;
    SpecTypeFlags complexOnly;
    complexOnly.bMagPhase = false;
    complexOnly.bComplex = true;
    scratch.SetType(complexOnly);
    scratch.SetSize(mSize);
    mScratch.Configure(scratch);
}

bool FFT_base::SelectConversion(const Audio&, const Spectrum& spectrumPrototype)
{
    const SpecTypeFlags flags = spectrumPrototype.GetType();
    const bool complex = flags.bComplex;
    const bool others = flags.bPolar || flags.bMagPhase || flags.bMagPhaseBPF;
    // For example, complex plus polar gives kComplexAndOthers, while a prototype with no flags
    // leaves mMode unchanged.
    if (complex && !others)
        mMode = kComplexOnly;
    else if (complex)
        mMode = kComplexAndOthers;
    else if (others)
        mMode = kThroughScratch;
    return true;
}

} // namespace ODSP
