// The FFT object: an in-place real transform in half-complex order, used by the spectral analysis;
// and the process-wide lock under which FFTW plans are made and destroyed.
//
// The engine embeds one CFFT and never runs a transform through it. The object owns no memory.
// RealFFT allocates nothing and may run on any thread.
#pragma once

#include <cstdint>
#include <mutex>

class CFFT
{
public:
    CFFT() = default;
    virtual ~CFFT() = default;

    // In-place forward transform of n doubles (n a power of two, at least 2), split-radix, result
    // in half-complex order and divided by n: data[0] = Re X0, data[k] = Re Xk for k = 1..n/2,
    // data[n - k] = Im Xk for k = 1..n/2 - 1, with Xk = (1/n) sum x[m] e^(-2 pi i m k / n), the
    // layout of FFTW's real-to-half-complex transform. Other n leave the data untouched.
    void RealFFT(double* data, int n);

private:
    [[maybe_unused]] int32_t mState = -1;
};

// FFTW's planner is not thread-safe: every creation and destruction of an FFTW plan in the
// process happens while holding this lock (user-interface thread only; executing a plan needs
// no lock).
std::mutex& FftwPlannerMutex();
