// Chunked series and the three linked orders of the own partial tracker's tracks.
#include "engine/PartialList.h"

#include "platform/LargeBlock.h"

#include <cstddef>
#include <new>

// Only a head frees anything here. A record never reset has a null mHead, and after Reset its
// mHead points to itself, while a track's mHead names its head. Deleting a track (from Reset or
// Delete) therefore leaves its chunks in the head's slabs.
CPartialList::~CPartialList()
{
    // A track's chunks belong to its head's slabs.
    if (mHead == nullptr || mHead == this)
        Reset();
}

// Each slab is given back with the size it was allocated with, so any chunk pointing into a slab
// must be cleared first, as Reset does.
void CPartialList::FreeSlabs()
{
    for (float* slab : mSlabs)
        platform::FreeLargeBlock(slab, kSlabBytes);
    mSlabs.clear();
    // With no chunks left, the next TakeChunk allocates a fresh slab instead of cutting from a
    // freed one.
    mSlabChunksLeft = 0;
}

float* CPartialList::TakeChunk()
{
    if (mSlabChunksLeft == 0) {
        // Zeroed fresh pages, filled a huge page at a time where the system allows: the
        // tracks write every frame of every chunk, and one fault per 4 KiB was most of the
        // analysis's time on a virtual machine.
        auto* slab = static_cast<float*>(platform::AllocateLargeBlock(kSlabBytes));
        if (slab == nullptr)
            return nullptr;
        // If recording the slab fails, it is freed at once and mSlabChunksLeft stays 0, so the
        // next call allocates again.
        try {
            mSlabs.push_back(slab);
        } catch (const std::bad_alloc&) {
            platform::FreeLargeBlock(slab, kSlabBytes);
            return nullptr;
        }
        mSlabChunksLeft = SlabChunks();
        // Bytes grows by the whole slab when the slab is taken, not chunk by chunk.
        mBytes += kSlabBytes;
    }
    // Chunks are cut in order from the slab's start. With pans a slab holds 2 MiB / (1024 × 3 × 4
    // bytes) = 170 chunks and the rest of the slab goes unused; without pans it holds 256. After
    // two chunks are taken, mSlabChunksLeft is 168 and the third chunk starts 2 × 1024 × 3 = 6144
    // floats in.
    float* chunk = mSlabs.back() + static_cast<std::size_t>(SlabChunks() - mSlabChunksLeft) *
                                       kChunkSize * static_cast<std::size_t>(mStride);
    --mSlabChunksLeft;
    return chunk;
}

void CPartialList::Reset()
{
    // The creation chain holds every live track, so walking it frees them all. The next link is
    // read before its record is deleted.
    CPartialList* t = mNextNew;
    while (t != nullptr) {
        CPartialList* next = t->mNextNew;
        delete t;
        t = next;
    }
    mNextFreq = mPrevFreq = mNextAmp = mPrevAmp = mNextNew = mPrevNew = nullptr;
    mLatest.clear();
    // The head's own RMS chunks point into the slabs, so they are cleared before the slabs are
    // freed.
    for (float*& chunk : mChunks)
        chunk = nullptr;
    FreeSlabs();
    // A default-constructed head gets mHead set to itself here. mStride is left alone, so the pans
    // choice survives the reset.
    mHead = this;
    mFrame = 0;
    mOutOfMemory = false;
    mBytes = 0;
}

void CPartialList::SetKeepsPans(bool keep)
{
    // Once a track exists or a slab has been taken (the head's RMS writes also take slabs), the
    // call is ignored, because chunks already laid out with one stride would be read with another.
    if (mNextNew == nullptr && mSlabs.empty())
        mStride = keep ? kSeries : 2;
}

int CPartialList::TrackCount() const
{
    int n = 0;
    // Walks the whole creation chain, so the cost grows with the number of tracks.
    for (const CPartialList* t = mNextNew; t != nullptr; t = t->mNextNew)
        ++n;
    return n;
}

bool CPartialList::Has(int frame) const
{
    // Out-of-range frames and chunks never taken read 0, so they count as having no point, as does
    // a point written with a frequency of 0 or below.
    return Read(kFreq, frame) > 0.0f;
}

