// Spectral synthesis composite: inverse transform, rotation, window division and weighting.
#include "analysis/SpectralSynthesis.h"

#include <algorithm>

namespace ODSP {

namespace {

// Sets the record to n samples, all 0.
void Clear(Audio& audio, TSize n)
{
    audio.SetSize(0);
    // A negative n is clamped, so it gives an empty record rather than a negative size.
    audio.SetSize(std::max<TSize>(n, 0));
}

} // namespace

SpectralSynthesis::SpectralSynthesis()
{
    // The children are configured through ConcreteConfigure here, before the loop below gives them
    // this composite as parent.
    Configure(SpectralSynthesisConfig());
    for (Processing* child : std::initializer_list<Processing*>{
             &mAnalWindowGen, &mSynthWindowGen, &mMultiplier, &mCircularShift, &mIFFT})
        child->SetParent(this);
}

bool SpectralSynthesis::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    ConfigureChildren();
    ConfigureData();
    return true;
}

bool SpectralSynthesis::ConfigureChildren()
{
    if (!mAnalWindowGen.Configure(mConfig.GetAnalWindowGenerator()))
        return false;
    if (!mSynthWindowGen.Configure(mConfig.GetSynthWindowGenerator()))
        return false;
    if (!mCircularShift.Configure(mConfig.GetCircularShift()))
        return false;
    // Only the audio size is taken from the configured IFFT; every other IFFT setting keeps its
    // default.
    IFFTConfig ifft;
    ifft.SetAudioSize(mConfig.GetIFFT().GetAudioSize());
    return mIFFT.Configure(ifft);
}

void SpectralSynthesis::ConfigureData()
{
    // A negative hop is treated as 0, which leaves the frame, the combined window and the output
    // port empty.
    const TSize hop = std::max<TSize>(mConfig.GetHopSize(), 0);
    const TSize s = mConfig.GetAnalWindowSize();
    Clear(mTransformOutput, mConfig.GetIFFT().GetAudioSize());
    Clear(mWindowSpan, s - 1);
    Clear(mFrame, 2 * hop);
    Clear(mCombinedWindow, 2 * hop + 1);
    mOutput.SetSize(2 * hop);
    mOutput.SetHop(2 * hop);
    mInput.SetSize(1);
    mInput.SetHop(1);

    Audio window;
    Clear(window, s);
    mAnalWindowGen.Start();
    mAnalWindowGen.Do(window);
    mAnalWindowGen.Stop();

    // The middle 2 * hop samples of the (inverted) analysis window; positions outside the
    // window leave 0 behind.
    const TIndex begin =
        static_cast<TIndex>(static_cast<float>(s) * 0.5f - static_cast<float>(hop));
    // With s = 513 and hop = 128, begin = (int)(256.5 - 128) = 128 and end = (int)(128 + 256.5) =
    // 384, so analysis samples 128 to 383 fill combined[0] to combined[255].
    const TIndex end = static_cast<TIndex>(static_cast<float>(hop) + static_cast<float>(s) * 0.5f);
    DataArray& combined = mCombinedWindow.GetBuffer();
    const DataArray& analysis = window.GetBuffer();
    for (TIndex i = begin; i < end; ++i) {
        const TIndex at = i - begin;
        if (i >= 0 && i < analysis.Size() && at < combined.Size())
            combined[at] = analysis[i];
    }

    Clear(window, 2 * hop + 1);
    mSynthWindowGen.Start();
    mSynthWindowGen.Do(window);
    mSynthWindowGen.Stop();
    // The product is written in place, so the combined window becomes the analysis slice times the
    // synthesis window of 2 * hop + 1 samples; the resize below then drops the last of those
    // samples.
    mMultiplier.Do(window, mCombinedWindow, mCombinedWindow);
    mCombinedWindow.SetSize(2 * hop);
}

bool SpectralSynthesis::Do(Spectrum& input, Audio& output)
{
    const TSize frameSize = mFrame.GetSize();
    if (!output.HasBuffer() || output.GetBuffer().Size() < frameSize)
        return false;
    // The input is changed: a spectrum without complex values gets them, kept in step with its
    // other forms, because the inverse transform reads them.
    if (!input.HasComplexArray()) {
        SpecTypeFlags flags = input.GetType();
        flags.bComplex = true;
        input.SetTypeSynchronize(flags);
    }
    mIFFT.Do(input, mTransformOutput);
    mCircularShift.Do(mTransformOutput, mTransformOutput);

    DataArray& span = mWindowSpan.GetBuffer();
    const DataArray& transformed = mTransformOutput.GetBuffer();
    // Span samples beyond a shorter transform are never written after configuration, so they stay
    // 0.
    const TSize spanCopy = std::min(span.Size(), transformed.Size());
    for (TIndex i = 0; i < spanCopy; ++i)
        span[i] = transformed[i];

    // 2 * hop - 1 samples around the span's middle; the frame's last sample stays 0.
    const TSize hop = frameSize / 2;
    const TIndex b = span.Size();
    DataArray& frame = mFrame.GetBuffer();
    // With a span of 512 samples and hop = 128, i runs from 128 to 382, filling frame[0] to
    // frame[254].
    for (TIndex i = b / 2 - hop, at = 0; i < b / 2 + hop - 1; ++i, ++at)
        frame[at] = (i >= 0 && i < b) ? span[i] : 0.0f;

    // The check at the top guarantees that output holds at least the frame's samples.
    mMultiplier.Do(mFrame, mCombinedWindow, output);
    return true;
}

bool SpectralSynthesis::Do()
{
    return ConsumeAndProduce(Do(mInput.GetData(), mOutput.GetAudio()), mInput, mOutput);
}

} // namespace ODSP
