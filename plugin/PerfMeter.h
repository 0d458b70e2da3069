// The CPU-load meter of the render calls: busy time over wall time, once per 101 host blocks.
//
// BeginBlock and EndBlock run on the audio thread around each host block and never allocate. The
// editor reads LoadText on the user-interface thread; the text is written whole between two
// updates and always terminated.
#pragma once

#include <cstdint>

#include "plugin/Clock.h"

class CPerfMeter : public CClock
{
public:
    explicit CPerfMeter(const IPerformanceCounter* counter = nullptr);
    ~CPerfMeter() override;

    void BeginBlock();
    void EndBlock();

    // "?? %" until the first update, then the load in percent ("%2.0f %%").
    const char* LoadText() const { return mLoadText; }
    double Load() const { return mLoad; }

private:
    double mLoad = 0.0;
    char mLoadText[32];
    int32_t mBlocksPerUpdate = 100;
    int32_t mBlockCount = 0;
    double mBusyTime = 0.0;
    double mWindowStart = 0.0;
    double mWindowEnd = 0.0;
};