float CPartialList::Read(int series, int frame) const
{
    // A series or frame out of range reads as unwritten: 0, or 0.5 for a pan.
    if (series < 0 || series > 2 || frame < 0 || frame >= kMaxFrames)
        return series == kPan ? 0.5f : 0.0f;
    const float* chunk = mChunks[frame / kChunkSize];
    if (chunk == nullptr)
        return series == kPan ? 0.5f : 0.0f;
    // The stride lives in the head; a head never reset has a null mHead and reads with its own
    // stride.
    const CPartialList* head = mHead != nullptr ? mHead : this;
    // Frame 2050 with pans lands in chunk 2, with its point 2 × 3 = 6 floats into that chunk.
    const float* point = chunk + (frame % kChunkSize) * head->mStride;
    // Without pans no pan is stored, so it is derived from the frequency: 0 where a nonzero
    // frequency was written, 0.5 elsewhere.
    if (series == kPan && head->mStride != kSeries)
        return point[kFreq] != 0.0f ? 0.0f : 0.5f;
    return point[series];
}

void CPartialList::Write(int series, int frame, float value)
{
    CPartialList* head = mHead != nullptr ? mHead : this;
    // Once the head is out of memory, every write is dropped, including those that need no new
    // chunk.
    if (series < 0 || series > 2 || frame < 0 || frame >= kMaxFrames || head->mOutOfMemory)
        return;
    // Without pans a pan is not kept.
    if (series == kPan && head->mStride != kSeries)
        return;
    float* point = PointAt(head, frame);
    if (point != nullptr)
        point[series] = value;
}

float* CPartialList::PointAt(CPartialList* head, int frame)
{
    // A reference into this track's table, so a chunk taken from the head's slab is recorded for
    // the track's later reads.
    float*& chunk = mChunks[frame / kChunkSize];
    if (chunk == nullptr) {
        chunk = head->TakeChunk();
        if (chunk == nullptr) {
            // The flag set here stops every later Write, AddPoint and NewTrack of the list until
            // Reset.
            head->mOutOfMemory = true;
            return nullptr;
        }
        // Pans read 0.5 where nothing was written (without pans, from the frequency 0 there:
        // the fresh chunk needs no writing).
        if (head->mStride == kSeries)
            for (int i = 0; i < kChunkSize; ++i)
                chunk[i * kSeries + kPan] = 0.5f;
    }
    return chunk + (frame % kChunkSize) * head->mStride;
}

void CPartialList::AddPoint(float freq, float amp, float pan, bool isMatched)
{
    CPartialList* head = mHead != nullptr ? mHead : this;
    if (head->mOutOfMemory)
        return;
    const int frame = head->mFrame;
    // A frame outside 0 .. kMaxFrames - 1 stores no point, but the last values, the statistics and
    // the latest entry below are still updated with that frame.
    if (frame >= 0 && frame < kMaxFrames) {
        if (float* point = PointAt(head, frame)) {
            point[kFreq] = freq;
            point[kAmp] = amp;
            if (head->mStride == kSeries)
                point[kPan] = pan;
        }
    }
    lastFreq = freq;
    lastAmp = amp;
    lastPan = pan;
    // Only tracks made by NewTrack have an entry; the head's mLatestAt stays -1.
    if (mLatestAt >= 0) {
        Latest& latest = head->mLatest[static_cast<std::size_t>(mLatestAt)];
        latest.freq = freq;
        latest.amp = amp;
        latest.frame = frame;
    }
    if (amp > maxAmp)
        maxAmp = amp;
    // firstFrame is set by the first point only, while lastFrame follows every point.
    if (firstFrame < 0)
        firstFrame = frame;
    lastFrame = frame;
    if (isMatched) {
        ++matched;
        // misses counts the unmatched points since the last matched one, whereas unmatched counts
        // them all.
        misses = 0;
    } else {
        ++unmatched;
        ++misses;
    }
}

