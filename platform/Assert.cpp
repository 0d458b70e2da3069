// Reporting of a failed TS_ASSERT.
#include "platform/Assert.h"

#include <cstdio>
#include <cstdlib>

void TsAssertFailed(const char* expression, const char* file, int line) noexcept
{
    // Plain stdio: no allocation, and the text is out before the abort even if streams are broken.
    std::fprintf(stderr, "Assertion failed: %s at %s:%d\n", expression ? expression : "?",
                 file ? file : "?", line);
    std::fflush(stderr);
    std::abort();
}
