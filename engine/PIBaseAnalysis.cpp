// The analysis imports of the parameter interface: an analysed segment (frames of tracked peaks,
// a fundamental and a residual spectrum each) becomes a part's resynthesis data set, its
// analysed-spectrum file, source name 0 of the current program and the program's tuning.
//
// User-interface thread only. The part's busy flag is held for the whole rebuild, so the audio
// renderer skips the part meanwhile; working lists live for one call.
#include "engine/PIBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "odsp/Frame.h"
#include "odsp/Segment.h"
#include "engine/SpectrumFile.h"
#include "engine/ProgramValues.h"

namespace {
using ODSP::Frame;
using ODSP::Segment;
using ODSP::SpectralPeakArray;
using ODSP::TIndex;

constexpr int kResidualBins = 256; // bins 0..255 of the 512-point residual transform
constexpr float kResidualEdge = 1e-7f;
constexpr float kMinimumFundamental = 10.0f;
constexpr float kFallbackFundamental = 100.0f;
constexpr int kHighestHarmonic = 510;
constexpr int kMaxPartialCount = 511;
// What the allocator adds to every block it hands out.
constexpr std::uint64_t kBlockBytes = 16;

// Octave-jump marks of the harmonic import, one per frame (0 none, -1 tracked fundamental far
// too low, +1 far too high). Frames beyond the table are taken as they are.
constexpr int kMarkedFrames = 100000;
int32_t g_octaveMarks[kMarkedFrames];

int32_t MarkOf(int frame)
{
    return frame >= 0 && frame < kMarkedFrames ? g_octaveMarks[frame] : 0;
}

// The number of peaks the frame's arrays really hold (frequency and magnitude both present).
int PeakCount(const Frame& frame)
{
    if (!frame.HasSpectralPeakArray())
        return 0;
    const SpectralPeakArray& peaks = frame.GetSpectralPeakArray();
    if (!peaks.HasFreqBuffer() || !peaks.HasMagBuffer())
        return 0;
    int n = peaks.GetPeakCount();
    n = std::min(n, static_cast<int>(peaks.GetFreqBuffer().Size()));
    n = std::min(n, static_cast<int>(peaks.GetMagBuffer().Size()));
    return std::max(n, 0);
}

float PeakFrequency(const Frame& frame, int p)
{
    return frame.GetSpectralPeakArray().GetFreqBuffer()[static_cast<TIndex>(p)];
}

float PeakMagnitude(const Frame& frame, int p)
{
    return frame.GetSpectralPeakArray().GetMagBuffer()[static_cast<TIndex>(p)];
}

// The first candidate of a copy of the middle frame's fundamental; 100 Hz when it is below 10 Hz
// (or missing).
float ReferenceFundamental(Segment& segment, int frames)
{
    const Frame& middle = segment.GetFrame(frames / 2);
    float f0 = 0.0f;
    if (middle.HasFundamental()) {
        const ODSP::Fundamental copy(middle.GetFundamental());
        f0 = copy.GetFreq(0);
    }
    if (!(f0 >= kMinimumFundamental))
        f0 = kFallbackFundamental;
    return f0;
}

// Residual of every frame: linear magnitudes of bins 0..255 of the frame's residual spectrum,
// with bins 0 and 255 held at 1e-7. Missing bins read as 0.
void ImportResidual(CResynator& dataSet, Segment& segment, int frames)
{
    for (int j = 0; j < frames; ++j) {
        const Frame& frame = segment.GetFrame(j);
        if (frame.HasResidualSpec()) {
            // A copy, so that the analysis keeps its frames as they were (the view draws them).
            ODSP::Spectrum residual(frame.GetResidualSpec());
            if (!residual.HasMagBuffer()) {
                ODSP::SpecTypeFlags flags;
                residual.SetTypeSynchronize(flags);
            }
            if (residual.GetScale() == ODSP::EScale::eLog)
                residual.ToLinear();
            if (residual.HasMagBuffer()) {
                const ODSP::DataArray& mag = residual.GetMagBuffer();
                const int bins = std::min(kResidualBins, static_cast<int>(mag.Size()));
                for (int b = 0; b < kResidualBins; ++b)
                    dataSet.SetResidualValue(b < bins ? mag[static_cast<TIndex>(b)] : 0.0f, b, j);
            }
        }
        dataSet.SetResidualValue(kResidualEdge, 0, j);
        dataSet.SetResidualValue(kResidualEdge, kResidualBins - 1, j);
    }
}

// One linked partial of the complex import and one peak of a frame.
struct Track
{
    int64_t id;
    float reference;
};

struct FramePeak
{
    int64_t id;
    float frequency;
    float magnitude;
};

// A track's node in the list: the track, two links and the allocator's share.
constexpr std::uint64_t kTrackNodeBytes = sizeof(Track) + 2 * sizeof(void*) + kBlockBytes;

// Inserts before the first entry with a greater identifier; returns the new entry.
std::list<Track>::iterator InsertTrack(std::list<Track>& tracks, int64_t id, float reference)
{
    auto at = tracks.begin();
    while (at != tracks.end() && at->id <= id)
        ++at;
    return tracks.insert(at, Track{id, reference});
}

void InsertFramePeak(std::vector<FramePeak>& entries, const FramePeak& peak)
{
    auto at = entries.begin();
    while (at != entries.end() && at->frequency <= peak.frequency)
        ++at;
    entries.insert(at, peak);
}

// The identifier the peak at frequency c joins in a later frame; creates or moves tracks.
int64_t LinkPeak(std::list<Track>& tracks, float c, float lower, int64_t& exclusion)
{
    const float distanceToLower = std::fabs(c - lower);
    const float reach = std::min(std::max(distanceToLower, 60.0f) / c, 0.1f) * c;
    int64_t prev = 0;
    float best = 1000001.0f;
    auto candidate = tracks.end();
    for (auto t = tracks.begin(); t != tracks.end(); ++t) {
        if (t->id != exclusion) {
            const float d = std::fabs(t->reference - c);
            if (d < reach && d < best) {
                candidate = t;
                best = d;
            } else if (d >= reach && t->reference > c) {
                int64_t id;
                if (candidate == tracks.end()) {
                    id = prev + (t->id - prev) / 2;
                    InsertTrack(tracks, id, c);
                } else {
                    candidate->reference = c;
                    id = candidate->id;
                }
                exclusion = id;
                return id;
            }
        }
        prev = t->id;
    }
    if (candidate != tracks.end())
        return candidate->id;
    const int64_t id = prev + 1000000;
    InsertTrack(tracks, id, c);
    return id;
}
} // namespace

