// Windowed, zero-padded, zero-phase spectral analysis of one block.
#include "analysis/SpectralAnalysis.h"

#include "odsp/SpectrumConfig.h"

#include <algorithm>

namespace ODSP {

SpectralAnalysis::SpectralAnalysis()
{
    mWindowGenerator.SetParent(this);
    mMultiplier.SetParent(this);
    mCircularShift.SetParent(this);
    mFFT.SetParent(this);
    Configure(SpectralAnalysisConfig());
}

bool SpectralAnalysis::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mWindowGenerator.Configure(mConfig.GetWindowGenerator());
    mCircularShift.Configure(mConfig.GetCircularShift());
    // A window of one sample gives an FFT size of 0, which the transform refuses; the analysis
    // itself still configures.
    mFFT.Configure(mConfig.GetFFT());

    const TSize fftSize = mConfig.GetprFFTSize();
    const TSize windowSize = mConfig.GetWindowSize();
    const TData rate = mConfig.GetSamplingRate();

    mWork.SetSize(fftSize);
    mWork.SetSampleRate(rate);

    // The window is computed at its full length, then its last sample is dropped: the
    // analysed block holds one sample less than the window, centred on its middle sample.
    mWindow.SetSize(windowSize);
    mWindowGenerator.Do(mWindow);
    mWindow.SetSize(windowSize - 1);
    mWindow.SetSize(fftSize);

    SpectrumConfig spectrum;
    spectrum.SetSize(fftSize / 2 + 1);
    mPrototype.Configure(spectrum);
    mFFT.SelectConversion(mWindow, mPrototype);

    mInput.SetSampleRate(rate);
    return true;
}

bool SpectralAnalysis::Do(const Audio& input, Spectrum& output)
{
    const TSize fftSize = mWork.GetSize();
    const TSize windowed = std::max<TSize>(mConfig.GetWindowSize() - 1, 0);
    // All but the last input sample, cut to the windowed length; the work block keeps its
    // FFT-size buffer, so nothing is reallocated per block.
    const TSize used = std::min({std::max<TSize>(input.GetSize() - 1, 0), windowed, fftSize});
    float* x = mFFT.InputArray();
    if (x != nullptr && mFFT.GetSize() == fftSize && mWindow.GetSize() >= fftSize) {
        // Windowed and rotated straight into the transform's array: the same products at the
        // same places as the three steps below, without passing the zero padding three times.
        const TData* samples = input.GetBuffer().GetPtr();
        const TData* window = mWindow.GetBuffer().GetPtr();
        const TSize offset = mCircularShift.Offset(fftSize);
        std::fill(x, x + fftSize, 0.0f);
        const TSize wrap = std::min(used, fftSize - offset);
        for (TSize i = 0; i < wrap; ++i)
            x[i + offset] = samples[i] * window[i];
        for (TSize i = wrap; i < used; ++i)
            x[i + offset - fftSize] = samples[i] * window[i];
        return mFFT.DoOnInput(input.GetSampleRate(), output);
    }
    input.GetAudioChunk(0, used, mWork, false);
    mWork.SetSampleRate(input.GetSampleRate());
    DataArray& work = mWork.GetBuffer();
    for (TSize i = used; i < fftSize; ++i)
        work[i] = 0.0f;

    mMultiplier.Do(mWork, mWindow, mWork);
    mCircularShift.Do(mWork, mWork);
    mFFT.Do(mWork, output);
    return true;
}

bool SpectralAnalysis::Do()
{
    Spectrum& out = mOutput.GetData();
    if (!(out.GetType() == mOutputType))
        out.SetType(mOutputType);
    out.SetSize(mConfig.GetFFT().GetAudioSize() / 2 + 1);
    Audio& in = mInput.GetAudio();
    if (out.HasSpectralRange())
        out.SetSpectralRange(in.GetSampleRate() * 0.5f);
    return ConsumeAndProduce(Do(in, out), mInput, mOutput);
}

} // namespace ODSP
