// Frame-by-frame analysis of a segment through the analysis core.
#include "analysis/SMSAnalysis.h"

#include <algorithm>

namespace ODSP {

SMSAnalysis::SMSAnalysis()
{
    mAudioProvider.ConnectToIn(mCore.GetInputAudio());
    mCore.SetParent(this);
    Configure(SMSAnalysisConfig());
}

bool SMSAnalysis::Do()
{
    return mCore.Do();
}

bool SMSAnalysis::ConcreteConfigure(const ProcessingConfig& config)
{
    CopyConfigAs(config, mConfig);
    mCore.Configure(mConfig);
    mBlockCount = 0;
    const int hop = mConfig.GetHopSize();
    mAudioProvider.SetSize(hop);
    mAudioProvider.SetHop(hop);
    return true;
}

bool SMSAnalysis::ConcreteStart()
{
    mBlockCount = 0;
    return ProcessingComposite::ConcreteStart();
}

bool SMSAnalysis::Do(Segment& segment)
{
    const TSize h = mConfig.GetHopSize();
    const auto r = static_cast<float>(mConfig.GetprSamplingRate());
    const TIndex k = segment.GetCurrentFrameIndex();
    const TSize c = mBlockCount;
    // Without audio, a hop or a sample rate there is nothing to step through (and a time
    // divided by a zero rate would never pass the end).
    if (!segment.HasAudio() || h <= 0 || !(r > 0))
        return false;
    const Audio& audio = segment.GetAudio();
    if (!(audio.GetSampleRate() > 0))
        return false;

    const float t = static_cast<float>(h * k) / r;
    const double durationMs =
        static_cast<double>(audio.GetSize()) / static_cast<double>(audio.GetSampleRate()) * 1000.0;
    if (static_cast<double>(t) > durationMs * 0.001)
        return false;

    mFrame.SetDuration(static_cast<float>(h) / r);
    mFrame.SetCenterTime(t);
    bool produced = false;
    if (mKeepsBranchSpectra) {
        if (!mFrame.HasAudioFrame()) {
            mFrame.AddAudioFrame();
            mFrame.UpdateLayout();
        }
        Audio& chunk = mFrame.GetAudioFrame();
        chunk.SetSampleRate(audio.GetSampleRate());
        audio.GetAudioChunk(c * h - h / 2, c * h + h / 2, chunk, true);
        mBlockCount = c + 1;
        produced = Do(mFrame);
    } else {
        // The frame holds only the results the later stages read, so appending it copies a few
        // kilobytes instead of the branch spectra.
        if (mFrame.HasAudioFrame() || mFrame.HasSpectrum() || mFrame.HasSinusoidalAnalSpectrum()) {
            mFrame.RemoveAudioFrame();
            mFrame.RemoveSpectrum();
            mFrame.RemoveSinusoidalAnalSpectrum();
            mFrame.UpdateLayout();
        }
        if (!mFrame.HasSpectralPeakArray()) {
            mFrame.AddSpectralPeakArray();
            mFrame.AddFundamental();
            mFrame.AddResidualSpec();
            mFrame.AddIsHarmonic();
            mFrame.UpdateLayout();
        }
        mChunk.SetSampleRate(audio.GetSampleRate());
        audio.GetAudioChunk(c * h - h / 2, c * h + h / 2, mChunk, true);
        mBlockCount = c + 1;
        Feed(&mChunk);
        produced = RunCore(mFrame);
    }

    if (produced) {
        segment.SetCurrentFrameIndex(k + 1);
        segment.AddFrame(mFrame);
    }
    return true;
}

void SMSAnalysis::Feed(const Audio* chunk)
{
    if (!mAudioProvider.CanProduce())
        return;
    const TSize hop = mAudioProvider.GetHop();
    TSize n = 0;
    if (chunk) {
        mAudioProvider.SetSampleRate(chunk->GetSampleRate());
        // A chunk shorter than the hop (an odd hop cuts one sample) is completed with zeros.
        n = std::min(hop, chunk->GetSize());
        const DataArray& samples = chunk->GetBuffer();
        for (TSize i = 0; i < n; ++i)
            mAudioProvider.GetData(i) = samples[i];
    }
    for (TSize i = n; i < hop; ++i)
        mAudioProvider.GetData(i) = 0;
    mAudioProvider.Produce();
}

bool SMSAnalysis::Do(Frame& f)
{
    if (!f.HasSpectrum())
        f.AddSpectrum();
    if (!f.HasSpectralPeakArray())
        f.AddSpectralPeakArray();
    if (!f.HasFundamental())
        f.AddFundamental();
    if (!f.HasResidualSpec())
        f.AddResidualSpec();
    if (!f.HasIsHarmonic())
        f.AddIsHarmonic();
    if (!f.HasSinusoidalAnalSpectrum())
        f.AddSinusoidalAnalSpectrum();
    f.UpdateLayout();

    Feed(f.HasAudioFrame() ? &f.GetAudioFrame() : nullptr);
    return RunCore(f);
}

bool SMSAnalysis::RunCore(Frame& f)
{
    if (!mCore.CanProcess())
        return false;
    const bool ok = mCore.Do();

    if (f.HasSinusoidalAnalSpectrum())
        if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetSinusoidalBranchSpectrum()))
            f.GetSinusoidalAnalSpectrum() = *s;
    if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetResidualSpectrum()))
        f.GetResidualSpec() = *s;
    if (f.HasSpectrum())
        if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetResidualBranchSpectrum()))
            f.GetSpectrum() = *s;
    if (const Fundamental* fund = GetLastWrittenData<Fundamental>(mCore.GetFundamental()))
        f.GetFundamental() = *fund;
    if (const SpectralPeakArray* peaks =
            GetLastWrittenData<SpectralPeakArray>(mCore.GetSinusoidalPeaks())) {
        f.GetSpectralPeakArray() = *peaks;
        f.GetSpectralPeakArray().SetIndexUpToDate(peaks->IsIndexUpToDate());
    }
    if (ok)
        f.SetIsHarmonic(f.GetFundamental().GetFreq(0) > 0);
    return ok;
}

} // namespace ODSP
