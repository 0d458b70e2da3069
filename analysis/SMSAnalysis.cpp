// Frame-by-frame analysis of a segment through the analysis core.
#include "analysis/SMSAnalysis.h"

#include "analysis/AnalysisBudget.h"
#include "analysis/CleanTracks.h"

#include <algorithm>
#include <cstdint>

namespace ODSP {

SMSAnalysis::SMSAnalysis()
{
    mAudioProvider.ConnectToIn(mCore.GetInputAudio());
    mCore.SetParent(this);
    // The frames keep the residual's magnitudes only: the branch runs on complex values.
    mCore.SetResidualInComplex(true);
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
    mFrameBytes = 0;
    mStoredFrames = 0;
    mIndexedPeaks = 0;
    mHighestTrack = -1;
    mOverBudget = false;
    return ProcessingComposite::ConcreteStart();
}

bool SMSAnalysis::PastTheEnd(TIndex k, TSize hop, float rate, const Audio& audio)
{
    const float t = static_cast<float>(hop * k) / rate;
    const double durationMs =
        static_cast<double>(audio.GetSize()) / static_cast<double>(audio.GetSampleRate()) * 1000.0;
    return static_cast<double>(t) > durationMs * 0.001;
}

TSize SMSAnalysis::GetFramesAtEnd(const Segment& segment) const
{
    const TSize h = mConfig.GetHopSize();
    const auto r = static_cast<float>(mConfig.GetprSamplingRate());
    if (!segment.HasAudio() || h <= 0 || !(r > 0))
        return 0;
    const Audio& audio = segment.GetAudio();
    if (!(audio.GetSampleRate() > 0))
        return 0;
    // The last frame not past the end lies within a frame or two of the duration's last hop
    // (the test rounds the centre's time to single precision).
    const double hops = static_cast<double>(audio.GetSize()) /
                        static_cast<double>(audio.GetSampleRate()) * static_cast<double>(r) /
                        static_cast<double>(h);
    if (!(hops < static_cast<double>(INT32_MAX / 2) / static_cast<double>(h)))
        return 0;
    auto k = static_cast<TIndex>(hops);
    while (!PastTheEnd(k + 1, h, r, audio))
        ++k;
    while (k >= 0 && PastTheEnd(k, h, r, audio))
        --k;
    return k + 1;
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

    if (PastTheEnd(k, h, r, audio))
        return false;
    const float t = static_cast<float>(h * k) / r;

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
            MakeLean(mFrame);
        }
        mChunk.SetSampleRate(audio.GetSampleRate());
        audio.GetAudioChunk(c * h - h / 2, c * h + h / 2, mChunk, true);
        mBlockCount = c + 1;
        Feed(&mChunk);
        produced = RunCore(mFrame);
    }

    if (produced) {
        // A lean frame is stored in the arena whole (its records, arrays and list node), so
        // that storing it allocates nothing; the working frame keeps its arrays for the next.
        const bool intoArena =
            mFrameArena != nullptr && !mKeepsBranchSpectra && segment.GetprHoldsData();
        segment.AddFrame(mFrame, intoArena ? mFrameArena : nullptr);
        if (segment.GetprHoldsData()) {
            List<Frame>& frames = segment.GetFramesList();
            const TIndex last = frames.Size() - 1;
            const Frame& stored = frames[last];
            const std::uint64_t bytes = CAnalysisBudget::FrameBytes(stored);
            // Its tracked peaks and their highest index, for the cleaning's need.
            std::uint64_t indexed = mIndexedPeaks;
            TIndex highest = mHighestTrack;
            if (mCleaningFollows && stored.HasSpectralPeakArray()) {
                const SpectralPeakArray& peaks = stored.GetSpectralPeakArray();
                if (peaks.HasIndexArray()) {
                    const IndexArray& index = peaks.GetIndexArray();
                    const TSize n = std::min(index.Size(), peaks.GetPeakCount());
                    for (TIndex i = 0; i < n; ++i)
                        if (index[i] != -1) {
                            ++indexed;
                            highest = std::max(highest, index[i]);
                        }
                }
            }
            const std::uint64_t counted =
                mFrameBytes + bytes + CleaningBytes(frames.Size(), indexed, highest);
            if (mFrameBudget > 0 && PassesBudget(counted, frames.Size(), audio, h)) {
                frames.RemoveAt(last);
                mOverBudget = true;
                return false;
            }
            mFrameBytes += bytes;
            ++mStoredFrames;
            mIndexedPeaks = indexed;
            mHighestTrack = highest;
        }
        segment.SetCurrentFrameIndex(k + 1);
    }
    return true;
}

