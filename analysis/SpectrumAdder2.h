// Spectrum adder: Output = Input 1 + Input 2, for the synthesis side.
#pragma once

#include "analysis/SpectrumCombiner2.h"
#include "odsp/SpecAdder2Config.h"

namespace ODSP {

class SpectrumAdder2 : public SpectrumCombiner2
{
public:
    SpectrumAdder2() : SpectrumCombiner2(true) { Configure(SpecAdder2Config()); }
    const char* GetClassName() const override { return "SpectrumAdder2"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    using SpectrumCombiner2::Do;
    // From the ports: the output keeps its own size and spectral range.
    bool Do() override { return DoFromPorts(false); }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override
    {
        CopyConfigAs(config, mConfig);
        return true;
    }

private:
    SpecAdder2Config mConfig;
};

} // namespace ODSP