template <typename ComesBefore>
void CPartialList::LinkSorted(CPartialList* t, CPartialList* CPartialList::*next,
                              CPartialList* CPartialList::*prev, ComesBefore comesBefore)
{
    // The walk starts at the head, so the first track's previous link is the head and never null.
    // Ties go after existing equals: with creation frequencies 100, 200, 200, 300, a new 200 walks
    // past both 200s and is inserted before 300.
    CPartialList* after = this;
    while (after->*next != nullptr && comesBefore(after->*next))
        after = after->*next;
    t->*next = after->*next;
    t->*prev = after;
    if (after->*next != nullptr)
        (after->*next)->*prev = t;
    after->*next = t;
}

CPartialList* CPartialList::NewTrack(float freq, float amp, float pan)
{
    if (mOutOfMemory)
        return nullptr;
    // Room for the track's entry first, so that adding it cannot fail.
    try {
        // Reserving first (256 entries, then doubling) means the push_back below cannot throw once
        // the record exists, so no track is left half-linked.
        if (mLatest.size() == mLatest.capacity())
            mLatest.reserve(mLatest.size() < 256 ? 256 : 2 * mLatest.size());
    } catch (const std::bad_alloc&) {
        mOutOfMemory = true;
        return nullptr;
    }
    CPartialList* t = new (std::nothrow) CPartialList;
    if (t == nullptr) {
        mOutOfMemory = true;
        return nullptr;
    }
    // The entry's index is the array's size before the push.
    t->mLatestAt = static_cast<int>(mLatest.size());
    mLatest.push_back(Latest{0.0f, 0.0f, -1, t});
    t->mHead = this;
    mBytes += sizeof(CPartialList);
    // The orders are keyed by these creation values, so later points never move a track within
    // them.
    t->mCreateFreq = freq;
    t->mCreateAmp = amp;

    // Frequency order, ascending; amplitude order, descending.
    LinkSorted(t, &CPartialList::mNextFreq, &CPartialList::mPrevFreq,
               [freq](const CPartialList* u) { return u->mCreateFreq <= freq; });
    LinkSorted(t, &CPartialList::mNextAmp, &CPartialList::mPrevAmp,
               [amp](const CPartialList* u) { return u->mCreateAmp >= amp; });

    // Creation order: appended (the head's previous link holds the last track).
    CPartialList* prev = mPrevNew != nullptr ? mPrevNew : this;
    // The head's previous creation link holds the last track and is null while the list is empty.
    t->mPrevNew = prev;
    prev->mNextNew = t;
    mPrevNew = t;

    // If the first point's chunk cannot be taken, the track is still returned and linked, but the
    // list's flag is now set.
    t->AddPoint(freq, amp, pan, true);
    return t;
}

void CPartialList::Delete(CPartialList* t)
{
    // Null, the head itself and tracks of another head are ignored.
    if (t == nullptr || t == this || t->mHead != this)
        return;
    // A track's previous links are never null (the first track's points to the head), so only the
    // next side needs a check.
    t->mPrevFreq->mNextFreq = t->mNextFreq;
    if (t->mNextFreq != nullptr)
        t->mNextFreq->mPrevFreq = t->mPrevFreq;
    t->mPrevAmp->mNextAmp = t->mNextAmp;
    if (t->mNextAmp != nullptr)
        t->mNextAmp->mPrevAmp = t->mPrevAmp;
    t->mPrevNew->mNextNew = t->mNextNew;
    if (t->mNextNew != nullptr)
        t->mNextNew->mPrevNew = t->mPrevNew;
    else
        mPrevNew = (t->mPrevNew == this) ? nullptr : t->mPrevNew;
    // Only the record is given back; the track's chunks stay in the head's slabs until Reset.
    mBytes -= sizeof(CPartialList);
    if (t->mLatestAt >= 0) {
        const auto at = static_cast<std::size_t>(t->mLatestAt);
        // Erasing shifts every later entry down one place, so each moved entry's track is given
        // its new index.
        mLatest.erase(mLatest.begin() + static_cast<std::ptrdiff_t>(at));
        for (std::size_t i = at; i < mLatest.size(); ++i)
            mLatest[i].track->mLatestAt = static_cast<int>(i);
    }
    delete t;
}
