// The analysis's memory budget: the least an analysis takes, what a frame takes, the messages.
#include "analysis/AnalysisBudget.h"

#include "analysis/CleanTracks.h"
#include "analysis/SMSAnalysis.h"
#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "odsp/Frame.h"
#include "odsp/List.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// What the allocator adds to every block it hands out.
constexpr std::uint64_t kAllocationBytes = 16;

// A piece of the heap, or of the frame arena (its pieces are 64-byte aligned).
std::uint64_t PieceBytes(std::uint64_t bytes, bool inArena)
{
    return inArena ? (bytes + 63) / 64 * 64 : bytes + kAllocationBytes;
}

template <class T> std::uint64_t ArrayBytes(const ODSP::Array<T>& array)
{
    if (array.GetCapacity() <= 0)
        return 0;
    const auto bytes = static_cast<std::uint64_t>(array.GetCapacity()) * sizeof(T);
    return PieceBytes(bytes, !array.OwnsBuffer());
}

// The record's data block and its slot table.
std::uint64_t RecordBytes(const ODSP::DynamicType& record)
{
    std::uint64_t bytes =
        (record.GetNAttributes() + 1) * sizeof(ODSP::DynamicType::AttributeSlot) + kAllocationBytes;
    if (record.HasDataBlock() && record.OwnsData())
        bytes += PieceBytes(static_cast<std::uint64_t>(record.GetAllocatedSize()),
                            record.IsBlockPlaced());
    return bytes;
}

std::uint64_t PeaksBytes(const ODSP::SpectralPeakArray& peaks)
{
    std::uint64_t bytes = 0;
    if (peaks.HasMagBuffer())
        bytes += ArrayBytes(peaks.GetMagBuffer());
    if (peaks.HasFreqBuffer())
        bytes += ArrayBytes(peaks.GetFreqBuffer());
    if (peaks.HasPhaseBuffer())
        bytes += ArrayBytes(peaks.GetPhaseBuffer());
    if (peaks.HasBinPosBuffer())
        bytes += ArrayBytes(peaks.GetBinPosBuffer());
    if (peaks.HasBinWidthBuffer())
        bytes += ArrayBytes(peaks.GetBinWidthBuffer());
    if (peaks.HasIndexArray())
        bytes += ArrayBytes(peaks.GetIndexArray());
    return bytes + RecordBytes(peaks);
}

std::uint64_t SpectrumBytes(const ODSP::Spectrum& spectrum)
{
    std::uint64_t bytes = RecordBytes(spectrum);
    if (spectrum.HasMagBuffer())
        bytes += ArrayBytes(spectrum.GetMagBuffer());
    if (spectrum.HasPhaseBuffer())
        bytes += ArrayBytes(spectrum.GetPhaseBuffer());
    if (spectrum.HasComplexArray())
        bytes += ArrayBytes(spectrum.GetComplexArray());
    if (spectrum.HasPolarArray())
        bytes += ArrayBytes(spectrum.GetPolarArray());
    // The break-point functions are counted by their points' size only.
    if (spectrum.HasMagBPF())
        bytes += static_cast<std::uint64_t>(spectrum.GetMagBPF().Size()) * 8;
    if (spectrum.HasPhaseBPF())
        bytes += static_cast<std::uint64_t>(spectrum.GetPhaseBPF().Size()) * 8;
    return bytes;
}

std::uint64_t AudioBytes(const ODSP::Audio& audio)
{
    return RecordBytes(audio) + ArrayBytes(audio.GetBuffer());
}
} // namespace

std::uint64_t CAnalysisBudget::FrameCount(std::int64_t samples, int hop)
{
    const std::uint64_t s = static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 1));
    const std::uint64_t h = static_cast<std::uint64_t>(std::max(hop, 1));
    return s / h + 2;
}

std::uint64_t CAnalysisBudget::LeastLaterBytes(std::uint64_t frames, const LaterStages& later)
{
    const auto f = static_cast<std::int32_t>(
        std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(INT32_MAX)));
    std::uint64_t bytes = later.cleaning ? ODSP::CleanTracks::WorkingBytes(frames, 0, 0) : 0;
    // The part's data set may hold the smallest transform (its residual rows a value each); a
    // rebuild's scratch set is a fresh one, at the default size.
    if (later.dataSets >= 1)
        bytes += CResynator::LayerBytes(f, 1, 2);
    if (later.dataSets >= 2)
        bytes += static_cast<std::uint64_t>(later.dataSets - 1) * CResynator::LayerBytes(f, 1);
    return bytes;
}