std::uint64_t SMSAnalysis::CleaningBytes(TSize frames, std::uint64_t indexed, TIndex highest) const
{
    if (!mCleaningFollows)
        return 0;
    return CleanTracks::WorkingBytes(static_cast<std::uint64_t>(std::max<TSize>(frames, 0)),
                                     indexed,
                                     static_cast<std::uint64_t>(std::max<TIndex>(highest, -1) + 1));
}

std::uint64_t SMSAnalysis::GetCountedBytes() const
{
    return mFrameBytes + CleaningBytes(mStoredFrames, mIndexedPeaks, mHighestTrack);
}

bool SMSAnalysis::PassesBudget(std::uint64_t bytes, TSize frames, const Audio& audio,
                               TSize hop) const
{
    if (bytes > mFrameBudget)
        return true;
    // Past its first frames, an analysis whose frames so far, as many as the sound will have,
    // would pass the budget stops at once rather than minutes later: a tonal sound's frames
    // take much the same all along.
    if (frames < kProjectedAfterFrames)
        return false;
    const std::uint64_t total = static_cast<std::uint64_t>(audio.GetSize() / hop + 2);
    const long double projected = static_cast<long double>(bytes) /
                                  static_cast<long double>(frames) *
                                  static_cast<long double>(total);
    return projected > static_cast<long double>(mFrameBudget);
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
    f.AddSpectrum();
    f.AddSpectralPeakArray();
    f.AddFundamental();
    f.AddResidualSpec();
    f.AddIsHarmonic();
    f.AddSinusoidalAnalSpectrum();
    f.UpdateLayout();

    Feed(f.HasAudioFrame() ? &f.GetAudioFrame() : nullptr);
    return RunCore(f);
}

void SMSAnalysis::MakeLean(Frame& f)
{
    // The later stages read a peak's frequency, magnitude and track index, and the residual's
    // lowest 256 magnitudes (the import's noise bands): phases, bin positions, widths and the
    // upper residual bins would more than double what a frame keeps.
    SpectralPeakArray& peaks = f.GetSpectralPeakArray();
    peaks.RemovePhaseBuffer();
    peaks.RemoveBinPosBuffer();
    peaks.RemoveBinWidthBuffer();
    peaks.AddIndexArray();
    peaks.UpdateLayout();
    Spectrum& residual = f.GetResidualSpec();
    residual.RemovePhaseBuffer();
    residual.RemoveComplexArray();
    residual.RemovePolarArray();
    residual.RemoveMagBPF();
    residual.RemovePhaseBPF();
    residual.AddMagBuffer();
    residual.UpdateLayout();
}

namespace {
// The elements into an array the working frame owns, which only ever grows: after the first
// frames the copies allocate nothing.
template <class T> void CopyGrowing(const Array<T>& from, Array<T>& to)
{
    const TSize n = from.Size();
    if (!to.OwnsBuffer() || to.GetCapacity() < n) {
        to = from;
        return;
    }
    to.SetSize(n);
    std::copy(from.GetPtr(), from.GetPtr() + n, to.GetPtr());
}
} // namespace

void SMSAnalysis::CopyLean(const SpectralPeakArray& from, SpectralPeakArray& to)
{
    to.SetScale(from.GetScale());
    if (from.HasMagBuffer() && from.HasFreqBuffer()) {
        CopyGrowing(from.GetMagBuffer(), to.GetMagBuffer());
        CopyGrowing(from.GetFreqBuffer(), to.GetFreqBuffer());
    } else {
        to.SetPeakCount(0);
    }
    if (from.HasIndexArray() && from.GetIndexArray().Size() == to.GetMagBuffer().Size())
        CopyGrowing<TIndex>(from.GetIndexArray(), to.GetIndexArray());
    else
        to.GetIndexArray().SetSize(0);
    to.SetIndexUpToDate(from.IsIndexUpToDate());
}

