// Flush-to-zero and denormals-are-zero guard (the SSE control register on x86).
#include "platform/FloatMode.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace {
// MXCSR bit 15 flushes denormal results to zero, bit 6 reads denormal inputs as zero.
constexpr unsigned kFlushBits = 0x8040u;
} // namespace

ScopedFlushDenormals::ScopedFlushDenormals() : mSaved(_mm_getcsr())
{
    _mm_setcsr(mSaved | kFlushBits);
}

ScopedFlushDenormals::~ScopedFlushDenormals()
{
    // Only the two bits go back: a rounding mode set meanwhile by a nested guard stays restored
    // by that guard itself.
    _mm_setcsr((_mm_getcsr() & ~kFlushBits) | (mSaved & kFlushBits));
}

bool ScopedFlushDenormals::Active()
{
    return (_mm_getcsr() & kFlushBits) == kFlushBits;
}
#else
ScopedFlushDenormals::ScopedFlushDenormals() : mSaved(0) { }
ScopedFlushDenormals::~ScopedFlushDenormals() { }
bool ScopedFlushDenormals::Active()
{
    return false;
}
#endif
