// The voice-LFO wave tables.
#include "engine/TLLFOWaves.h"

#include <cmath>
#include <numbers>

CTLLFOWaves TLLFOWaves;

namespace {
double SineAt(int i)
{
    return std::sin(2.0 * std::numbers::pi * i / 256.0);
}

// 0 -> 1 -> -1 -> 0 over the cycle, a quarter cycle per unit of t.
double TriangleAt(int i)
{
    const double t = i / 64.0;
    if (t <= 1.0)
        return t;
    if (2.0 - t >= -1.0)
        return 2.0 - t;
    return t - 4.0;
}

double SquareAt(int i)
{
    return i < 128 ? -1.0 : 1.0;
}
double SawUpAt(int i)
{
    return i / 128.0 - 1.0;
}
double SawDownAt(int i)
{
    return 1.0 - i / 128.0;
}
} // namespace

void CTLLFOWaves::Init()
{
    double (*const shapes[kWaveCount])(int) = {SineAt, TriangleAt, SquareAt, SawUpAt, SawDownAt};
    // Segment i spans phases i*65536 up to (i+1)*65536 and interpolates the shape from grid index
    // i to i + 1, so index 256 closes the cycle.
    for (int w = 0; w < kWaveCount; ++w)
        BuildTable(shapes[w], Waves[w], kSegments, 0.0, kPhaseStep);
}
