// Finiteness checks of float state, for the engine's guard against non-finite values.
#pragma once

#include <cstddef>

// True when every value is finite. x * 0 is 0 for every finite x and NaN for a NaN or an
// infinity: one sum, no branch. Allocates nothing; any thread.
inline bool Finite(const float* values, size_t count)
{
    float probe = 0.0f;
    for (size_t i = 0; i < count; ++i)
        probe += values[i] * 0.0f;
    return probe == 0.0f;
}

template <size_t N> bool Finite(const float (&values)[N])
{
    return Finite(values, N);
}
