// Track cleaning: gather tracks from the peaks' indices, drop the short ones, renumber.
#include "analysis/CleanTracks.h"

#include "odsp/SimplifyTracksConfig.h"
#include "odsp/SpectralPeak.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace ODSP {

namespace {

// Peaks of a frame that carry a track index: the index entries other than -1, within the
// peak count.
TSize IndexLimit(const SpectralPeakArray& peaks)
{
    if (!peaks.HasIndexArray())
        return 0;
    const TSize n = peaks.GetIndexArray().Size();
    const TSize count = peaks.GetPeakCount();
    return n < count ? n : count;
}

} // namespace

CleanTracks::CleanTracks()
{
    mTrajectories.Resize(100);
    mTrajectories.SetStep(100);
    Configure(CleanTracksConfig());
}

bool CleanTracks::ConcreteConfigure(const ProcessingConfig& config)
{
    if (!CopyConfigAs(config, mConfig)) {
        if (const auto* simplify = dynamic_cast<const SimplifyTracksConfig*>(&config)) {
            mConfig.SetMaxDropOut(simplify->GetMaxDropOut());
            mConfig.SetMinLength(simplify->GetMinLength());
            mConfig.SetFreqDev(simplify->GetFreqDev());
            mConfig.SetSamplingRate(simplify->GetSamplingRate());
            mConfig.SetSpecSize(simplify->GetSpecSize());
        }
    }
    mSamplingRate = mConfig.GetSamplingRate();
    mSpecSize = static_cast<float>(mConfig.GetSpecSize());
    mMaxDropOut = mConfig.GetMaxDropOut();
    mMinLength = mConfig.GetMinLength();
    mInverseFreqDev = static_cast<float>(1.0 / static_cast<double>(mConfig.GetFreqDev()));
    return true;
}

namespace {
// What the allocator adds to every block it hands out, and what a hash table takes an entry
// (its node and its share of the buckets, twice while they grow).
constexpr std::uint64_t kBlockBytes = 16;
constexpr std::uint64_t kHashEntryBytes = 64;
// The tracker's identifiers count up from 0: below this (or four per tracked peak) a table
// indexed by the identifier finds their trajectories.
constexpr std::uint64_t kDirectIds = std::uint64_t{1} << 20;
} // namespace

std::uint64_t CleanTracks::DirectIdentifiers(std::uint64_t indexedPeaks, std::uint64_t identifiers)
{
    return identifiers <= std::max(kDirectIds, 4 * indexedPeaks) ? identifiers : kDirectIds;
}

std::uint64_t CleanTracks::WorkingBytes(std::uint64_t frames, std::uint64_t indexedPeaks,
                                        std::uint64_t identifiers)
{
    const std::uint64_t trajectories = std::min(indexedPeaks, identifiers);
    const std::uint64_t direct = DirectIdentifiers(indexedPeaks, identifiers);
    // Identifiers beyond the table go to the hash table, at most one entry a tracked peak.
    const std::uint64_t hashed = direct < identifiers ? indexedPeaks * kHashEntryBytes : 0;
    // The positions' table (4 per trajectory and 1024) is made in the direct table's place,
    // both held while it is.
    return frames * sizeof(SpectralPeakArray*) + trajectories * sizeof(STrajectory) +
           direct * sizeof(TIndex) + (4 * trajectories + 1024) * sizeof(TIndex) + hashed +
           4 * kBlockBytes;
}

bool CleanTracks::Do(Segment& segment)
{
    mFrames.clear();
    const TSize frames = segment.GetFrameCount();
    mFrames.reserve(static_cast<std::size_t>(std::max<TSize>(frames, 0)));
    for (TIndex j = 0; j < frames; ++j) {
        Frame& frame = segment.GetFrame(j);
        mFrames.push_back(frame.HasSpectralPeakArray() ? &frame.GetSpectralPeakArray() : nullptr);
    }
    // The tracked peaks and their identifiers' range: the trajectories and the table that finds
    // them are taken once, at their size, rather than grown (and copied) a hundred at a time.
    std::uint64_t indexed = 0;
    TIndex highest = -1;
    for (SpectralPeakArray* peaks : mFrames) {
        if (!peaks)
            continue;
        const TSize limit = IndexLimit(*peaks);
        const IndexArray& index = peaks->GetIndexArray();
        for (TIndex i = 0; i < limit; ++i)
            if (index[i] != -1) {
                ++indexed;
                highest = std::max(highest, index[i]);
            }
    }
    const auto identifiers = static_cast<std::uint64_t>(highest + 1);
    const std::uint64_t room =
        static_cast<std::uint64_t>(mTrajectories.Size()) + std::min(indexed, identifiers);
    if (room > static_cast<std::uint64_t>(mTrajectories.GetCapacity()))
        mTrajectories.Resize(static_cast<TSize>(room));
    GatherTracks(static_cast<TIndex>(DirectIdentifiers(indexed, identifiers)));
    LinkGaps();
    for (TIndex k = 0; k < mTrajectories.Size(); ++k) {
        // A join removes the continuing trajectory; guard against a link naming a track that
        // is gone or the track itself.
        while (mTrajectories[k].link != -1) {
            const TIndex before = mTrajectories.Size();
            JoinTracks(k);
            if (mTrajectories.Size() == before)
                break;
        }
    }
    DeleteShortTracks();
    RenumberTracks();
    mFrames.clear();
    return true;
}

