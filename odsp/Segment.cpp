// Segments: adding and finding frames.
#include "odsp/Segment.h"

#include "platform/Assert.h"

namespace ODSP {

// The layout is updated twice: the defaults are set once the first five attributes are laid out,
// and the frame list and audio added after them are laid out by the second update.
void Segment::InitDefaults()
{
    mParent = nullptr;
    mCurrentFrameIndex = 0;
    AddprHoldsData();
    AddBeginTime();
    AddEndTime();
    AddSamplingRate();
    AddChildren();
    UpdateLayout();
    SetBeginTime(0);
    SetEndTime(0);
    SetSamplingRate(44100);
    SetprHoldsData(true);
    AddprFramesArray();
    AddAudio();
    UpdateLayout();
}

// The first segment up the parent chain whose prHoldsData is present and true; asserts that one
// exists.
Segment* Segment::HoldingSegment()
{
    Segment* s = this;
    while (s && !(s->HasprHoldsData() && s->GetprHoldsData()))
        s = s->mParent;
    TS_ASSERT(s != nullptr);
    return s;
}

void Segment::AddFrame(const Frame& frame, RecordStorage* storage)
{
    // Only the direct parent is tried, without checking that it holds data; EndTime moves on this
    // segment, not on the target.
    Segment* target = GetprHoldsData() ? this : mParent;
    TS_ASSERT(target != nullptr);
    if (storage)
        target->GetprFramesArray().AppendIn(frame, *storage);
    else
        target->GetprFramesArray().Append(frame);
    SetEndTime(frame.GetCenterTime());
}

Frame& Segment::GetFrame(TIndex i)
{
    return HoldingSegment()->GetprFramesArray()[i];
}

TSize Segment::GetFrameCount()
{
    if (GetprHoldsData())
        return GetprFramesArray().Size();
    // A begin time of 0 counts from the holding list's first frame.
    if (GetBeginTime() == 0)
        return FindFrame(GetEndTime());
    return FindFrame(GetEndTime()) - FindFrame(GetBeginTime());
}

TIndex Segment::FindFrame(TTime t)
{
    if (!GetprHoldsData()) {
        TS_ASSERT(mParent != nullptr);
        return mParent->FindFrame(t);
    }
    List<Frame>& frames = GetprFramesArray();
    const TSize n = frames.Size();
    if (n == 0)
        return -1;
    // Mirrored comparisons when the frames run backwards in time (or there is only one).
    const bool ascending = frames[0].GetCenterTime() < frames[n - 1].GetCenterTime();
    auto below = [&](TIndex i) {
        const TTime c = frames[i].GetCenterTime();
        return ascending ? c < t : c > t;
    };
    if (!below(0))
        return -1;
    if (n == 1)
        return -1;
    // Keeps below(lo) true (lo = -1 stands before the first frame) and below(hi) false or hi = n,
    // then answers lo.
    auto bisect = [&](TIndex lo, TIndex hi) {
        while (hi - lo > 1) {
            const TIndex mid = (lo + hi) >> 1;
            if (below(mid))
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    };
    TIndex low = 0;
    // Probes 1, 3, 7, 15, … until one is past the end or not below t. With frames at 0, 10, 20,
    // 30, 40 and t = 25, probe 1 is below, probe 3 is not, and bisect(0, 3) answers 2.
    for (TIndex step = 1;; step = 2 * step + 1) {
        const TIndex probe = step;
        if (probe >= n) {
            // The upper bound is exclusive, so a time beyond the last frame finds the last
            // frame and answers -1.
            const TIndex r = bisect(low - 1, n);
            return r == n - 1 ? -1 : r;
        }
        if (!below(probe))
            return bisect(low - 1, probe);
        low = probe;
    }
}

} // namespace ODSP
