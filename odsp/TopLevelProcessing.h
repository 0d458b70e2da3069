// The composite that adopts every processing configured without a parent.
#pragma once

#include "odsp/ProcessingComposite.h"
#include "odsp/TopLevelProcessingConfig.h"

namespace ODSP {

// Never started, stopped or run: it only lists processings.
class TopLevelProcessing : public ProcessingComposite
{
public:
    static TopLevelProcessing& Instance();
    const char* GetClassName() const override { return "TopLevelProcessing"; }
    bool Do() override { return false; }
    const ProcessingConfig& GetConfig() const override;

protected:
    bool ConcreteConfigure(const ProcessingConfig&) override { return false; }

private:
    TopLevelProcessing();
};

} // namespace ODSP
