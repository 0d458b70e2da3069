// Settings from which a spectrum is configured.
#pragma once

#include "odsp/Enumerations.h"
#include "odsp/Flags.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

// Read by Spectrum::Configure; when BPFSize is absent, the break-point functions take Size points.
class SpectrumConfig : public ProcessingDataConfig
{
    // Five attributes; Type names the representations to create.
    ODSP_DYNAMIC_TYPE(SpectrumConfig, 5, ProcessingDataConfig)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, TData, SpectralRange)
    ODSP_DYN_ATTRIBUTE(2, int, Size)
    ODSP_DYN_ATTRIBUTE(3, SpecTypeFlags, Type)
    ODSP_DYN_ATTRIBUTE(4, int, BPFSize)
};

} // namespace ODSP