bool CPIBase::StoreResynthesis(CResynator& dataSet, int slot, uint8_t flag, std::string* failure)
{
    if (slot < 0 || slot > 3)
        return false;
    // A program that named a file not written would play silence, or an older sound, next time.
    if (!WriteSpectrumFile(dataSet, flag != 0, failure))
        return false;
    if (mBank != nullptr)
        mBank->SetSourceName(slot, dataSet.GetName());
    return true;
}

namespace {
// What an import starts from: the part's data set with its busy flag held, or null (nothing to
// do, flag released); the segment's frame count and its reference fundamental.
struct ImportStart
{
    CResynator* set = nullptr;
    int frames = 0;
    float fundamental = 0.0f;
};

ImportStart BeginImport(CEngine* engine, CResynator* dataSet, int part, Segment& segment)
{
    if (engine == nullptr || dataSet == nullptr || segment.GetFrameCount() <= 0)
        return {};
    // When a block still reads the data set after the bounded wait, nothing is replaced.
    if (!engine->BeginDataSetChange(part)) {
        engine->EndDataSetChange(part);
        return {};
    }
    const int n = static_cast<int>(segment.GetFrameCount());
    return {dataSet, n, ReferenceFundamental(segment, n)};
}
} // namespace

int CPIBase::HarmonicImportPartials(float sampleRate, float fundamental)
{
    const float f0 = fundamental >= kMinimumFundamental ? fundamental : kFallbackFundamental;
    int harmonics = static_cast<int>(sampleRate / (2.0f * f0));
    if (harmonics >= 512)
        harmonics = 511;
    return std::max(harmonics, 0) + 1;
}

