// The FFT object: an in-place real transform in half-complex order, used by the spectral analysis.
//
// The engine embeds one and never runs a transform through it. The object owns no memory.
#pragma once

#include <cstdint>

class CFFT
{
public:
    CFFT() = default;
    virtual ~CFFT() = default;

    // In-place forward transform of n doubles (n a power of two), result in half-complex order
    // and divided by n. Defined with the engine's noise synthesis.
    void RealFFT(double* data, int n);

private:
    int32_t m_state = -1;
};