// The trajectories are gathered in order of first appearance, which for the tracker's
// identifiers (counting up from 0) is ascending: the binary search finds them. Identifiers out
// of order would make it miss a track and gather it twice, so a miss falls back to a scan.
TIndex CleanTracks::FindTrack(TIndex id) const
{
    const TSize n = mTrajectories.Size();
    if (n == 0)
        return -1;
    if (mTrajectories[0].id == id)
        return 0;
    if (mTrajectories[n - 1].id == id)
        return n - 1;
    const bool ascending = mTrajectories[0].id <= mTrajectories[n - 1].id;
    TIndex low = 0;
    TIndex high = n - 1;
    while (low < high) {
        const TIndex mid = low + (high - low + 1) / 2;
        const TIndex value = mTrajectories[mid].id;
        const bool notBeyond = ascending ? value <= id : value >= id;
        if (notBeyond)
            low = mid;
        else
            high = mid - 1;
    }
    if (mTrajectories[low].id == id)
        return low;
    for (TIndex i = 0; i < n; ++i)
        if (mTrajectories[i].id == id)
            return i;
    return -1;
}

void CleanTracks::GatherTracks(TIndex directIds)
{
    // Each identifier is appended once, so its position never changes while gathering: a table
    // finds it at once where FindTrack's search of unordered identifiers scans the list. The
    // tracker's identifiers count up from 0 and are looked up by index (a hash lookup per
    // tracked peak cost a tenth of a long sound's cleaning, and a hash entry takes sixteen
    // times a table's); others go to a hash table.
    std::vector<TIndex>& direct = mPositions;
    direct.assign(static_cast<std::size_t>(std::max<TIndex>(directIds, 0)), -1);
    mPositionsValid = false;
    std::unordered_map<TIndex, TIndex> others;
    const auto inTable = [&](TIndex id) {
        return id >= 0 && static_cast<std::size_t>(id) < direct.size();
    };
    const auto find = [&](TIndex id) -> TIndex {
        if (inTable(id))
            return direct[static_cast<std::size_t>(id)];
        const auto found = others.find(id);
        return found != others.end() ? found->second : -1;
    };
    const auto remember = [&](TIndex id, TIndex position) {
        if (inTable(id)) {
            TIndex& at = direct[static_cast<std::size_t>(id)];
            if (at == -1)
                at = position;
        } else {
            others.emplace(id, position);
        }
    };
    for (TIndex t = 0; t < mTrajectories.Size(); ++t)
        remember(mTrajectories[t].id, t);
    for (std::size_t j = 0; j < mFrames.size(); ++j) {
        SpectralPeakArray* peaks = mFrames[j];
        if (!peaks)
            continue;
        const TSize limit = IndexLimit(*peaks);
        const IndexArray& index = peaks->GetIndexArray();
        for (TIndex i = 0; i < limit; ++i) {
            const TIndex id = index[i];
            if (id == -1)
                continue;
            const float f = peaks->GetFreqBuffer()[i];
            const float m = peaks->GetMagBuffer()[i];
            const TIndex position = find(id);
            if (position >= 0) {
                STrajectory& track = mTrajectories[position];
                ++track.length;
                track.lastFreq = f;
                track.lastMag = m;
            } else {
                STrajectory track;
                track.id = id;
                track.firstFrame = static_cast<TIndex>(j);
                track.length = 1;
                track.firstFreq = track.lastFreq = f;
                track.firstMag = track.lastMag = m;
                track.link = -1;
                remember(id, mTrajectories.Size());
                mTrajectories.Append(track);
            }
        }
    }
}

// The tracker's own link search never found a candidate, so analysed tracks always kept their
// gaps; analyses made before and after must give the same data, so no links are set here.
// A subclass may set links; JoinTracks then fills the gaps.
void CleanTracks::LinkGaps() { }

