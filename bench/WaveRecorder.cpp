// Cost of offering rendered blocks to the wave recorder on the audio thread, and of the idle
// tick's flush that writes them to the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/sys/WaveIO.h"

namespace {

std::string TempRecordPath()
{
    return (std::filesystem::temp_directory_path() / "tessaran-bench-record.wav").string();
}

// Audio thread while recording: frames converted into the ring per second. The flush runs
// outside the timed part, as the idle tick does it on the other thread.
void BM_WriteBlockRecording(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    auto rec = std::make_unique<CWaveIO>();
    const std::string path = TempRecordPath();
    if (!rec->OpenRecordFile(path.c_str(), 44100) || !rec->StartRecording()) {
        state.SkipWithError("record file not made");
        return;
    }
    std::vector<float> block(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
    for (auto _ : state) {
        rec->WriteBlock(block.data(), frames);
        state.PauseTiming();
        rec->Flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    rec->StopRecording();
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteBlockRecording)->Arg(128)->Arg(1024)->Arg(16384);

// Audio thread while not recording: the cost every block pays when the recorder is idle.
void BM_WriteBlockIdle(benchmark::State& state)
{
    auto rec = std::make_unique<CWaveIO>();
    std::vector<float> block(128 * 2, 0.5f);
    for (auto _ : state)
        rec->WriteBlock(block.data(), 128);
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_WriteBlockIdle);

// The idle tick: one 50 ms tick of 44.1 kHz stereo (2,205 frames) written to the file.
void BM_FlushTick(benchmark::State& state)
{
    auto rec = std::make_unique<CWaveIO>();
    const std::string path = TempRecordPath();
    if (!rec->OpenRecordFile(path.c_str(), 44100) || !rec->StartRecording()) {
        state.SkipWithError("record file not made");
        return;
    }
    std::vector<float> block(2205 * 2, 0.25f);
    for (auto _ : state) {
        state.PauseTiming();
        rec->WriteBlock(block.data(), 2205);
        state.ResumeTiming();
        rec->Flush();
    }
    state.SetItemsProcessed(state.iterations() * 2205);
    rec->StopRecording();
    std::remove(path.c_str());
}
BENCHMARK(BM_FlushTick);

} // namespace
