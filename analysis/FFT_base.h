// Base of the forward real transforms: configuration, transform length, how the result reaches
// the output spectrum, the halfcomplex work buffer and the ports.
//
// Runs on one thread. Configuration allocates (work buffer, scratch spectrum) only when the
// length changes; transforms into spectra that hold complex values allocate nothing.
#pragma once

#include "odsp/Audio.h"
#include "odsp/FFTConfig.h"
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/Spectrum.h"

#include <vector>

namespace ODSP {

class FFT_base : public Processing
{
public:
    // How a transform reaches the output: 0 complex only, 1 complex and then the output's other
    // representations from it, 2 through the scratch spectrum.
    enum
    {
        kComplexOnly = 0,
        kComplexAndOthers = 1,
        kThroughScratch = 2
    };

    FFT_base();
    ~FFT_base() override;

    const char* GetClassName() const override { return "FFT"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    using Processing::Do;
    // Transforms the first N samples of input into N/2 + 1 bins of output.
    virtual bool Do(const Audio& input, Spectrum& output) = 0;
    // Kept for the interface; nothing calls these.
    virtual bool SetPrototypes() { return false; }
    virtual bool UnsetPrototypes() { return false; }
    virtual bool MayDisableExecution() { return false; }
    // Unpacks the halfcomplex work buffer into the spectrum's complex bins.
    virtual void ToComplex(Spectrum& output) = 0;

    // Sets the conversion mode from the representations the prototype spectrum holds; the
    // audio prototype is not looked at. A prototype without any representation changes nothing.
    bool SelectConversion(const Audio& audioPrototype, const Spectrum& spectrumPrototype);

    TSize GetSize() const { return mSize; }
    int GetConversionMode() const { return mMode; }
    AudioInPort& GetInput() { return mInput; }
    OutPort<Spectrum>& GetOutput() { return mOutput; }

protected:
    // The part of configuration every implementation shares: length, in port, mode, buffers.
    void ConfigureBase(const ProcessingConfig& config);

    FFTConfig mConfig;
    TSize mSize = 0;
    int mMode = kThroughScratch;
    Spectrum mScratch;
    // Transform result in halfcomplex order: r0 … r(N/2), then i(⌈N/2⌉−1) … i1.
    std::vector<float> mWork;
    AudioInPort mInput{"Audio Input", this};
    OutPort<Spectrum> mOutput{"Spectrum Output", this};
};

} // namespace ODSP
