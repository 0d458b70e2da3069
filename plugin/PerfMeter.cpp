// The CPU-load meter of the render calls.
#include "plugin/PerfMeter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// "%2.0f %%" without the C library's formatter, which may allocate: the audio thread writes it.
void FormatLoad(double percent, char (&text)[32])
{
    char digits[24];
    int length = 0;
    // With zero decimals, a finite value under 1e15 fits the 24-byte digit buffer. NaN and
    // infinities skip to_chars and copy a word.
    if (std::isfinite(percent) && std::fabs(percent) < 1e15) {
        const auto result =
            std::to_chars(digits, digits + sizeof(digits), percent, std::chars_format::fixed, 0);
        length = static_cast<int>(result.ptr - digits);
    } else {
        const char* word = std::isnan(percent) ? "nan" : (percent < 0 ? "-inf" : "inf");
        length = static_cast<int>(std::strlen(word));
        std::memcpy(digits, word, length);
    }
    int at = 0;
    // Pads to two characters as "%2.0f" does: 7.4 gives "7", then " 7 %".
    if (length < 2)
        text[at++] = ' ';
    std::memcpy(text + at, digits, length);
    at += length;
    text[at++] = ' ';
    text[at++] = '%';
    text[at] = 0;
}
} // namespace

CPerfMeter::CPerfMeter(const IPerformanceCounter* counter) : CClock(counter)
{
    std::memcpy(mLoadText, "?? %", 5);
}

CPerfMeter::~CPerfMeter() = default;

void CPerfMeter::BeginBlock()
{
    const double now = Start();
    // An update comes after 101 EndBlock calls. For example, 2 ms busy over a 10 ms span gives a
    // load of 0.2 and the text "20 %". A span of zero gives a load of 0.
    if (mBlockCount > mBlocksPerUpdate) {
        mWindowEnd = now;
        const double span = now - mWindowStart;
        mLoad = span > 0.0 ? mBusyTime / span : 0.0;
        FormatLoad(mLoad * 100.0, mLoadText);
        mBlockCount = 0;
        mBusyTime = 0.0;
    }
    // The window starts at the first block after a reset, so the span runs from there to this
    // update's BeginBlock.
    if (mBlockCount == 0)
        mWindowStart = now;
}

void CPerfMeter::EndBlock()
{
    Stop();
    const double e = Elapsed();
    mBlockCount += 1;
    mBusyTime += e;
}
