// Inverse real transform: a spectrum of N/2 + 1 bins back into N samples, scaled by 1/N so that
// it undoes the forward transform of the same length.
//
// Runs on the thread that configures it. Configuration makes the plan (under the process's FFTW
// planner lock) and the work buffer; a transform of a spectrum that lacks complex values converts
// a private copy first.
#pragma once

#include "odsp/Audio.h"
#include "odsp/IFFTConfig.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/Spectrum.h"

#include <fftw3.h>

namespace ODSP {

class IFFT_base : public Processing
{
public:
    const char* GetClassName() const override { return "IFFT"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    using Processing::Do;
    virtual bool Do(Spectrum& input, Audio& output) = 0;
    // Kept for the interface; nothing calls these.
    virtual bool MayDisableExecution() const { return false; }
    virtual bool SelectConversion(const Spectrum& prototype) = 0;
    virtual bool ResetConversion() { return false; }
    virtual bool SetPrototypes() { return false; }

    TSize GetSize() const { return mSize; }
    InPort<Spectrum>& GetInput() { return mInput; }
    AudioOutPort& GetOutput() { return mOutput; }

protected:
    IFFTConfig mConfig;
    TSize mSize = 1024;
    InPort<Spectrum> mInput{"Spectrum Input", this};
    AudioOutPort mOutput{"Audio Output", this};
};

class IFFT_rfftw : public IFFT_base
{
public:
    IFFT_rfftw();
    ~IFFT_rfftw() override;
    const char* GetClassName() const override { return "IFFT_rfftw"; }

    // Writes the first N samples of output's buffer. The input is never changed. Bins the
    // input lacks count as 0; an output buffer shorter than N is refused (false, nothing
    // written), as is a call on an unconfigured transform.
    bool Do(Spectrum& input, Audio& output) override;
    // From the ports; then the in port consumes one hop and the out port produces one.
    bool Do() override;
    // Mode 0 when the prototype holds complex values, else mode 1 (convert when needed).
    bool SelectConversion(const Spectrum& prototype) override;
    bool ResetConversion() override;
    bool SetPrototypes() override { return true; }

    int GetConversionMode() const { return mMode; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    void Release();
    // Packs the bins into halfcomplex order, each value divided by N in single precision.
    void Pack(const Array<Complex>& bins);

    fftwf_plan mPlan = nullptr;
    float* mWork = nullptr;
    int mMode = 1;
    // Converted copy of an input that lacks complex values; kept to be reused.
    Spectrum mConverted;
};

} // namespace ODSP
