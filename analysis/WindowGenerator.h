// Processing that writes window functions (tapers) into float buffers, optionally from a table
// computed once per configuration and resampled to the requested length.
//
// Built, configured and run on one thread (the editor's, during analysis). Configuring with
// the table on allocates the table; generating allocates nothing.
#pragma once

#include "odsp/Array.h"
#include "odsp/Audio.h"
#include "odsp/InControl.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

class WindowGenerator : public Processing
{
public:
    // Configured with the default configuration: a 4097-sample "Hamming" table.
    WindowGenerator();
    ~WindowGenerator() override = default;

    // Generates into the out port's current audio, then the port moves on by its hop.
    bool Do() override;
    // Generates into the audio's buffer; the buffer's size is the window's length m.
    bool Do(Audio& audio);
    const char* GetClassName() const override { return "WindowGenerator"; }
    const ProcessingConfig& GetConfig() const override { return mConfig; }

    // One window of the "Size" control's length into the buffer, zero tail up to the buffer's
    // size, then normalised and inverted as configured. Samples past the buffer's size are
    // never written.
    bool Generate(DataArray& buffer);

    // The first n samples of the window shape `type` (an EWindowType value); samples at or past
    // the buffer's size are skipped. An unknown type writes nothing.
    static void Compute(DataArray& buffer, int type, TSize n);
    // Scales the whole buffer by the rule (an EWindowNormalize value).
    static void ApplyNormalization(DataArray& buffer, int rule);
    // Replaces each non-zero sample by its reciprocal, treating the buffer as symmetric; the
    // last sample becomes 0.
    static void InvertSamples(DataArray& buffer);

    InControl& GetSizeControl() { return mSizeControl; }
    AudioOutPort& GetOutput() { return mOutput; }
    const DataArray& GetTable() const { return mTable; }

protected:
    bool ConcreteConfigure(const ProcessingConfig& config) override;

private:
    int ConfiguredType() const;
    bool TableMode() const { return !mConfig.HasUseTable() || mConfig.GetUseTable(); }
    void ResampleTable(DataArray& buffer, TSize n) const;

    WindowGeneratorConfig mConfig;
    AudioOutPort mOutput{"Generated window function samples", this};
    InControl mSizeControl{"Size", this};
    DataArray mTable;
};

} // namespace ODSP
