// Denormal numbers for the render: a scoped flush-to-zero and denormals-are-zero guard.
//
// Arithmetic on denormal numbers (the far end of a decaying tail in a feedback line or filter
// memory) costs many times the cycles of normal numbers on x86. The guard sets the calling thread
// to flush results below the smallest normal number to zero and to read such inputs as zero, for
// its lifetime, and restores the mode it found on destruction. It changes the calling thread's
// floating-point control word only (the rounding mode stays as it is) and allocates nothing; where
// the processor has no such mode it does nothing.
#pragma once

class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals();
    ~ScopedFlushDenormals();
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

    // Whether the calling thread flushes denormal numbers at the moment.
    static bool Active();

private:
    unsigned mSaved;
};
