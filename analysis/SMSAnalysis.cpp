// Frame-by-frame analysis of a segment through the analysis core.
#include "analysis/SMSAnalysis.h"

#include "analysis/AnalysisBudget.h"

#include <algorithm>

namespace ODSP {

namespace {

// The arrays a lean frame keeps (null where it has none): its peaks' magnitudes, frequencies
// and track indices and its residual's magnitudes.
struct LeanArrays
{
    DataArray* mag = nullptr;
    DataArray* freq = nullptr;
    Array<TIndex>* index = nullptr;
    DataArray* residual = nullptr;
};

LeanArrays LeanArraysOf(Frame& f)
{
    LeanArrays arrays;
    if (f.HasSpectralPeakArray()) {
        SpectralPeakArray& peaks = f.GetSpectralPeakArray();
        if (peaks.HasMagBuffer())
            arrays.mag = &peaks.GetMagBuffer();
        if (peaks.HasFreqBuffer())
            arrays.freq = &peaks.GetFreqBuffer();
        if (peaks.HasIndexArray())
            arrays.index = &peaks.GetIndexArray();
    }
    if (f.HasResidualSpec() && f.GetResidualSpec().HasMagBuffer())
        arrays.residual = &f.GetResidualSpec().GetMagBuffer();
    return arrays;
}

// A copy of an array's contents in the arena (none for a missing or empty array); false when
// the arena cannot hold it.
template <class T> bool CopyIntoArena(CFrameArena& arena, const Array<T>* array, T*& copy)
{
    copy = nullptr;
    if (array == nullptr || array->Size() <= 0)
        return true;
    const auto size = static_cast<std::size_t>(array->Size());
    copy = static_cast<T*>(arena.Take(size * sizeof(T)));
    if (copy == nullptr)
        return false;
    std::copy(array->GetPtr(), array->GetPtr() + size, copy);
    return true;
}

// The array, emptied by its owner before the frame was stored, views the copy.
template <class T> void ViewCopy(Array<T>* array, T* copy, TSize size)
{
    if (array != nullptr && copy != nullptr)
        array->SetView(copy, size);
}

} // namespace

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
    mOverBudget = false;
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
            MakeLean(mFrame);
        }
        mChunk.SetSampleRate(audio.GetSampleRate());
        audio.GetAudioChunk(c * h - h / 2, c * h + h / 2, mChunk, true);
        mBlockCount = c + 1;
        Feed(&mChunk);
        produced = RunCore(mFrame);
    }

    if (produced) {
        // A lean frame's arrays are copied into the arena first and emptied, so that storing
        // the frame allocates and copies none of them; the stored frame then views the copies.
        const bool intoArena =
            mFrameArena != nullptr && !mKeepsBranchSpectra && segment.GetprHoldsData();
        const LeanArrays lean = intoArena ? LeanArraysOf(mFrame) : LeanArrays{};
        float* mag = nullptr;
        float* freq = nullptr;
        TIndex* index = nullptr;
        float* residual = nullptr;
        const bool copied = intoArena && CopyIntoArena(*mFrameArena, lean.mag, mag) &&
                            CopyIntoArena(*mFrameArena, lean.freq, freq) &&
                            CopyIntoArena(*mFrameArena, lean.index, index) &&
                            CopyIntoArena(*mFrameArena, lean.residual, residual);
        const TSize sizes[] = {lean.mag ? lean.mag->Size() : 0, lean.freq ? lean.freq->Size() : 0,
                               lean.index ? lean.index->Size() : 0,
                               lean.residual ? lean.residual->Size() : 0};
        if (copied) {
            // The next frame's results overwrite them whole.
            for (DataArray* a : {lean.mag, lean.freq, lean.residual})
                if (a != nullptr)
                    a->SetSize(0);
            if (lean.index != nullptr)
                lean.index->SetSize(0);
        }
        // The stored copy is what counts: its arrays are as long as their contents.
        segment.AddFrame(mFrame);
        if (segment.GetprHoldsData()) {
            List<Frame>& frames = segment.GetFramesList();
            const TIndex last = frames.Size() - 1;
            if (copied) {
                const LeanArrays stored = LeanArraysOf(frames[last]);
                ViewCopy(stored.mag, mag, sizes[0]);
                ViewCopy(stored.freq, freq, sizes[1]);
                ViewCopy(stored.index, index, sizes[2]);
                ViewCopy(stored.residual, residual, sizes[3]);
            }
            const std::uint64_t bytes = CAnalysisBudget::FrameBytes(frames[last]);
            if (mFrameBudget > 0 && PassesBudget(mFrameBytes + bytes, frames.Size(), audio, h)) {
                frames.RemoveAt(last);
                mOverBudget = true;
                return false;
            }
            mFrameBytes += bytes;
            if (intoArena && !copied)
                MoveIntoArena(frames[last]);
        }
        segment.SetCurrentFrameIndex(k + 1);
    }
    return true;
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
template <class T> void ViewIn(CFrameArena& arena, Array<T>& array)
{
    const TSize size = array.Size();
    if (!array.OwnsBuffer() || size <= 0)
        return;
    auto* piece = static_cast<T*>(arena.Take(static_cast<std::size_t>(size) * sizeof(T)));
    if (piece == nullptr)
        return;
    std::copy(array.GetPtr(), array.GetPtr() + size, piece);
    array.SetView(piece, size);
}
} // namespace

void SMSAnalysis::MoveIntoArena(Frame& f)
{
    if (f.HasSpectralPeakArray()) {
        SpectralPeakArray& peaks = f.GetSpectralPeakArray();
        if (peaks.HasMagBuffer())
            ViewIn(*mFrameArena, peaks.GetMagBuffer());
        if (peaks.HasFreqBuffer())
            ViewIn(*mFrameArena, peaks.GetFreqBuffer());
        if (peaks.HasIndexArray())
            ViewIn<TIndex>(*mFrameArena, peaks.GetIndexArray());
    }
    if (f.HasResidualSpec() && f.GetResidualSpec().HasMagBuffer())
        ViewIn(*mFrameArena, f.GetResidualSpec().GetMagBuffer());
}

void SMSAnalysis::CopyLean(const SpectralPeakArray& from, SpectralPeakArray& to)
{
    to.SetScale(from.GetScale());
    if (from.HasMagBuffer() && from.HasFreqBuffer()) {
        to.GetMagBuffer() = from.GetMagBuffer();
        to.GetFreqBuffer() = from.GetFreqBuffer();
    } else {
        to.SetPeakCount(0);
    }
    if (from.HasIndexArray() && from.GetIndexArray().Size() == to.GetMagBuffer().Size())
        to.GetIndexArray() = from.GetIndexArray();
    else
        to.GetIndexArray().SetSize(0);
    to.SetIndexUpToDate(from.IsIndexUpToDate());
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
            f.GetFundamental() = *fund;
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
