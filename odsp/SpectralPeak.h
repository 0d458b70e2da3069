// Record class SpectralPeak and its attributes.
#pragma once

#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// InitDefaults adds only Freq, Mag and Scale, with a linear scale; BinPos, Phase and BinWidth are
// added on demand, as SpectralPeakArray::MatchPeakAttributes does.
class SpectralPeak : public ProcessingData
{
    ODSP_DYNAMIC_TYPE(SpectralPeak, 6, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, TData, Freq)
    ODSP_DYN_ATTRIBUTE(2, TData, Mag)
    ODSP_DYN_ATTRIBUTE(3, TData, BinPos)
    ODSP_DYN_ATTRIBUTE(4, TData, Phase)
    ODSP_DYN_ATTRIBUTE(5, int, BinWidth)
};

} // namespace ODSP
