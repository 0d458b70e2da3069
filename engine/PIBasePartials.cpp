// The own partial tracker's import: its tracks are pruned, gap-filled and smoothed, a
// fundamental is estimated from their mean frequencies, and the tracks become a part's data set,
// its spectrum file, source name 0 of the current program and the program's tuning.
//
// User-interface thread only; the part's busy flag is held for the whole rebuild.
#include "engine/PIBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Engine.h"
#include "engine/MaskingCurves.h"
#include "engine/ParamFilter.h"
#include "engine/PartialList.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"

namespace {
constexpr int kMinMatched = 20;
constexpr int kLongestGap = 40; // runs of missing frames shorter than this are filled
constexpr float kMinAmp = 1e-7f;
constexpr float kStartRms = 1e-4f;
constexpr int kMaxTracks = 510;
constexpr float kFundamentalMinLevel = 0.1f; // -20 dB below the strongest track

// The title's last plain component: what follows its last '/', '\' or ':'; "." and ".." give
// nothing, so the spectrum file always lands in the data folder's "Data" folder itself.
void ConfineTitle(const char* title, char* out, size_t size)
{
    const char* begin = title != nullptr ? title : "";
    for (const char* c = begin; *c != 0; ++c)
        if (*c == '/' || *c == '\\' || *c == ':')
            begin = c + 1;
    if (std::strcmp(begin, ".") == 0 || std::strcmp(begin, "..") == 0)
        begin = "";
    std::snprintf(out, size, "%s", begin);
}

void FillGaps(CPartialList& t)
{
    int previous = -1;
    for (int i = std::max(t.firstFrame, 0); i <= t.lastFrame && i < CPartialList::kMaxFrames; ++i) {
        if (!t.Has(i))
            continue;
        const int gap = i - previous - 1;
        if (previous >= 0 && gap > 0 && gap < kLongestGap) {
            for (int s = 0; s < 3; ++s) {
                const float a = t.Read(s, previous);
                const float b = t.Read(s, i);
                for (int k = 1; k <= gap; ++k) {
                    float v = a + (b - a) * static_cast<float>(k) / static_cast<float>(gap + 1);
                    if (s == CPartialList::kAmp)
                        v = std::max(v, kMinAmp);
                    t.Write(s, previous + k, v);
                }
            }
        }
        previous = i;
    }
}

void SmoothTrack(CPartialList& t, float factor)
{
    const double time = 3.0 * factor;
    const int priming = static_cast<int>(5.0 * time);
    CParamFilter filters[3];
    for (CParamFilter& f : filters)
        f.Setup(0.99, time);
    bool first = true;
    for (int i = std::max(t.firstFrame, 0); i <= t.lastFrame && i < CPartialList::kMaxFrames; ++i) {
        if (!t.Has(i))
            continue;
        for (int s = 0; s < 3; ++s) {
            const float x = t.Read(s, i);
            float y = 0.0f;
            for (int k = 0; k < (first ? priming : 1); ++k)
                y = filters[s].Step(x);
            t.Write(s, i, y);
        }
        first = false;
    }
}

void SmoothRms(CPartialList& head, int last, float factor)
{
    CParamFilter filter;
    filter.Setup(0.99, factor);
    const int jump = static_cast<int>(5.0 * factor);
    float previous = 0.0f;
    for (int i = 0; i <= last; ++i) {
        const float x = head.Rms(i);
        float y = 0.0f;
        for (int k = 0; k < (x > 2.0f * previous ? jump : 1); ++k)
            y = filter.Step(x);
        previous = x;
        head.SetRms(i, y);
    }
}

// Mean of one series of the track's points over frames [from, to); false without points there.
bool MeanOf(const CPartialList& t, int series, int from, int to, float& mean)
{
    double sum = 0.0;
    int count = 0;
    for (int i = std::max(from, 0); i < to; ++i)
        if (t.Has(i)) {
            sum += t.Read(series, i);
            ++count;
        }
    if (count == 0)
        return false;
    mean = static_cast<float>(sum / count);
    return true;
}

// A track's mean frequency and amplitude over the frames the estimate looks at.
struct MeanPartial
{
    const CPartialList* track;
    float freq;
    float amp;
};

// The differences of neighbouring means miss the fundamental when several tracks follow one
// partial (a choir's voices, a violin's vibrato: differences of a few hertz, 23 Hz for a violin)
// or when only every second or third harmonic is strong (a clarinet's odd harmonics, a
// vibraphone's tuned bar). Such an estimate is plainly wrong when it lies more than an octave
// below the lowest strong partial, between that partial and its lower octave without being
// either, or on a harmonic of a stronger, lower partial; the partial it disowns then takes its
// place (or half of it, when a strong partial lies at one and a half times it: it is then the
// second harmonic). Weak low tracks with no harmonic relation to the estimate (a piano's
// thump, a string's body) leave it as it is.
float CheckAgainstLowPartials(const std::vector<MeanPartial>& partials, float weakest,
                              float estimate)
{
    constexpr float kTolerance = 0.03f; // about half a semitone
    std::vector<MeanPartial> strong;
    for (const MeanPartial& p : partials)
        if (p.amp >= weakest && p.freq > 16.0f)
            strong.push_back(p);
    if (strong.empty() || !(estimate > 0.0f))
        return estimate;
    std::sort(strong.begin(), strong.end(),
              [](const MeanPartial& a, const MeanPartial& b) { return a.freq < b.freq; });
    auto near = [](float a, float b, float tolerance) {
        return std::fabs(a / b - 1.0f) <= tolerance;
    };

    // The strongest partial at the estimate itself, if there is one.
    float ownAmp = 0.0f;
    for (const MeanPartial& p : strong)
        if (near(p.freq, estimate, kTolerance))
            ownAmp = std::max(ownAmp, p.amp);

    float base = 0.0f;
    const float lowest = strong.front().freq;
    if (estimate < lowest / (1.0f + kTolerance) && !near(lowest, 2.0f * estimate, kTolerance)) {
        base = lowest; // below the lowest strong partial, neither it nor its lower octave
    } else {
        for (const MeanPartial& p : strong) {
            if (!(p.freq < estimate / (1.0f + kTolerance)))
                break;
            const float n = std::round(estimate / p.freq);
            if (n >= 2.0f && near(estimate, n * p.freq, kTolerance) && p.amp > ownAmp) {
                base = p.freq; // on a harmonic of a stronger, lower partial
                break;
            }
        }
    }
    if (base == 0.0f)
        return estimate;
    const bool secondHarmonic =
        std::any_of(strong.begin(), strong.end(),
                    [&](const MeanPartial& p) { return near(p.freq, 1.5f * base, kTolerance); });
    return secondHarmonic ? 0.5f * base : base;
}

// The fundamental from the neighbour differences of the strongest tracks' mean frequencies over
// the middle 200 frames of those that held sound (frames first .. last).
float EstimateFundamental(CPartialList& head, int first, int last)
{
    int from = first;
    int to = last + 1;
    if (to - from > 200) {
        // A decaying note holds sound in its first frames only: the middle of the whole file
        // would lie in its silence, where no track has a point.
        from = (from + to) / 2 - 100;
        to = from + 200;
    }
    // Each track's mean frequency and amplitude over those frames. The window's side lobes and
    // the noise between the harmonics leave weak tracks between the strong ones; their mean
    // frequencies would make the neighbours' differences a fraction of the fundamental (about
    // 47 Hz for a clean 220 Hz tone), so tracks more than 20 dB below the strongest one take no
    // part. Their level is their mean over the frames looked at: a click at the start or the
    // cut at the end of a sound lifts a side-lobe track for a frame or two, never for long.
    std::vector<MeanPartial> partials;
    float strongest = 0.0f;
    for (const CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew()) {
        float mean = 0.0f;
        float amp = 0.0f;
        if (!MeanOf(*t, CPartialList::kFreq, from, to, mean))
            continue;
        MeanOf(*t, CPartialList::kAmp, from, to, amp); // the same frames: it has points there
        partials.push_back(MeanPartial{t, mean, amp});
        strongest = std::max(strongest, amp);
    }
    const float weakest = kFundamentalMinLevel * strongest;
    std::vector<const CPartialList*> chosen;
    std::vector<float> means;
    auto consider = [&](const CPartialList* t) {
        if (std::find(chosen.begin(), chosen.end(), t) != chosen.end())
            return;
        chosen.push_back(t);
        const auto p = std::find_if(partials.begin(), partials.end(),
                                    [&](const MeanPartial& x) { return x.track == t; });
        if (p != partials.end() && p->amp >= weakest && p->freq > 16.0f)
            means.push_back(p->freq);
    };
    for (const CPartialList* t = head.NextAmp(); t != nullptr && chosen.size() < 10;
         t = t->NextAmp())
        consider(t);
    for (const CPartialList* t = head.NextNew(); t != nullptr && chosen.size() < 20;
         t = t->NextNew())
        consider(t);
    if (means.empty())
        return 0.0f;
    std::sort(means.begin(), means.end());

    // Differences of neighbours, grouped: a difference joins the first group whose mean lies
    // within a fraction of it (half below 40 Hz, a fifth below 80 Hz, a twentieth above).
    struct Group
    {
        double sum = 0.0;
        int count = 0;
        double Mean() const { return sum / count; }
    };
    std::vector<Group> groups;
    for (size_t i = 1; i < means.size(); ++i) {
        const double d = means[i] - means[i - 1];
        const double tolerance = d < 40.0 ? 0.5 : d < 80.0 ? 0.2 : 0.05;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
            return std::fabs(x.Mean() - d) <= tolerance * d;
        });
        if (g == groups.end())
            groups.push_back(Group{d, 1});
        else {
            g->sum += d;
            ++g->count;
        }
    }
    const Group* best = nullptr;
    for (const Group& g : groups)
        if (g.Mean() > 16.0 && (best == nullptr || g.count > best->count))
            best = &g;
    const float estimate = best != nullptr ? static_cast<float>(best->Mean()) : means.front();
    return CheckAgainstLowPartials(partials, weakest, estimate);
}