void SMSAnalysis::CopyLean(const Fundamental& from, Fundamental& to)
{
    // Candidates only: a fundamental with other arrays than the working frame's is copied whole.
    if (from.HasCandidatesFreq() != to.HasCandidatesFreq() ||
        from.HasCandidatesErr() != to.HasCandidatesErr()) {
        to = from;
        return;
    }
    if (from.HasCandidatesFreq())
        CopyGrowing(from.GetCandidatesFreq(), to.GetCandidatesFreq());
    if (from.HasCandidatesErr())
        CopyGrowing(from.GetCandidatesErr(), to.GetCandidatesErr());
}

void SMSAnalysis::CopyLean(const Spectrum& from, Spectrum& to)
{
    // Complex values alone give the kept bins' magnitudes as the magnitude-and-phase form would
    // make them; a spectrum held in another form without magnitudes is converted whole first.
    const bool complex = !from.HasMagBuffer() && from.HasComplexArray();
    if (!from.HasMagBuffer() && !complex) {
        // A spectrum record is made only here: making one allocates its layout.
        Spectrum synchronized(from);
        synchronized.SetTypeSynchronize(SpecTypeFlags());
        if (synchronized.HasMagBuffer())
            CopyLean(synchronized, to);
        return;
    }
    const TSize size = from.GetprSize();
    const TSize held = complex ? from.GetComplexArray().Size() : from.GetMagBuffer().Size();
    const TSize kept = std::min({size, held, kLeanResidualBins});
    DataArray& out = to.GetMagBuffer();
    if (out.GetCapacity() < kept)
        out.Resize(kept);
    out.SetSize(kept);
    if (complex) {
        const Array<Complex>& values = from.GetComplexArray();
        for (TSize i = 0; i < kept; ++i)
            out[i] = Spectrum::MagnitudeOf(values[i]);
    } else {
        const DataArray& mag = from.GetMagBuffer();
        for (TSize i = 0; i < kept; ++i)
            out[i] = mag[i];
    }
    to.SetScale(from.GetScale());
    to.SetprSize(kept);
    // The kept bins stay at their frequencies: bin i at i * range / (size - 1).
    const TData range = from.GetSpectralRange();
    to.SetSpectralRange(size > 1 && kept > 1
                            ? range * static_cast<TData>(kept - 1) / static_cast<TData>(size - 1)
                            : range);
}

bool SMSAnalysis::RunCore(Frame& f)
{
    if (!mCore.CanProcess())
        return false;
    const bool ok = mCore.Do();
    if (!mKeepsBranchSpectra) {
        if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetResidualSpectrum()))
            CopyLean(*s, f.GetResidualSpec());
        if (const Fundamental* fund = GetLastWrittenData<Fundamental>(mCore.GetFundamental()))
            CopyLean(*fund, f.GetFundamental());
        if (const SpectralPeakArray* peaks =
                GetLastWrittenData<SpectralPeakArray>(mCore.GetSinusoidalPeaks()))
            CopyLean(*peaks, f.GetSpectralPeakArray());
        if (ok)
            f.SetIsHarmonic(f.GetFundamental().GetFreq(0) > 0);
        return ok;
    }

    if (f.HasSinusoidalAnalSpectrum())
        if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetSinusoidalBranchSpectrum()))
            f.GetSinusoidalAnalSpectrum() = *s;
    // The residual and its branch are stored as magnitudes and phases, made from the complex
    // values as the lean frames' magnitudes are.
    if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetResidualSpectrum())) {
        f.GetResidualSpec() = *s;
        if (!f.GetResidualSpec().HasMagBuffer())
            f.GetResidualSpec().SetTypeSynchronize(SpecTypeFlags());
    }
    if (f.HasSpectrum())
        if (const Spectrum* s = GetLastWrittenData<Spectrum>(mCore.GetResidualBranchSpectrum())) {
            f.GetSpectrum() = *s;
            if (!f.GetSpectrum().HasMagBuffer())
                f.GetSpectrum().SetTypeSynchronize(SpecTypeFlags());
        }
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
