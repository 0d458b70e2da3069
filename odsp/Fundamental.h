// Record class Fundamental: candidate fundamental frequencies of one frame with their errors.
#pragma once

#include "odsp/Array.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// The analysis reads a frame's fundamental as GetFreq(0); a negative or zero value means the
// frame has none.
class Fundamental : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(Fundamental, 2, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, DataArray, CandidatesFreq)
    ODSP_DYN_ATTRIBUTE(1, DataArray, CandidatesErr)

public:
    // Appends one candidate to each present array (an array that is full grows by its step).
    void AddElem(TData freq, TData err);
    // Candidate i's frequency; 0 when there is no such candidate.
    TData GetFreq(TIndex i) const;
    // Number of candidates: the size of CandidatesFreq when present, else of CandidatesErr.
    TSize GetnCandidates() const;
    // Empties both arrays, keeping their capacity.
    void Clear();
};

} // namespace ODSP