void Statistics(CPartialList& t)
{
    double sum = 0.0;
    int count = 0;
    float lo = 0.0f, hi = 0.0f;
    for (int i = std::max(t.firstFrame, 0); i <= t.lastFrame && i < CPartialList::kMaxFrames; ++i) {
        if (!t.Has(i))
            continue;
        const float f = t.Read(CPartialList::kFreq, i);
        if (count == 0)
            lo = hi = f;
        lo = std::min(lo, f);
        hi = std::max(hi, f);
        sum += f;
        ++count;
    }
    t.meanFreq = count > 0 ? static_cast<float>(sum / count) : 0.0f;
    t.spread = hi - lo;
    t.relSpread = t.meanFreq > 0.0f ? t.spread / t.meanFreq : 0.0f;
}
} // namespace

void CPIBase::ImportPartialTracks(CPartialList& head, int part, bool prune, float smoothing,
                                  bool mode, float frameDuration, const char* title,
                                  ImportMemory* memory, std::string* writeFailure)
{
    CResynator* set = GetResynator(part);
    if (mEngine == nullptr || set == nullptr)
        return;
    if (!mEngine->BeginDataSetChange(part)) {
        mEngine->EndDataSetChange(part);
        return;
    }
    CResynator& r = *set;
    const int last = std::clamp(head.CurrentFrame(), 0, CPartialList::kMaxFrames - 1);
    const int frameCount = last + 1;

    // Short tracks go.
    const int minMatched = prune ? frameCount / 4 : kMinMatched;
    for (CPartialList* t = head.NextNew(); t != nullptr;) {
        CPartialList* next = t->NextNew();
        if (t->matched < minMatched)
            head.Delete(t);
        t = next;
    }

    // Masking: upward through the frequency order, then downward from the highest track.
    if (prune) {
        CPartialList* kept = nullptr;
        for (CPartialList* t = head.NextFreq(); t != nullptr;) {
            CPartialList* next = t->NextFreq();
            if (kept != nullptr &&
                !(t->lastAmp >
                  MaskingCurves::Downward(kept->lastFreq, t->lastFreq) * kept->lastAmp))
                head.Delete(t);
            else
                kept = t;
            t = next;
        }
        CPartialList* top = nullptr;
        for (CPartialList* t = head.NextFreq(); t != nullptr; t = t->NextFreq())
            top = t;
        kept = nullptr;
        for (CPartialList* t = top; t != nullptr && t != &head;) {
            CPartialList* prev = t->PrevFreq();
            if (kept != nullptr &&
                !(t->lastAmp > MaskingCurves::Upward(kept->lastFreq, t->lastFreq) * kept->lastAmp))
                head.Delete(t);
            else
                kept = t;
            t = prev;
        }
    }

    for (CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew())
        FillGaps(*t);

    // The frames the tracker found sound in hold their block's RMS; the smoothing below writes
    // every frame.
    int firstSound = -1;
    int lastSound = -1;
    for (int i = 0; i <= last; ++i)
        if (head.Rms(i) > 0.0f) {
            if (firstSound < 0)
                firstSound = i;
            lastSound = i;
        }
    if (firstSound < 0) {
        firstSound = 0;
        lastSound = last;
    }

    SmoothRms(head, last, smoothing);
    for (CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew())
        SmoothTrack(*t, smoothing);

    float f0 = EstimateFundamental(head, firstSound, lastSound);

    for (CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew())
        Statistics(*t);
    if (prune) {
        double sum = 0.0;
        int count = 0;
        for (CPartialList* t = head.NextNew(); t != nullptr; t = t->NextNew(), ++count)
            sum += t->relSpread;
        const double mean = count > 0 ? sum / count : 0.0;
        for (CPartialList* t = head.NextNew(); t != nullptr;) {
            CPartialList* next = t->NextNew();
            if (t->relSpread > 5.0 * mean)
                head.Delete(t);
            t = next;
        }
    }

    int d = 0;
    for (int i = 1; i <= last; ++i)
        if (head.Rms(i) > kStartRms) {
            d = i - 1;
            break;
        }
    const int frames = last - d;
    if (frames < 1) {
        mEngine->EndDataSetChange(part);
        return;
    }
    // Without any track the data set still needs a reference: concert A.
    if (!(f0 > 0.0f))
        f0 = 440.0f;

    char plain[100];
    ConfineTitle(title, plain, sizeof plain);
    char name[CResynator::kNameSize];
    // Stored names are relative to the spectrum folder "Data" already, like the analyser's
    // "User\\<name>.ord": the file lands in that folder itself, not in a "Data" below it.
    std::snprintf(name, sizeof name, "%s.ord", plain);

    const int tracks = head.TrackCount();
    const int partials = std::min(tracks + 1, kMaxTracks + 1);
    if (memory != nullptr && !memory->Affords(r.AllocateBytes(frames, partials))) {
        mEngine->EndDataSetChange(part);
        return;
    }
    r.Allocate(frames, partials, f0, frameDuration, name);
    r.SetHarmonic(mode);
    int j = 1;
    for (CPartialList* t = head.NextNew(); t != nullptr && j <= kMaxTracks; t = t->NextNew(), ++j) {
        r.InitPartial(j);
        r.SetPartialBase(j, t->meanFreq, t->spread);
        for (int k = 0; k < frames; ++k) {
            const int frame = d + 1 + k;
            r.SetFrameLevel(1.0f, k);
            r.SetPartialLevel(std::max(t->Read(CPartialList::kAmp, frame), kMinAmp), j, k);
            r.SetPartialFrequency(t->Read(CPartialList::kFreq, frame), j, k);
            r.SetPartialPan(t->Read(CPartialList::kPan, frame), j, k);
        }
    }
    r.ClearResidual();
    r.Normalize();
    r.SetHasData(true);
    const bool written = WriteSpectrumFile(r, false, writeFailure);
    FinishImport(r, part, written);
}
