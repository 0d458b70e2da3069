// One partial track of the own FFT partial tracker: three float series over at most 131,072
// frames, interleaved frame by frame (a point's three values share a cache line) in chunks taken
// on first write (cut from 2 MiB slabs the head allocates, 170 chunks each), and the links of three
// orders (by the frequency at creation ascending, by the amplitude at creation descending, by
// creation).
//
// The head record of a list starts all three orders, carries the per-frame RMS and the list's
// state: the current frame and the out-of-memory flag. Once a chunk or a track cannot be
// allocated, the flag is set and every later addition is ignored. User-interface thread only;
// every addition may allocate.
#pragma once

#include <cstdint>
#include <vector>

class CPartialList
{
public:
    static constexpr int kChunkSize = 1024;
    static constexpr int kChunks = 128;
    static constexpr int kMaxFrames = kChunkSize * kChunks; // frames 0 .. 131,071
    static constexpr int kSeries = 3; // values per frame, interleaved in a chunk
    // A slab is one large block of memory cut into as many chunks as fit.
    static constexpr std::uint64_t kSlabBytes = std::uint64_t{2} << 20;
    static constexpr int kSlabChunks =
        static_cast<int>(kSlabBytes / (std::uint64_t{kChunkSize} * kSeries * sizeof(float)));
    // Without pans (a mono sound) a chunk holds two values a frame.
    static constexpr int kSlabChunksWithoutPans =
        static_cast<int>(kSlabBytes / (std::uint64_t{kChunkSize} * 2 * sizeof(float)));
    enum Series
    {
        kFreq = 0, // Hz; the head's RMS lives here
        kAmp = 1,  // linear
        kPan = 2   // -1 .. 1; 0.5 where nothing was written
    };

    CPartialList() = default;
    virtual ~CPartialList();
    CPartialList(const CPartialList&) = delete;
    CPartialList& operator=(const CPartialList&) = delete;

    // --- Head only ---
    // Frees every track and the head's own series; frame 0, flag clear. The list keeps pans
    // or not as it did.
    void Reset();
    // Whether the tracks keep a pan series (the default) or, for a mono sound, none: every pan
    // then reads 0 where a point was written (its frequency is not 0) and 0.5 elsewhere, as a
    // mono analysis's pans would, in two thirds of the memory. Takes effect only on an empty
    // list (before the first series is written or after a reset).
    void SetKeepsPans(bool keep);
    bool KeepsPans() const { return mStride == kSeries; }
    // A new track (inserted into the three orders) holding one matched point at the current
    // frame; null when out of memory.
    CPartialList* NewTrack(float freq, float amp, float pan);
    // Unlinks a track from the three orders and frees it.
    void Delete(CPartialList* track);
    void SetCurrentFrame(int frame) { mFrame = frame; }
    int CurrentFrame() const { return mFrame; }
    bool OutOfMemory() const { return mOutOfMemory; }
    int TrackCount() const;
    // What the tracks and the slabs their series chunks are cut from (the head's included) take
    // on the heap, kept as they are made and freed: a deleted track gives back its record, its
    // chunks stay in their slab until the reset. The head itself is not counted.
    std::uint64_t Bytes() const { return mBytes; }
    // The head's per-frame RMS.
    void SetRms(int frame, float rms) { Write(kFreq, frame, rms); }
    float Rms(int frame) const { return Read(kFreq, frame); }

    // What the tracker reads of every track at every block, packed in one array of the head in
    // creation order (the track records themselves lie scattered on the heap, a kilobyte
    // apart): the latest point's frequency, amplitude and frame, as lastFreq, lastAmp and
    // lastFrame hold them. NewTrack, AddPoint, Delete and Reset keep it; the array is not
    // counted in Bytes (a few dozen bytes a track).
    struct Latest
    {
        float freq = 0.0f;
        float amp = 0.0f;
        int frame = -1;
        CPartialList* track = nullptr;
    };
    // Head only.
    const std::vector<Latest>& LatestPoints() const { return mLatest; }

    // --- Tracks ---
    // A point at the head's current frame (matched: a continuation found; else a missed point).
    void AddPoint(float freq, float amp, float pan, bool matched);
    bool Has(int frame) const; // a point was written at the frame
    float Read(int series, int frame) const;
    void Write(int series, int frame, float value);

    CPartialList* NextFreq() const { return mNextFreq; }
    CPartialList* PrevFreq() const { return mPrevFreq; }
    CPartialList* NextAmp() const { return mNextAmp; }
    CPartialList* NextNew() const { return mNextNew; }

    float lastFreq = 0.0f, lastAmp = 0.0f, lastPan = 0.0f;
    float maxAmp = 0.0f;
    int lastFrame = -1;
    int firstFrame = -1;
    int matched = 0, unmatched = 0, misses = 0;
    float meanFreq = 0.0f, spread = 0.0f, relSpread = 0.0f;

private:
    // Head only: a zeroed chunk from the current slab (a new slab when it is used up); null
    // when out of memory. The slabs are freed together by Reset.
    float* TakeChunk();
    // The frame's point (the head's stride of values) within this track's chunk, the chunk
    // taken from the head's slab first when missing; null when out of memory. The frame must be
    // in range.
    float* PointAt(CPartialList* head, int frame);
    void FreeSlabs();
    // Head only: links track t into one of the sorted chains (the next and previous links
    // named) after the last track of the chain that comes before it.
    template <typename ComesBefore>
    void LinkSorted(CPartialList* t, CPartialList* CPartialList::*next,
                    CPartialList* CPartialList::*prev, ComesBefore comesBefore);
    int SlabChunks() const { return mStride == kSeries ? kSlabChunks : kSlabChunksWithoutPans; }

    CPartialList* mHead = nullptr; // the head owning this track (itself for the head)
    // Chunk c holds frames c * kChunkSize .. + kChunkSize - 1, kSeries values per frame.
    float* mChunks[kChunks] = {};
    CPartialList* mNextFreq = nullptr;
    CPartialList* mPrevFreq = nullptr;
    CPartialList* mNextAmp = nullptr;
    CPartialList* mPrevAmp = nullptr;
    CPartialList* mNextNew = nullptr;
    CPartialList* mPrevNew = nullptr;
    float mCreateFreq = 0.0f, mCreateAmp = 0.0f;
    int mFrame = 0;
    bool mOutOfMemory = false;
    // Head only: the slabs the series chunks are cut from, so that a chunk costs no allocation
    // of its own, and what the slabs and tracks take.
    std::vector<float*> mSlabs;
    int mSlabChunksLeft = 0;
    std::uint64_t mBytes = 0;
    // Head only: values a frame in a chunk, kSeries with pans, 2 without.
    int mStride = kSeries;
    std::vector<Latest> mLatest; // head only
    int mLatestAt = -1;          // a track's entry in its head's mLatest
};
