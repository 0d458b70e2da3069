// Candidate list of the Fundamental record.
#include "odsp/Fundamental.h"

namespace ODSP {

// Room for the one candidate a detection writes.
void Fundamental::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    GetCandidatesFreq().Resize(1);
    GetCandidatesFreq().SetSize(0);
    GetCandidatesErr().Resize(1);
    GetCandidatesErr().SetSize(0);
}

void Fundamental::AddElem(TData freq, TData err)
{
    if (HasCandidatesFreq())
        GetCandidatesFreq().Append(freq);
    if (HasCandidatesErr())
        GetCandidatesErr().Append(err);
}

TSize Fundamental::GetnCandidates() const
{
    if (HasCandidatesFreq())
        return GetCandidatesFreq().Size();
    return HasCandidatesErr() ? GetCandidatesErr().Size() : 0;
}

TData Fundamental::GetFreq(TIndex i) const
{
    // Without the frequency array there is no frequency to answer, whatever the error array holds.
    if (i < 0 || i >= GetnCandidates() || !HasCandidatesFreq())
        return 0;
    return GetCandidatesFreq()[i];
}

void Fundamental::Clear()
{
    if (HasCandidatesFreq())
        GetCandidatesFreq().SetSize(0);
    if (HasCandidatesErr())
        GetCandidatesErr().SetSize(0);
}

} // namespace ODSP
