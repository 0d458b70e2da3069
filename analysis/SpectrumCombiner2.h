// Bin-by-bin combination of two spectra held in any representations: the common machinery of
// the spectrum subtracter (Input 1 - Input 2) and adder (Input 1 + Input 2).
//
// A protocol names the representation the spectra are combined in; it is chosen from the
// representations and scales of the three spectra by SetProtocols, or anew at every call while
// none has been chosen. Representations a kernel needs are added to the spectra for the call and
// removed again, so every spectrum keeps the representations its owner gave it.
// Runs on the analysis thread; adding a representation may allocate.
#pragma once

#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/Spectrum.h"

namespace ODSP {

class SpectrumCombiner2 : public Processing
{
public:
    // The protocol of a processing that has not chosen one yet.
    static constexpr int kProtocolUnchosen = 10;

    // Chooses bin count, scale combination and protocol for spectra shaped like these.
    void SetProtocols(const Spectrum& in1, const Spectrum& in2, const Spectrum& out);
    using Processing::Do;
    // out := in1 - in2 (subtracter) or in1 + in2 (adder); always true.
    bool Do(Spectrum& in1, Spectrum& in2, Spectrum& out);

    // The representations the port form gives its output spectra before combining into them
    // (unset: the output keeps its own); with the protocol chosen for them, no representation
    // is made only to be dropped again.
    void SetOutputType(const SpecTypeFlags& type)
    {
        mOutputType = type;
        mSetsOutputType = true;
    }

    int GetProtocol() const { return mProtocol; }
    // 0 both inputs linear, 1 both in decibels, 2 only Input 2 in decibels, 3 only Input 1.
    int GetScaleCombination() const { return mScaleCombination; }
    TSize GetBinCount() const { return mBinCount; }

    InPort<Spectrum>& GetInput1() { return mInput1; }
    InPort<Spectrum>& GetInput2() { return mInput2; }
    OutPort<Spectrum>& GetOutput() { return mOutput; }

protected:
    explicit SpectrumCombiner2(bool adds) : mAdds(adds) { }
    // The port form; the subtracter first gives the output Input 1's size and range.
    bool DoFromPorts(bool takeInput1Shape);

private:
    enum class Rep
    {
        MagPhase,
        Complex,
        Polar
    };

    void RunKernel(Spectrum& in1, Spectrum& in2, Spectrum& out);
    void CombineIn(Rep rep, Spectrum& in1, Spectrum& in2, Spectrum& out);
    void CombineBPFs(Spectrum& in1, Spectrum& in2, Spectrum& out);
    void CombineWithBPF(Rep rep, bool bpfIsInput1, bool inDecibels, Spectrum& in1, Spectrum& in2,
                        Spectrum& out);

    bool mAdds;
    int mProtocol = kProtocolUnchosen;
    int mScaleCombination = 0;
    TSize mBinCount = 0;
    SpecTypeFlags mOutputType;
    bool mSetsOutputType = false;
    InPort<Spectrum> mInput1{"Input 1", this};
    InPort<Spectrum> mInput2{"Input 2", this};
    OutPort<Spectrum> mOutput{"Output", this};
};

} // namespace ODSP
