// What the editor's benchmarks report: how many runs of the measured step fit into the editor's
// 50 ms idle tick (per_tick), and the plain loop the drawing is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr double kTickSeconds = 0.050;

// Reports per_tick: the iterations per second times the length of the idle tick.
inline void ReportTick(benchmark::State& state)
{
    state.counters["per_tick"] =
        benchmark::Counter(double(state.iterations()) * kTickSeconds, benchmark::Counter::kIsRate);
}

// The plain loop: the bytes of a width x height 24-bit surface copied once per iteration.
inline void CopySurfaceBytes(benchmark::State& state, int32_t width, int32_t height)
{
    const size_t bytes = size_t(width) * height * 3;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    ReportTick(state);
}
