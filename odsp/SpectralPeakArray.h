// The spectral peaks of one frame as parallel arrays, with an optional array of track indices.
#pragma once

#include "odsp/Array.h"
#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"
#include "odsp/SpectralPeak.h"

namespace ODSP {

// Operations work on the property arrays that are present and keep them the same size.
// indexUpToDate is a plain member: record copies do not carry it.
class SpectralPeakArray : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(SpectralPeakArray, 8, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, DataArray, MagBuffer)
    ODSP_DYN_ATTRIBUTE(2, DataArray, FreqBuffer)
    ODSP_DYN_ATTRIBUTE(3, DataArray, PhaseBuffer)
    ODSP_DYN_ATTRIBUTE(4, DataArray, BinPosBuffer)
    ODSP_DYN_ATTRIBUTE(5, DataArray, BinWidthBuffer)
    ODSP_DYN_ATTRIBUTE(6, IndexArray, IndexArray)
    ODSP_DYN_ATTRIBUTE(7, bool, MinimizeResizes)

public:
    TSize GetPeakCount() const;
    TSize GetnMaxPeaks() const;
    void SetnMaxPeaks(TSize n);
    void SetPeakCount(TSize n);

    void AddPeak(const SpectralPeak& peak, bool addIndex = false, TIndex index = 0);
    SpectralPeak GetPeak(TIndex i) const;
    void SetPeak(TIndex i, const SpectralPeak& peak, TIndex index = 0);
    void RemovePeak(TIndex i, bool removeIndex = false);
    void MatchPeakAttributes(SpectralPeak& peak) const;

    void RemoveIndex(TIndex value);
    TIndex FindIndexPosition(TIndex value) const;
    TIndex FindFirstInvalidIndex(TIndex start) const;
    TSize CountIndexedPeaks() const;
    void ResetIndexArray();
    void FillIndexArray();
    double GetFreqByIndex(TIndex i) const { return GetFreqBuffer()[GetIndexArray()[i]]; }
    double GetMagByIndex(TIndex i) const { return GetMagBuffer()[GetIndexArray()[i]]; }
    // Position of the largest magnitude, the first on ties; 0 with fewer than two peaks.
    TIndex FindMaxMagPosition() const;

    bool IsIndexUpToDate() const { return mIndexUpToDate; }
    void SetIndexUpToDate(bool upToDate) { mIndexUpToDate = upToDate; }

private:
    // The present property arrays, in the order magnitude, frequency, phase, position, width.
    int PropertyArrays(DataArray* out[5]);
    int PropertyArrays(const DataArray* out[5]) const;
    bool mIndexUpToDate = false;
};

} // namespace ODSP