std::uint64_t CAnalysisBudget::LeastBytes(std::int64_t samples, int hop, const LaterStages& later)
{
    const std::uint64_t s = static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 1));
    const std::uint64_t frames = FrameCount(samples, hop);
    return kFixedBytes + 4 * s + frames * kBareFrameBytes + LeastLaterBytes(frames, later);
}

double CAnalysisBudget::LongestSeconds(double sampleRate, int hop, const LaterStages& later,
                                       std::uint64_t budget)
{
    if (!(sampleRate > 0))
        return 0.0;
    // The later stages take a constant and a share a frame: their share is the difference
    // between two frames and one.
    const std::uint64_t atOne = LeastLaterBytes(1, later);
    const std::uint64_t perLater = LeastLaterBytes(2, later) - atOne;
    const std::uint64_t perFrame = kBareFrameBytes + perLater;
    // LeastBytes less its shares of the samples' frames: the two frames at the ends.
    const std::uint64_t fixed = kFixedBytes + 2 * kBareFrameBytes + atOne + perLater;
    if (budget <= fixed)
        return 0.0;
    // Bytes per sample: the sample itself and its share of a frame.
    const double perSample =
        4.0 + static_cast<double>(perFrame) / static_cast<double>(std::max(hop, 1));
    const double room = static_cast<double>(budget - fixed);
    return std::max(0.0, std::floor(room / perSample) / sampleRate);
}

std::uint64_t CAnalysisBudget::MostFrameBytes(int peaks)
{
    return kFullFrameBytes + static_cast<std::uint64_t>(std::max(peaks, 0)) * kPeakBytes;
}

std::uint64_t CAnalysisBudget::MostBytes(std::int64_t samples, int hop, int peaks,
                                         const LaterStages& later)
{
    const std::uint64_t s = static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 1));
    const std::uint64_t frames = FrameCount(samples, hop);
    const auto f = static_cast<std::int32_t>(
        std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(INT32_MAX)));
    const std::uint64_t tracked = frames * static_cast<std::uint64_t>(std::max(peaks, 0));
    const std::uint64_t held = kFixedBytes + 4 * s + frames * MostFrameBytes(peaks);

    // During a pass: the cleaning of every peak as a track of its own. The pass projects its
    // count over the whole sound from its first frames on, so the cleaning's constant part
    // counts as a share of every frame there.
    std::uint64_t cleaning = 0;
    if (later.cleaning) {
        const std::uint64_t constant = ODSP::CleanTracks::WorkingBytes(0, 0, 0);
        const auto projected = static_cast<std::uint64_t>(ODSP::SMSAnalysis::kProjectedAfterFrames);
        cleaning = ODSP::CleanTracks::WorkingBytes(frames, tracked, tracked) +
                   frames * ((constant + projected - 1) / projected);
    }
    // The room a pass keeps for the import (its partials at the smallest transform), and the
    // import's own need beside the frames once the cleaning is done.
    std::uint64_t room = 0;
    std::uint64_t import = 0;
    if (later.dataSets >= 1) {
        const std::uint64_t scratch = static_cast<std::uint64_t>(later.dataSets - 1) *
                                      CResynator::LayerBytes(f, CResynator::kMaxPartials);
        room = CResynator::LayerBytes(f, CResynator::kMaxPartials, 2) + scratch;
        import = scratch + (later.linksPeaks ? CPIBase::MostComplexImportBytes(f, peaks)
                                             : CResynator::LayerBytes(f, CResynator::kMaxPartials,
                                                                      CResynator::kMaxFFTSize));
    }
    return held + std::max(cleaning + room, import);
}

