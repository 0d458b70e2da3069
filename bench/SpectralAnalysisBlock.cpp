// Cost of one analysis block (copy, window, rotation, real FFT) over the window sizes the
// analyser uses, reported as blocks per second and as the fraction of real time at a 256-sample
// hop; and the cost of a window computed directly against one resampled from the table.
#include "analysis/SpectralAnalysis.h"
#include "analysis/WindowGenerator.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace ODSP;

namespace {
void AnalysisBlock(benchmark::State& state)
{
    const int window = static_cast<int>(state.range(0));
    const int zeroPadding = static_cast<int>(state.range(1));
    SpectralAnalysisConfig config;
    config.SetZeroPadding(zeroPadding);
    config.SetWindowSize(window);
    SpectralAnalysis analysis;
    analysis.Configure(config);
    Audio block;
    block.SetSize(window - 1);
    for (TSize i = 0; i < block.GetSize(); ++i)
        block.GetBuffer()[i] = static_cast<float>(std::sin(0.05 * i) + 0.3 * std::sin(0.31 * i));
    Spectrum out = analysis.GetPrototype();
    for (auto _ : state) {
        analysis.Do(block, out);
        benchmark::DoNotOptimize(out.GetMagBuffer()[1]);
    }
    state.SetItemsProcessed(state.iterations());
    // Seconds of sound per block at a 256-sample hop, 44.1 kHz.
    state.counters["realtime_x"] = benchmark::Counter(
        256.0 / 44100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AnalysisBlock)
    ->Args({257, 2})
    ->Args({513, 0})
    ->Args({1025, 1})
    ->Args({2049, 2})
    ->Args({4097, 2});

void WindowGeneration(benchmark::State& state)
{
    const auto size = static_cast<TSize>(state.range(0));
    const bool table = state.range(1) != 0;
    WindowGeneratorConfig config;
    config.SetType(EWindowType(EWindowType::eKaiserBessel25));
    config.SetSize(table ? 4097 : size);
    config.SetUseTable(table);
    WindowGenerator generator;
    generator.Configure(config);
    generator.GetSizeControl().DoControl(static_cast<TData>(size));
    DataArray buffer;
    buffer.Resize(size);
    buffer.SetSize(size);
    for (auto _ : state) {
        generator.Generate(buffer);
        benchmark::DoNotOptimize(buffer[size / 2]);
    }
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(WindowGeneration)->Args({128, 0})->Args({128, 1})->Args({2049, 0})->Args({2049, 1});
} // namespace
