// Floating-point rounding mode: a scoped guard and conversions that round in the current mode.
//
// A C++ cast to an integer always truncates; code that must round the way the FPU is set (for
// example to nearest-even) calls RoundCurrentMode instead. The conversions live out of line in a
// file compiled with -frounding-math, so the compiler never folds them assuming round-to-nearest.
// The guard changes the mode of the calling thread only; it allocates nothing.
#pragma once

enum class RoundingMode
{
    Nearest,   // to nearest, ties to even (the default mode)
    Down,      // toward minus infinity
    Up,        // toward plus infinity
    TowardZero // truncation
};

// The calling thread's current rounding mode.
RoundingMode CurrentRoundingMode();

// Sets the rounding mode for its lifetime and restores the mode it found on destruction.
class ScopedRoundingMode
{
public:
    explicit ScopedRoundingMode(RoundingMode mode);
    ~ScopedRoundingMode();
    ScopedRoundingMode(const ScopedRoundingMode&) = delete;
    ScopedRoundingMode& operator=(const ScopedRoundingMode&) = delete;

private:
    int mSaved;
};

// Round to a whole number in the current mode (lrint). Values outside the range of long give
// whatever the hardware conversion gives.
long RoundCurrentMode(double value);
long RoundCurrentMode(float value);

// Round to a whole floating-point value in the current mode (nearbyint), no integer conversion.
double RoundToWholeCurrentMode(double value);
float RoundToWholeCurrentMode(float value);