double CAnalysisBudget::PromisedSeconds(double sampleRate, int hop, int peaks,
                                        const LaterStages& later, std::uint64_t budget)
{
    if (!(sampleRate > 0) || MostBytes(1, hop, peaks, later) > budget)
        return 0.0;
    // The longest number of samples that fits: the need grows with the length.
    std::int64_t fits = 1;
    std::int64_t over = INT32_MAX;
    if (MostBytes(over, hop, peaks, later) <= budget)
        return static_cast<double>(over) / sampleRate;
    while (over - fits > 1) {
        const std::int64_t middle = fits + (over - fits) / 2;
        (MostBytes(middle, hop, peaks, later) <= budget ? fits : over) = middle;
    }
    return static_cast<double>(fits) / sampleRate;
}

std::uint64_t CAnalysisBudget::FrameBytes(const ODSP::Frame& frame)
{
    // A frame made in the arena has its list node there too.
    std::uint64_t bytes = PieceBytes(sizeof(ODSP::List<ODSP::Frame>::Node), frame.IsBlockPlaced());
    bytes += RecordBytes(frame);
    if (frame.HasSpectralPeakArray())
        bytes += PeaksBytes(frame.GetSpectralPeakArray());
    if (frame.HasFundamental()) {
        const ODSP::Fundamental& fundamental = frame.GetFundamental();
        bytes += RecordBytes(fundamental);
        if (fundamental.HasCandidatesFreq())
            bytes += ArrayBytes(fundamental.GetCandidatesFreq());
        if (fundamental.HasCandidatesErr())
            bytes += ArrayBytes(fundamental.GetCandidatesErr());
    }
    if (frame.HasSpectrum())
        bytes += SpectrumBytes(frame.GetSpectrum());
    if (frame.HasSinusoidalAnalSpectrum())
        bytes += SpectrumBytes(frame.GetSinusoidalAnalSpectrum());
    if (frame.HasOutSpec())
        bytes += SpectrumBytes(frame.GetOutSpec());
    if (frame.HasResidualSpec())
        bytes += SpectrumBytes(frame.GetResidualSpec());
    if (frame.HasSinusoidalSpec())
        bytes += SpectrumBytes(frame.GetSinusoidalSpec());
    if (frame.HasAudioFrame())
        bytes += AudioBytes(frame.GetAudioFrame());
    if (frame.HasSinusoidalAudioFrame())
        bytes += AudioBytes(frame.GetSinusoidalAudioFrame());
    if (frame.HasResidualAudioFrame())
        bytes += AudioBytes(frame.GetResidualAudioFrame());
    if (frame.HasSynthAudioFrame())
        bytes += AudioBytes(frame.GetSynthAudioFrame());
    return bytes;
}

namespace {
std::string MinutesAndSeconds(double seconds)
{
    const int whole = static_cast<int>(std::floor(std::max(seconds, 0.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%d min %02d s", whole / 60, whole % 60);
    return text;
}
} // namespace

std::string CAnalysisBudget::RefusalText(const std::string& soundName, std::uint64_t bytes,
                                         double promisedSeconds)
{
    const std::uint64_t mb = (bytes + (std::uint64_t{1} << 20) - 1) >> 20;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s is too long to analyse: its analysis would need at least %llu MB of "
                  "memory, more than the %llu MB an analysis may use.",
                  soundName.c_str(), static_cast<unsigned long long>(mb),
                  static_cast<unsigned long long>(kBytes >> 20));
    std::string said = text;
    // A length is named only when a sound that long is sure to be analysed.
    if (promisedSeconds >= 1.0)
        said += " At this sample rate a sound of up to " + MinutesAndSeconds(promisedSeconds) +
                " can be analysed, whatever it holds.";
    return said;
}

std::string CAnalysisBudget::ImportStopText(const std::string& soundName)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "The analysis of %s was stopped at its end: the part's new sound would need "
                  "more than the %llu MB of memory an analysis may use. The part keeps its sound; "
                  "a shorter part of the sound can be analysed.",
                  soundName.c_str(), static_cast<unsigned long long>(kBytes >> 20));
    return text;
}

std::string CAnalysisBudget::StopText(const std::string& soundName, double seconds)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "The analysis of %s was stopped at %s: its analysis would need more than the "
                  "%llu MB of memory an analysis may use. A shorter part of the sound can be "
                  "analysed.",
                  soundName.c_str(), MinutesAndSeconds(seconds).c_str(),
                  static_cast<unsigned long long>(kBytes >> 20));
    return text;
}
