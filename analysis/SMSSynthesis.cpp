// SMS resynthesis composite: phases, sine spectrum, residual sum and three synthesised signals.
#include "analysis/SMSSynthesis.h"

#include <initializer_list>

namespace ODSP {

// Configures with a default configuration first, then makes each of the nine children a child of
// this composite.
SMSSynthesis::SMSSynthesis()
{
    Configure(SMSSynthesisConfig());
    for (Processing* child : std::initializer_list<Processing*>{
             &mSpectralSynthSum, &mSpectralSynthRes, &mSpectralSynthSin, &mSynthSineSpectrum,
             &mPhaseMan, &mAdder, &mOverlapAddSin, &mOverlapAddRes, &mOverlapAddGlobal})
        child->SetParent(this);
}

bool SMSSynthesis::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    ConfigureChildren();
    ConfigureData();
    mCurrentTime.DoControl(-1);
    return true;
}

bool SMSSynthesis::ConfigureChildren()
{
    // synth refers into mConfig, so each SetResidual changes the stored configuration. The sum
    // synthesiser gets the flag as configured, the residual one gets true and the sine one gets
    // false, which also leaves false in mConfig.
    SpectralSynthesisConfig& synth = mConfig.GetSpectralSynth();
    if (!mSpectralSynthSum.Configure(synth))
        return false;
    synth.SetResidual(true);
    if (!mSpectralSynthRes.Configure(synth))
        return false;
    synth.SetResidual(false);
    if (!mSpectralSynthSin.Configure(synth))
        return false;
    if (!mSynthSineSpectrum.Configure(mConfig.GetSynthSineSpectrum()))
        return false;
    if (!mPhaseMan.Configure(mConfig.GetPhaseMan()))
        return false;
    // Init runs after every successful configuration of the phase manager, so each reconfiguration
    // starts it afresh.
    mPhaseMan.Init();
    if (!mAdder.Configure(SpecAdder2Config()))
        return false;
    if (!mOverlapAddSin.Configure(mConfig.GetOverlapAddSin()))
        return false;
    if (!mOverlapAddRes.Configure(mConfig.GetOverlapAddRes()))
        return false;
    return mOverlapAddGlobal.Configure(mConfig.GetOverlapAddGlobal());
}

void SMSSynthesis::ConfigureData()
{
    // A negative hop counts as 0, so every buffer below is then empty.
    const TSize hop = std::max<TSize>(mConfig.GetHopSize(), 0);
    mWorkAudio.SetSize(0);
    // The scratch block holds two hops; with a hop of 256 it is 512 samples, each audio port
    // carries 256 samples per frame, and each spectrum has 257 bins.
    mWorkAudio.SetSize(2 * hop);
    for (AudioOutPort* port : {&mOutputAudio, &mOutputResAudio, &mOutputSinAudio}) {
        port->SetSize(hop);
        port->SetHop(hop);
    }
    // Records travel one per frame.
    mInputSinPeaks.SetSize(1);
    mInputSinPeaks.SetHop(1);
    mInputResSpectrum.SetSize(1);
    mInputResSpectrum.SetHop(1);
    mOutputSpectrum.SetSize(1);
    mOutputSpectrum.SetHop(1);
    mOutputSinSpectrum.SetSize(1);
    mOutputSinSpectrum.SetHop(1);
    mOutputSpectrum.GetData().SetSize(hop + 1);
    mOutputSinSpectrum.GetData().SetSize(hop + 1);
}

bool SMSSynthesis::Do(SpectralPeakArray& peaks, Spectrum& residual, Spectrum& sinusoidal,
                      Spectrum& summed, Audio& summedAudio, Audio& sinusoidalAudio,
                      Audio& residualAudio)
{
    // Without a sent time, frames follow each other by one block of the summed signal.
    float time;
    // The unset marker is -1 stored as a float, so any value below -0.9 counts as unset rather
    // than testing for exact equality.
    if (mCurrentTime.GetLastValue() < -0.9f) {
        const float range = residual.HasSpectralRange() ? residual.GetSpectralRange() : 0.0f;
        // Block length times frame count over the full sample rate (twice the spectral range).
        // With 256-sample blocks, a 22050 Hz range and frame 10, the time is 2560 / 44100, about
        // 0.058 s.
        time = static_cast<float>(summedAudio.GetSize() * mFrameCounter) / (range * 2.0f);
    } else {
        time = mCurrentTime.GetLastValue();
    }
    mPhaseMan.GetCurrentTime().DoControl(time);
    // The counter advances on every frame, even when a time was sent.
    ++mFrameCounter;
    mPhaseMan.GetCurrentPitch().DoControl(mCurrentPitch.GetLastValue());

    mPhaseMan.Do(peaks);
    // The peaks get their phases before they are rendered, and the sine spectrum must exist before
    // the adder reads it.
    mSynthSineSpectrum.Do(peaks, sinusoidal);

    // All three synthesisers write into the one scratch block, so each overlap-add must take it
    // before the next synthesiser overwrites it.
    mSpectralSynthSin.Do(sinusoidal, mWorkAudio);
    mOverlapAddSin.Do(mWorkAudio, sinusoidalAudio);

    // The sum takes the residual's size before the two spectra are added.
    summed.SetSize(residual.GetSize());
    mAdder.Do(sinusoidal, residual, summed);
    mSpectralSynthSum.Do(summed, mWorkAudio);
    mOverlapAddGlobal.Do(mWorkAudio, summedAudio);

    mSpectralSynthRes.Do(residual, mWorkAudio);
    mOverlapAddRes.Do(mWorkAudio, residualAudio);
    return true;
}

bool SMSSynthesis::Do()
{
    const bool result =
        Do(mInputSinPeaks.GetData(), mInputResSpectrum.GetData(), mOutputSinSpectrum.GetData(),
           mOutputSpectrum.GetData(), mOutputAudio.GetAudio(), mOutputSinAudio.GetAudio(),
           mOutputResAudio.GetAudio());
    mInputSinPeaks.Consume();
    mInputResSpectrum.Consume();
    mOutputSinSpectrum.Produce();
    mOutputSpectrum.Produce();
    mOutputAudio.Produce();
    mOutputResAudio.Produce();
    mOutputSinAudio.Produce();
    return result;
}

} // namespace ODSP
