// Record class FundFreqDetectConfig and its attributes.
#pragma once

#include "odsp/ProcessingData.h"

namespace ODSP {

// Settings for fundamental-frequency detection, filled with defaults by InitDefaults.
class FundFreqDetectConfig : public ProcessingConfig
{
    // The 17 equals the attribute lines below, indexed 0 to 16. PM and MP each get p, q, r, a peak
    // count and a Cont value. The peak counts, NInt and NMaxCandidates are TSize; the rest are
    // TData.
    ODSP_DYNAMIC_TYPE(FundFreqDetectConfig, 17, ProcessingConfig)
    ODSP_DYN_ATTRIBUTE(0, TData, ReferenceFundFreq)
    ODSP_DYN_ATTRIBUTE(1, TData, LowestFundFreq)
    ODSP_DYN_ATTRIBUTE(2, TData, HighestFundFreq)
    ODSP_DYN_ATTRIBUTE(3, TData, MaxCandMagDiff)
    ODSP_DYN_ATTRIBUTE(4, TData, MaxFundFreqError)
    ODSP_DYN_ATTRIBUTE(5, TData, PMp)
    ODSP_DYN_ATTRIBUTE(6, TData, PMq)
    ODSP_DYN_ATTRIBUTE(7, TData, PMr)
    ODSP_DYN_ATTRIBUTE(8, TData, MPp)
    ODSP_DYN_ATTRIBUTE(9, TData, MPq)
    ODSP_DYN_ATTRIBUTE(10, TData, MPr)
    ODSP_DYN_ATTRIBUTE(11, TSize, PMnPeaks)
    ODSP_DYN_ATTRIBUTE(12, TSize, MPnPeaks)
    ODSP_DYN_ATTRIBUTE(13, TData, PMCont)
    ODSP_DYN_ATTRIBUTE(14, TData, MPCont)
    ODSP_DYN_ATTRIBUTE(15, TSize, NInt)
    ODSP_DYN_ATTRIBUTE(16, TSize, NMaxCandidates)
};

} // namespace ODSP
