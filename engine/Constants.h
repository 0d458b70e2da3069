// The process-wide table of float constants the engine's per-block code reads.
//
// A static object built when the library is loaded; read-only afterwards, so any thread may read
// it.
#pragma once

class CConstants
{
public:
    virtual ~CConstants() = default;

    // 2^-24: one LFO phase unit as a fraction of a cycle.
    float InversePhaseCycle = 5.9604645e-8f;
    // The modulation effect's LFO rate spread of the free-running mode.
    float ModRateSpread = 0.01f;
};

extern const CConstants Constants;
