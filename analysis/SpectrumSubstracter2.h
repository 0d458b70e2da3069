// Spectrum subtracter: Output = Input 1 - Input 2, the residual of the analysis.
#pragma once

#include "analysis/SpectrumCombiner2.h"
#include "odsp/SpecSubstracter2Config.h"

namespace ODSP {

class SpectrumSubstracter2 : public SpectrumCombiner2
{
public:
    SpectrumSubstracter2() : SpectrumCombiner2(false) { Configure(SpecSubstracter2Config()); }
    const char* GetClassName() const override { return "SpectrumSubstracter2"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    using SpectrumCombiner2::Do;
    // From the ports: the output takes Input 1's size and spectral range first.
    bool Do() override { return DoFromPorts(true); }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override
    {
        CopyConfigAs(config, mConfig);
        return true;
    }

private:
    SpecSubstracter2Config mConfig;
};

} // namespace ODSP