void CPIBase::ImportAnalysis(int soundType, ODSP::Segment& segment, int part, float frameDuration,
                             const char* name, ImportMemory* memory, std::string* writeFailure)
{
    const auto [set, n, f0] = BeginImport(mEngine, GetResynator(part), part, segment);
    if (set == nullptr)
        return;
    CResynator& r = *set;

    const int harmonics = HarmonicImportPartials(GetSampleRate(), f0) - 1;
    // The part's new layers, and for a rebuild the scratch data set beside them (a fresh data
    // set, at the default transform size).
    const bool rebuild = soundType == 5 || soundType == 6;
    const std::uint64_t need = r.AllocateBytes(n, harmonics + 1) +
                               (rebuild ? CResynator::LayerBytes(n, harmonics + 1) : 0);
    if (memory != nullptr && !memory->Affords(need)) {
        mEngine->EndDataSetChange(part);
        return;
    }
    r.Allocate(n, harmonics + 1, f0, frameDuration, name);
    r.SetHarmonic(false);

    std::fill(std::begin(g_octaveMarks), std::end(g_octaveMarks), 0);
    float f = 0.0f; // the last accepted frequency, carried across frames and harmonics
    for (int i = 1; i <= harmonics && i <= kHighestHarmonic; ++i) {
        r.InitPartial(i);
        float sum = 0.0f;
        int k = 0;
        for (int j = 0; j < n; ++j) {
            const Frame& frame = segment.GetFrame(j);
            const int count = PeakCount(frame);
            if (i == 1 && j > 0 && j < n - 1 && j < kMarkedFrames && count > 0) {
                const Frame& next = segment.GetFrame(j + 1);
                if (PeakCount(next) > 0) {
                    const float a = PeakFrequency(frame, 0);
                    const float b = PeakFrequency(next, 0);
                    const float distance = static_cast<float>(std::fabs(double(f) - double(b)));
                    if (f - a > 0.75f * f && 0.25f * f > distance)
                        g_octaveMarks[j] = -1;
                    if (a - f > 0.75f * f && 0.25f * f > distance)
                        g_octaveMarks[j] = 1;
                }
            }
            const int mark = MarkOf(j);
            const int p = mark == 0 ? i - 1 : (mark < 0 ? 2 * i - 1 : i / 2 - 1);
            float amplitude = 0.0f;
            if (p >= 0 && p < count && !(mark > 0 && (i & 1) != 0)) {
                r.SetFrameLevel(1.0f, j);
                f = PeakFrequency(frame, p);
                sum += f;
                ++k;
                r.SetPartialFrequency(f, i, j);
                const float exponent = PeakMagnitude(frame, p) / 20.0f;
                amplitude = static_cast<float>(std::pow(10.0, double(exponent)));
            } else {
                r.SetPartialFrequency(k > 0 ? sum / float(k) : 0.0f, i, j);
            }
            r.SetPartialLevel(amplitude, i, j);
            r.SetPartialPan(0.0f, i, j);
        }
        r.SetPartialBase(i, k > 0 ? sum / float(k) : 0.0f, 0.0f);
    }

    ImportResidual(r, segment, n);
    r.Normalize();
    r.SetHasData(true);

    bool written = true;
    if (soundType == 1) {
        written = WriteSpectrumFile(r, false, writeFailure);
    } else if (rebuild) {
        // The part plays the rebuild as its file holds it; a file that cannot be written or read
        // back leaves the plain harmonic import. Not written, the file of that name is not read
        // either: it holds whatever was there before.
        auto scratch = std::make_unique<CResynator>();
        if (soundType == 5)
            r.MakeHarmonic(scratch.get());
        else
            r.MakeWavetable(scratch.get());
        written = WriteSpectrumFile(*scratch, false, writeFailure);
        // Freed before the part's layers are read back in its place.
        scratch.reset();
        if (written)
            LoadSpectrumFile(r, r.GetName());
    }
    FinishImport(r, part, written);
}

