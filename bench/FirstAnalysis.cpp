// What a user's first analysis costs: one whole analysis of a 44.1 kHz sawtooth tone (sound type
// 5 "Harmonic II" with both passes, or type 4, the own partial tracker, each at the default
// window), run in a child process forked for it, so that nothing is planned, allocated or touched
// before it. Reports seconds of audio per CPU second of the child (user and system time, page
// faults included) and the child's peak resident memory; the peaks of a 2-second and a 20-second
// tone give the memory per second of audio and the fixed part.
#include "WholeAnalysis.h"
#include "analysis/SMSAnalyzer.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kRate = 44100;

// A 220 Hz sawtooth of the given length as a 16-bit WAV file (the own partial tracker reads
// nothing else), written once per length.
std::string SawFile(int seconds)
{
    return TempSoundFile(
        "tessaran_bench_saw220_" + std::to_string(seconds) + "s.wav", std::int64_t{seconds} * kRate,
        kRate, [](std::span<float> block, std::int64_t first) {
            for (std::size_t i = 0; i < block.size(); ++i) {
                const auto t = static_cast<double>(first + static_cast<std::int64_t>(i));
                const double phase = std::fmod(220.0 * t / kRate, 1.0);
                block[i] = static_cast<float>(0.5 * (2.0 * phase - 1.0));
            }
        });
}

// The child: the whole analysis in slices of ten hops, as the editor runs it; exit code 0 when
// it finished.
[[noreturn]] void AnalyseAndExit(const std::string& path, int soundType)
{
    OneFile dialog(path);
    platform::SetFileDialogProvider(&dialog);
    CSMSAnalyzer analyzer;
    analyzer.SetSoundType(soundType);
    const bool ok = AnalyseWhole(analyzer) && analyzer.IsFinished();
    _exit(ok ? 0 : 1);
}

struct ChildCost
{
    double cpuSeconds = 0;
    double peakMB = 0;
    bool ok = false;
};

ChildCost RunChild(const std::string& path, int soundType)
{
    ChildCost cost;
    const pid_t pid = fork();
    if (pid == 0)
        AnalyseAndExit(path, soundType);
    if (pid < 0)
        return cost;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return cost;
    cost.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    cost.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// Arguments: sound type, seconds of the tone.
void BM_FirstAnalysis(benchmark::State& state)
{
    const int soundType = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    const std::string path = SawFile(seconds);
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        const ChildCost cost = RunChild(path, soundType);
        if (!cost.ok) {
            state.SkipWithError("the analysis did not finish");
            return;
        }
        cpu += cost.cpuSeconds;
        peak = std::max(peak, cost.peakMB);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["audio_s_per_cpu_s"] = static_cast<double>(seconds) * n / cpu;
    state.counters["peak_MB"] = peak;
    // With the 2-second peak of the same type (shown in its own row): (peak20 - peak2) / 18 MB
    // per audio second, and peak2 - 2 x that is the fixed part.
    state.counters["peak_MB_per_audio_s"] = peak / seconds;
}
BENCHMARK(BM_FirstAnalysis)
    ->Args({5, 2})
    ->Args({5, 20})
    ->Args({4, 2})
    ->Args({4, 20})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
