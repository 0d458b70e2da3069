// Record class SpectralPeakArray and its attributes.
#pragma once

#include "odsp/Array.h"
#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class SpectralPeakArray : public ProcessingData {
    ODSP_DYNAMIC_TYPE(SpectralPeakArray, 8, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, DataArray, MagBuffer)
    ODSP_DYN_ATTRIBUTE(2, DataArray, FreqBuffer)
    ODSP_DYN_ATTRIBUTE(3, DataArray, PhaseBuffer)
    ODSP_DYN_ATTRIBUTE(4, DataArray, BinPosBuffer)
    ODSP_DYN_ATTRIBUTE(5, DataArray, BinWidthBuffer)
    ODSP_DYN_ATTRIBUTE(6, IndexArray, IndexArray)
    ODSP_DYN_ATTRIBUTE(7, bool, MinimizeResizes)
};

} // namespace ODSP
