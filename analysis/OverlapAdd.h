// Joins frames that overlap by half their length into a continuous signal: each step takes a
// frame of 2F samples and delivers the F samples that are finished.
#pragma once

#include "odsp/Audio.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/OverlapAddConfig.h"
#include "odsp/Processing.h"

namespace ODSP {

class OverlapAdd : public Processing
{
public:
    OverlapAdd();
    const char* GetClassName() const override { return "OverlapAdd"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One step: the first half of input plus the carried half goes out, the second half of
    // input is carried to the next step. Inputs longer than the store (2F + 1) are cut to it,
    // and an output longer than the store only receives the store's samples.
    bool Do(const Audio& input, Audio& output);
    // From the ports; the in port consumes 2F samples and the out port produces F.
    bool Do() override;

    // The samples carried to the next step (2F + 1, the last one always 0).
    const Audio& GetStore() const { return mStore; }

    AudioInPort& GetInput() { return mInput; }
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    OverlapAddConfig mConfig;
    AudioInPort mInput{"Audio Input", this};
    AudioOutPort mOutput{"Audio Output", this};
    Audio mStore;
};

} // namespace ODSP
