// Storage that many records are copied into at once, taken in pieces and given back only as a
// whole (by its owner, once no copy refers to it any more).
#pragma once

#include <cstddef>

namespace ODSP {

// A copy made in a record storage takes its data block, its arrays' elements and, for a list
// element, its node from the storage instead of the heap, and frees none of them: an analysis
// that keeps a frame a hop then allocates nothing per frame. A piece the storage cannot give is
// taken from the heap as usual.
class RecordStorage
{
public:
    // Room for `bytes` bytes, aligned for every value a record holds (at least
    // alignof(std::max_align_t)); null when the storage has no room.
    virtual void* Take(std::size_t bytes) = 0;

protected:
    RecordStorage() = default;
    ~RecordStorage() = default;
    RecordStorage(const RecordStorage&) = default;
    RecordStorage& operator=(const RecordStorage&) = default;
};

} // namespace ODSP
