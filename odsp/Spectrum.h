// Record class Spectrum and its attributes.
#pragma once

#include "odsp/Array.h"
#include "odsp/BPF.h"
#include "odsp/Enumerations.h"
#include "odsp/ProcessingData.h"

namespace ODSP {

class Spectrum : public ProcessingData {
    ODSP_DYNAMIC_TYPE(Spectrum, 10, ProcessingData)
    ODSP_DYN_ATTRIBUTE(0, EScale, Scale)
    ODSP_DYN_ATTRIBUTE(1, TData, SpectralRange)
    ODSP_DYN_ATTRIBUTE(2, int, prSize)
    ODSP_DYN_ATTRIBUTE(3, int, prBPFSize)
    ODSP_DYN_ATTRIBUTE(4, DataArray, MagBuffer)
    ODSP_DYN_ATTRIBUTE(5, DataArray, PhaseBuffer)
    ODSP_DYN_ATTRIBUTE(6, Array<Complex>, ComplexArray)
    ODSP_DYN_ATTRIBUTE(7, Array<Polar>, PolarArray)
    ODSP_DYN_ATTRIBUTE(8, BPF, MagBPF)
    ODSP_DYN_ATTRIBUTE(9, BPF, PhaseBPF)
};

} // namespace ODSP
