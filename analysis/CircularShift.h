// Processing that rotates a block of samples by a whole number of positions, in place or into
// another block.
//
// Runs on one thread. The scratch for the wrapped samples grows to the largest shift seen
// and is then reused.
#pragma once

#include "odsp/Audio.h"
#include "odsp/CircularShiftConfig.h"
#include "odsp/InControl.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"

#include <vector>

namespace ODSP {

class CircularShift : public Processing
{
public:
    // Configured with the default configuration: shift 0.
    CircularShift();
    ~CircularShift() override = default;

    // On the ports' current blocks; neither port moves.
    bool Do() override;
    // Rotates input's buffer into output's (they may be one record) by the "Amount" control's
    // value truncated to whole samples: positive amounts move samples towards higher indices,
    // negative ones towards lower indices. An output shorter than the input is refused (false,
    // nothing written); amounts beyond the buffer's length wrap around it.
    bool Do(const Audio& input, Audio& output);
    // Where Do moves the samples of an n-sample buffer: sample i lands on (i + offset) mod n,
    // 0 <= offset < n (0 for an empty buffer).
    TSize Offset(TSize n) const;
    const char* GetClassName() const override { return "CircularShift"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    InControl& GetAmountControl() { return mAmountControl; }
    AudioInPort& GetInput() { return mInput; }
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    CircularShiftConfig mConfig;
    AudioInPort mInput{"Input samples", this};
    AudioOutPort mOutput{"Shifted samples", this};
    InControl mAmountControl{"Amount", this};
    std::vector<TData> mSaved;
};

} // namespace ODSP
