// A bank of 512 triangle LFOs, one per partial slot of a voice.
// Minimal stand-in: holds its state and does nothing until the oscillator bank lands.
#pragma once

class CMultiLFO
{
public:
    CMultiLFO() = default;
    virtual ~CMultiLFO() = default;

    void Randomize(float /*baseRate*/, float /*rateSpread*/, float /*phaseSpread*/) {}
    void Process(int /*n*/, float /*depth*/) {}
    float GetValue(int /*i*/) const { return 0.0f; }

    float value[512] = {};
    float phase[512] = {};
    float rate[512] = {};
};
