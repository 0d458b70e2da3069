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
    const char* LoadText() const { return m_loadText; }
    double Load() const { return m_load; }

private:
    double m_load = 0.0;
    char m_loadText[32];
    int32_t m_blocksPerUpdate = 100;
    int32_t m_blockCount = 0;
    double m_busyTime = 0.0;
    double m_windowStart = 0.0;
    double m_windowEnd = 0.0;
};
