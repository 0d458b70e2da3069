// Sample-by-sample combination of two audio blocks into a third: "AudioAdder" and
// "AudioMultiplier".
#pragma once

#include "odsp/Audio.h"
#include "odsp/BinaryAudioOpConfig.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"

namespace ODSP {

struct AudioAddition
{
    static constexpr const char* kClassName = "AudioAdder";
    TData operator()(TData a, TData b) const { return a + b; }
};

struct AudioMultiplication
{
    static constexpr const char* kClassName = "AudioMultiplier";
    TData operator()(TData a, TData b) const { return a * b; }
};

template <class Op> class BinaryAudioOp : public Processing
{
public:
    BinaryAudioOp() { Configure(BinaryAudioOpConfig()); }
    const char* GetClassName() const override { return Op::kClassName; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // output[i] = first[i] op second[i] for every sample of first; the second input and the
    // output must hold at least as many samples. Sizes, rates and times are left alone.
    bool Do(const Audio& first, const Audio& second, Audio& output)
    {
        const DataArray& a = first.GetBuffer();
        const DataArray& b = second.GetBuffer();
        DataArray& out = output.GetBuffer();
        const Op op;
        for (TSize i = 0; i < a.Size(); ++i)
            out[i] = op(a[i], b[i]);
        return true;
    }

    // From the ports, then every port moves on by its hop.
    bool Do() override
    {
        const bool result = Do(mFirst.GetAudio(), mSecond.GetAudio(), mOutput.GetAudio());
        mFirst.Consume();
        mSecond.Consume();
        mOutput.Produce();
        return result;
    }

    AudioInPort& GetFirstInput() { return mFirst; }
    AudioInPort& GetSecondInput() { return mSecond; }
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    // A configuration of another class is ignored; both cases succeed.
    bool ConcreteConfigure(const ProcessingConfig& config) override
    {
        CopyConfigAs(config, mConfig);
        return true;
    }

private:
    BinaryAudioOpConfig mConfig;
    AudioInPort mFirst{"First Audio Input", this};
    AudioInPort mSecond{"Second Audio Input", this};
    AudioOutPort mOutput{"Audio Output", this};
};

using AudioAdder = BinaryAudioOp<AudioAddition>;
using AudioMultiplier = BinaryAudioOp<AudioMultiplication>;

} // namespace ODSP