void CPIBase::ImportComplexAnalysis(ODSP::Segment& segment, int part, float frameDuration,
                                    const char* name, ImportMemory* memory,
                                    std::string* writeFailure)
{
    const auto [set, n, f0] = BeginImport(mEngine, GetResynator(part), part, segment);
    if (set == nullptr)
        return;
    CResynator& r = *set;

    int indexed = 0;
    for (int i = 0; i < n; ++i) {
        const Frame& frame = segment.GetFrame(i);
        if (frame.HasSpectralPeakArray())
            indexed = std::max(indexed,
                               static_cast<int>(frame.GetSpectralPeakArray().CountIndexedPeaks()));
    }

    // The working lists are counted as they grow, with the least the data set will take: an
    // import that would pass its allowance stops while it links, before the part changes.
    std::list<Track> tracks;
    std::vector<std::vector<FramePeak>> entries(static_cast<size_t>(n));
    std::uint64_t entryBytes = static_cast<std::uint64_t>(n) * sizeof(std::vector<FramePeak>);
    const auto workingBytes = [&] { return entryBytes + tracks.size() * kTrackNodeBytes; };
    const std::uint64_t leastSet = r.AllocateBytes(n, 1);
    for (int i = 0; i < n; ++i) {
        const Frame& frame = segment.GetFrame(i);
        int m = std::min(indexed, PeakCount(frame));
        if (m > 0 && frame.GetSpectralPeakArray().HasIndexArray())
            m = std::min(m, static_cast<int>(frame.GetSpectralPeakArray().GetIndexArray().Size()));
        // Room for every peak the frame may bring, taken once.
        if (m > 0) {
            entries[static_cast<size_t>(i)].reserve(static_cast<size_t>(m));
            entryBytes += static_cast<std::uint64_t>(m) * sizeof(FramePeak) + kBlockBytes;
        }
        int64_t exclusion = -1;
        float lower = 0.0f;
        for (int p = 0; p < m; ++p) {
            const float c = PeakFrequency(frame, p);
            const float magnitude = PeakMagnitude(frame, p);
            if (!(c >= 20.0f))
                continue;
            int64_t id;
            if (i == 0) {
                id = int64_t(1000000) * (p + 1);
                InsertTrack(tracks, id, c);
            } else {
                id = LinkPeak(tracks, c, lower, exclusion);
            }
            InsertFramePeak(entries[static_cast<size_t>(i)], FramePeak{id, c, magnitude});
            lower = c;
        }
        if (memory != nullptr && !memory->Affords(workingBytes() + leastSet)) {
            mEngine->EndDataSetChange(part);
            return;
        }
    }

    const int partials = std::min(static_cast<int>(tracks.size()), kMaxPartialCount);
    // The sums and counts per partial below, beside the lists and the new layers.
    const std::uint64_t sumBytes =
        (static_cast<std::uint64_t>(partials) + 1) * (sizeof(float) + sizeof(int)) +
        2 * kBlockBytes;
    if (memory != nullptr &&
        !memory->Affords(workingBytes() + sumBytes + r.AllocateBytes(n, partials))) {
        mEngine->EndDataSetChange(part);
        return;
    }
    r.Allocate(n, partials, f0, frameDuration, name);
    r.SetHarmonic(false);
    for (int j = 1; j <= partials; ++j)
        r.InitPartial(j);

    std::vector<float> sums(static_cast<size_t>(partials) + 1, 0.0f);
    std::vector<int> counts(static_cast<size_t>(partials) + 1, 0);
    for (int i = 0; i < n; ++i) {
        r.SetFrameLevel(1.0f, i);
        const std::vector<FramePeak>& list = entries[static_cast<size_t>(i)];
        auto cursor = list.begin();
        auto track = tracks.begin();
        for (int j = 1; j < partials && track != tracks.end(); ++j, ++track) {
            while (cursor != list.end() && cursor->id < track->id)
                ++cursor;
            if (cursor == list.end())
                break;
            if (cursor->id == track->id) {
                r.SetPartialPoint(cursor->frequency, cursor->magnitude, 0.0f, j, i);
                sums[static_cast<size_t>(j)] += cursor->frequency;
                ++counts[static_cast<size_t>(j)];
            }
        }
    }
    for (int j = 1; j <= partials; ++j) {
        r.ClosePartial(j);
        if (counts[static_cast<size_t>(j)] > 0)
            r.SetPartialBase(
                j, sums[static_cast<size_t>(j)] / float(counts[static_cast<size_t>(j)]), 0.0f);
    }

    ImportResidual(r, segment, n);
    r.Normalize();
    r.SetHasData(true);
    const bool written = WriteSpectrumFile(r, false, writeFailure);
    FinishImport(r, part, written);
}

std::uint64_t CPIBase::MostComplexImportBytes(std::int32_t frames, int peaks)
{
    const auto n = static_cast<std::uint64_t>(std::max(frames, 0));
    const auto p = static_cast<std::uint64_t>(std::max(peaks, 0));
    // A frame's entry list, reserved for all its peaks; at most one new track a peak.
    const std::uint64_t entries =
        n * (sizeof(std::vector<FramePeak>) + p * sizeof(FramePeak) + kBlockBytes);
    const std::uint64_t tracks = n * p * kTrackNodeBytes;
    const std::uint64_t sums =
        (static_cast<std::uint64_t>(kMaxPartialCount) + 1) * (sizeof(float) + sizeof(int)) +
        2 * kBlockBytes;
    return entries + tracks + sums +
           CResynator::LayerBytes(frames, kMaxPartialCount, CResynator::kMaxFFTSize);
}

void CPIBase::FinishImport(CResynator& dataSet, int part, bool written)
{
    // Without its file the new data set lives in the part only: the program keeps naming what it
    // named, with that sound's tuning, so that nothing saved or reloaded points at a file that
    // does not hold this data set.
    if (mBank != nullptr && written) {
        mBank->SetSourceName(0, dataSet.GetName());
        float* values = mBank->GetParams(part);
        if (values != nullptr) {
            values[kParamSampleKey] = static_cast<float>(dataSet.GetRootKey() + 60);
            values[kParamSampleFine] = static_cast<float>(dataSet.GetFineTune() + 50);
        }
    }
    mEngine->EndDataSetChange(part);
}