void CleanTracks::JoinTracks(TIndex k)
{
    STrajectory& first = mTrajectories[k];
    const TIndex s = FindTrack(first.link);
    if (s < 0 || s == k) {
        first.link = -1;
        return;
    }
    const STrajectory next = mTrajectories[s];
    const TIndex end = first.End();
    const int gap = next.firstFrame - end;
    const float df = (next.firstFreq - first.lastFreq) / static_cast<float>(gap + 1);
    const float dm = (next.firstMag - first.lastMag) / static_cast<float>(gap + 1);
    float f = first.lastFreq;
    float m = first.lastMag;
    float previousBin = 0;
    for (TIndex i = end; i < next.firstFrame; ++i) {
        f += df;
        m += dm;
        const float bin = f * 2.0f * mSpecSize / mSamplingRate;
        if (i < 0 || i >= static_cast<TIndex>(mFrames.size()) ||
            !mFrames[static_cast<std::size_t>(i)])
            continue;
        SpectralPeakArray& peaks = *mFrames[static_cast<std::size_t>(i)];
        SpectralPeak peak;
        peak.AddScale();
        peak.AddFreq();
        peak.AddMag();
        peak.AddBinPos();
        peak.AddBinWidth();
        peak.AddPhase();
        peak.UpdateLayout();
        peak.GetScale().SetValue(EScale::eLog);
        peak.SetFreq(f);
        peak.SetMag(m);
        peak.SetBinPos(bin);
        peak.SetBinWidth(static_cast<int>(bin - previousBin));
        previousBin = bin;
        peaks.AddPeak(peak, true, first.id);
    }
    for (TIndex i = next.firstFrame; i < next.firstFrame + next.length; ++i) {
        if (i < 0 || i >= static_cast<TIndex>(mFrames.size()) ||
            !mFrames[static_cast<std::size_t>(i)])
            continue;
        SpectralPeakArray& peaks = *mFrames[static_cast<std::size_t>(i)];
        const TIndex at = peaks.FindIndexPosition(next.id);
        if (at >= 0)
            peaks.GetIndexArray()[at] = first.id;
    }
    first.length += gap + next.length;
    first.link = next.link;
    first.lastFreq = next.lastFreq;
    first.lastMag = next.lastMag;
    RemoveTrajectory(s);
}

TIndex CleanTracks::PositionOf(TIndex id)
{
    if (!mPositionsValid) {
        // The tracker's identifiers count up from 0: a table a few times the number of
        // trajectories holds them all.
        const TSize n = mTrajectories.Size();
        mPositions.assign(static_cast<std::size_t>(4 * n + 1024), -1);
        mPositionsUsable = true;
        for (TIndex t = 0; t < n && mPositionsUsable; ++t) {
            const TIndex at = mTrajectories[t].id;
            if (at < 0 || at >= static_cast<TIndex>(mPositions.size()))
                continue;
            TIndex& position = mPositions[static_cast<std::size_t>(at)];
            mPositionsUsable = position == -1;
            position = t;
        }
        mPositionsValid = true;
    }
    if (mPositionsUsable && id >= 0 && id < static_cast<TIndex>(mPositions.size()))
        return mPositions[static_cast<std::size_t>(id)];
    return FindTrack(id);
}

void CleanTracks::RemoveTrajectory(TIndex position)
{
    const TSize n = mTrajectories.Size();
    if (position < 0 || position >= n)
        return;
    mPositionsValid = false;
    for (TIndex i = position; i < n - 1; ++i)
        mTrajectories[i] = mTrajectories[i + 1];
    mTrajectories.SetSize(n - 1);
}

void CleanTracks::DeleteShortTracks()
{
    mPositionsValid = false;
    for (SpectralPeakArray* peaks : mFrames) {
        if (!peaks)
            continue;
        TIndex p = 0;
        TSize limit = IndexLimit(*peaks);
        while (p < limit) {
            const TIndex id = peaks->GetIndexArray()[p];
            const TIndex t = id == -1 ? -1 : PositionOf(id);
            if (t < 0 || mTrajectories[t].length >= mMinLength) {
                ++p;
                continue;
            }
            // The peak that moves into position p is examined next.
            peaks->RemovePeak(p, false);
            peaks->RemoveIndex(id);
            peaks->SetIndexUpToDate(true);
            limit = IndexLimit(*peaks);
            if (--mTrajectories[t].length == 0)
                RemoveTrajectory(t);
        }
    }
}

void CleanTracks::RenumberTracks()
{
    mPositionsValid = false;
    for (SpectralPeakArray* peaks : mFrames) {
        if (!peaks)
            continue;
        const TSize limit = IndexLimit(*peaks);
        IndexArray& index = peaks->GetIndexArray();
        for (TIndex i = 0; i < limit; ++i) {
            if (index[i] == -1)
                continue;
            const TIndex position = PositionOf(index[i]);
            if (position != index[i]) {
                index[i] = position;
                peaks->SetIndexUpToDate(true);
            }
        }
    }
}

} // namespace ODSP
