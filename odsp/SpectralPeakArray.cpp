// Spectral peaks as parallel arrays: growth, single peaks and the track-index array.
#include "odsp/SpectralPeakArray.h"

#include <algorithm>

namespace ODSP {

namespace {

// Shifts the elements after i down one place and drops the last; an i outside 0 to size − 1 leaves
// the array as it is. An owning buffer is shrunk only when more than one step of capacity is left
// over: capacity 20, step 5 and size 14 give 14 < 15, so it is resized to 14.
template <class T> void RemoveAt(Array<T>& a, TIndex i)
{
    const TSize n = a.Size();
    if (i < 0 || i >= n)
        return;
    for (TIndex k = i; k < n - 1; ++k)
        a[k] = a[k + 1];
    a.SetSize(n - 1);
    // An array that owns its buffer gives back what it no longer needs; a view (a stored
    // frame's array in the analysis's frame arena) keeps its buffer: shrunk into a buffer of its
    // own, it would leave its piece of the arena taken and take as much again on the heap.
    if (a.OwnsBuffer() && a.Size() < a.GetCapacity() - a.GetStep())
        a.Resize(a.Size());
}

// Capacity only grows, to exactly n, and is never given back here; a negative n leaves the size at
// 0.
template <class T> void SetSizeWithin(Array<T>& a, TSize n)
{
    if (a.GetCapacity() < n)
        a.Resize(n);
    a.SetSize(std::max<TSize>(n, 0));
}

} // namespace

// No index array is added; ResetIndexArray and FillIndexArray add it when it is first needed.
void SpectralPeakArray::InitDefaults()
{
    AddFreqBuffer();
    AddMagBuffer();
    AddBinWidthBuffer();
    AddBinPosBuffer();
    AddPhaseBuffer();
    AddScale();
    AddMinimizeResizes();
    UpdateLayout();
    GetScale().SetValue(EScale::eLinear);
    SetPeakCount(0);
    SetMinimizeResizes(true);
    mIndexUpToDate = false;
}

// Fills out with the buffers present, in the fixed order Mag, Freq, Phase, BinPos, BinWidth, and
// answers how many. Peak count and capacity are read from the first of them, so the magnitude
// buffer decides them whenever it exists.
int SpectralPeakArray::PropertyArrays(DataArray* out[5])
{
    int n = 0;
    if (HasMagBuffer())
        out[n++] = &GetMagBuffer();
    if (HasFreqBuffer())
        out[n++] = &GetFreqBuffer();
    if (HasPhaseBuffer())
        out[n++] = &GetPhaseBuffer();
    if (HasBinPosBuffer())
        out[n++] = &GetBinPosBuffer();
    if (HasBinWidthBuffer())
        out[n++] = &GetBinWidthBuffer();
    return n;
}

int SpectralPeakArray::PropertyArrays(const DataArray* out[5]) const
{
    DataArray* arrays[5];
    // The non-const overload fills the pointers; they are handed out only as pointers to const.
    const int n = const_cast<SpectralPeakArray*>(this)->PropertyArrays(arrays);
    for (int i = 0; i < n; ++i)
        out[i] = arrays[i];
    return n;
}

TSize SpectralPeakArray::GetPeakCount() const
{
    const DataArray* arrays[5];
    return PropertyArrays(arrays) > 0 ? arrays[0]->Size() : 0;
}

TSize SpectralPeakArray::GetnMaxPeaks() const
{
    const DataArray* arrays[5];
    return PropertyArrays(arrays) > 0 ? arrays[0]->GetCapacity() : 0;
}

// Each buffer present and the index array get capacity n; with MinimizeResizes on, as InitDefaults
// sets it, their step becomes n too.
void SpectralPeakArray::SetnMaxPeaks(TSize n)
{
    DataArray* arrays[5];
    const int count = PropertyArrays(arrays);
    const bool minimize = HasMinimizeResizes() && GetMinimizeResizes();
    for (int a = 0; a < count; ++a) {
        arrays[a]->Resize(n);
        if (minimize)
            arrays[a]->SetStep(n);
    }
    if (HasIndexArray()) {
        GetIndexArray().Resize(n);
        if (minimize)
            GetIndexArray().SetStep(n);
    }
}

void SpectralPeakArray::SetPeakCount(TSize n)
{
    // Capacity is raised first so the sizes set below fit; all buffers and the index array end
    // with n entries.
    if (GetnMaxPeaks() < n)
        SetnMaxPeaks(n);
    DataArray* arrays[5];
    const int count = PropertyArrays(arrays);
    for (int a = 0; a < count; ++a)
        SetSizeWithin(*arrays[a], n);
    if (HasIndexArray())
        SetSizeWithin(GetIndexArray(), n);
}

// The peak must carry each attribute the array has a buffer for (see MatchPeakAttributes). Without
// addIndex the index array is not appended to and no longer matches the peak count.
void SpectralPeakArray::AddPeak(const SpectralPeak& peak, bool addIndex, TIndex index)
{
    if (HasMagBuffer())
        GetMagBuffer().Append(peak.GetMag());
    if (HasFreqBuffer())
        GetFreqBuffer().Append(peak.GetFreq());
    if (HasPhaseBuffer())
        GetPhaseBuffer().Append(peak.GetPhase());
    if (HasBinWidthBuffer())
        GetBinWidthBuffer().Append(static_cast<TData>(peak.GetBinWidth()));
    if (HasBinPosBuffer())
        GetBinPosBuffer().Append(peak.GetBinPos());
    if (addIndex && HasIndexArray())
        GetIndexArray().Append(index);
}

void SpectralPeakArray::MatchPeakAttributes(SpectralPeak& peak) const
{
    // The peak has an attribute exactly when the array has its buffer.
    AddOrRemove(peak, HasMagBuffer(), &SpectralPeak::AddMag, &SpectralPeak::RemoveMag);
    AddOrRemove(peak, HasFreqBuffer(), &SpectralPeak::AddFreq, &SpectralPeak::RemoveFreq);
    AddOrRemove(peak, HasPhaseBuffer(), &SpectralPeak::AddPhase, &SpectralPeak::RemovePhase);
    AddOrRemove(peak, HasBinWidthBuffer(), &SpectralPeak::AddBinWidth,
                &SpectralPeak::RemoveBinWidth);
    AddOrRemove(peak, HasBinPosBuffer(), &SpectralPeak::AddBinPos, &SpectralPeak::RemoveBinPos);
    peak.UpdateLayout();
}

// Answers a copy carrying exactly the attributes the array stores, with the array's scale;
// BinWidth comes back from its TData buffer as an int. i is not checked here.
SpectralPeak SpectralPeakArray::GetPeak(TIndex i) const
{
    SpectralPeak peak;
    MatchPeakAttributes(peak);
    if (HasMagBuffer())
        peak.SetMag(GetMagBuffer()[i]);
    if (HasFreqBuffer())
        peak.SetFreq(GetFreqBuffer()[i]);
    if (HasPhaseBuffer())
        peak.SetPhase(GetPhaseBuffer()[i]);
    if (HasBinWidthBuffer())
        peak.SetBinWidth(static_cast<int>(GetBinWidthBuffer()[i]));
    if (HasBinPosBuffer())
        peak.SetBinPos(GetBinPosBuffer()[i]);
    peak.SetScale(GetScale());
    return peak;
}

// i must lie within each present buffer; index is stored only when the index array exists.
void SpectralPeakArray::SetPeak(TIndex i, const SpectralPeak& peak, TIndex index)
{
    if (HasMagBuffer())
        GetMagBuffer()[i] = peak.GetMag();
    if (HasFreqBuffer())
        GetFreqBuffer()[i] = peak.GetFreq();
    if (HasPhaseBuffer())
        GetPhaseBuffer()[i] = peak.GetPhase();
    if (HasBinWidthBuffer())
        GetBinWidthBuffer()[i] = static_cast<TData>(peak.GetBinWidth());
    if (HasBinPosBuffer())
        GetBinPosBuffer()[i] = peak.GetBinPos();
    if (HasIndexArray())
        GetIndexArray()[i] = index;
}

void SpectralPeakArray::RemovePeak(TIndex i, bool removeIndex)
{
    DataArray* arrays[5];
    const int count = PropertyArrays(arrays);
    // With removeIndex false the index array keeps its entry and ends one longer than the buffers.
    for (int a = 0; a < count; ++a)
        RemoveAt(*arrays[a], i);
    if (removeIndex && HasIndexArray())
        RemoveAt(GetIndexArray(), i);
}

// Removes the entry holding value, not the entry at position value: indices [4, -1, 7] and value 7
// remove position 2, leaving [4, -1]. The peak buffers are untouched.
void SpectralPeakArray::RemoveIndex(TIndex value)
{
    const TIndex at = FindIndexPosition(value);
    if (at >= 0)
        RemoveAt(GetIndexArray(), at);
}

// The first position holding value, by a linear scan; -1 when it is absent or there is no index
// array.
TIndex SpectralPeakArray::FindIndexPosition(TIndex value) const
{
    if (!HasIndexArray())
        return -1;
    const IndexArray& indices = GetIndexArray();
    for (TIndex i = 0; i < indices.Size(); ++i)
        if (indices[i] == value)
            return i;
    return -1;
}

// Entries of -1 mark peaks without an index; a negative start counts from 0.
TIndex SpectralPeakArray::FindFirstInvalidIndex(TIndex start) const
{
    if (!HasIndexArray())
        return -1;
    const IndexArray& indices = GetIndexArray();
    for (TIndex i = std::max<TIndex>(start, 0); i < indices.Size(); ++i)
        if (indices[i] == -1)
            return i;
    return -1;
}

TSize SpectralPeakArray::CountIndexedPeaks() const
{
    if (!HasIndexArray())
        return 0;
    const IndexArray& indices = GetIndexArray();
    TSize count = 0;
    for (TIndex i = 0; i < indices.Size(); ++i)
        if (indices[i] != -1)
            ++count;
    return count;
}

void SpectralPeakArray::ResetIndexArray()
{
    // The index array is added when missing; its capacity follows the buffers', its size the peak
    // count, and every entry becomes -1.
    if (!HasIndexArray()) {
        AddIndexArray();
        UpdateLayout();
    }
    IndexArray& indices = GetIndexArray();
    indices.Resize(GetnMaxPeaks());
    SetSizeWithin(indices, GetPeakCount());
    for (TIndex i = 0; i < indices.Size(); ++i)
        indices[i] = -1;
    mIndexUpToDate = false;
}

void SpectralPeakArray::FillIndexArray()
{
    if (!HasIndexArray()) {
        AddIndexArray();
        UpdateLayout();
    }
    IndexArray& indices = GetIndexArray();
    // Unlike ResetIndexArray, capacity is reset only when it differs; entry i then holds i, so
    // each peak indexes itself.
    if (indices.GetCapacity() != GetnMaxPeaks())
        indices.Resize(GetnMaxPeaks());
    SetSizeWithin(indices, GetPeakCount());
    for (TIndex i = 0; i < indices.Size(); ++i)
        indices[i] = i;
    mIndexUpToDate = true;
}

// The strict comparison keeps the first of equal maxima: magnitudes [3, 7, 7, 2] give 1. Fewer
// than two peaks, or no magnitude buffer, give 0.
TIndex SpectralPeakArray::FindMaxMagPosition() const
{
    const TSize n = GetPeakCount();
    if (n < 2 || !HasMagBuffer())
        return 0;
    const DataArray& mag = GetMagBuffer();
    TIndex best = 0;
    for (TIndex i = 1; i < n; ++i)
        if (mag[i] > mag[best])
            best = i;
    return best;
}

} // namespace ODSP
