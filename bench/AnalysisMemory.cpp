// The memory a whole analysis takes, from the file to the part's data set and its written file:
// white noise of 1, 5 and 10 minutes (16-bit mono, 44.1 kHz) analysed as sound type 5 "Harmonic
// II" (both passes, the cleanings, the harmonic import and its rebuild) or type 4 (the own
// partial tracker and its import), the way the resynthesis view runs it, each case in a child
// process forked for it: a process's peak resident memory never falls, so every case needs one
// of its own. Noise is the hardest case for the budget: its frames are full at every hop.
//
// Reports the child's peak resident memory and its resident memory just before the analysis (the
// engine, the part and the program bank already made), against the references in this binary:
// the analysis's memory budget plus its fixed part (the most a sound may take, or be refused or
// stopped), and the bytes of the sound's samples as the analysis holds them (4 a sample). The
// outcome: 1 when the part took the analysed sound, 0 when the analysis was refused or stopped;
// and what the analysis itself counted against its budget at its most.
#include "WholeAnalysis.h"
#include "analysis/AnalysisBudget.h"
#include "analysis/SMSAnalyzer.h"
#include "common/sys/GlobalData.h"
#include "engine/Engine.h"
#include "engine/PIBase.h"
#include "platform/Dialogs.h"
#include "platform/MessageSink.h"
#include "plugin/VSTProgram.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kRate = 44100;

// White noise at half scale from a fixed generator, once per length.
std::string NoiseFile(int minutes)
{
    std::uint32_t state = 12345;
    return TempSoundFile("tessaran_bench_noise_" + std::to_string(minutes) + "min.wav",
                         std::int64_t{minutes} * 60 * kRate, kRate,
                         [&state](std::span<float> block, std::int64_t) {
                             for (float& x : block) {
                                 state = state * 1664525u + 1013904223u;
                                 x = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
                             }
                         });
}

// The messages the analysis shows go nowhere: a refusal or a stop shows in the outcome.
class QuietSink final : public platform::IMessageSink
{
public:
    int Show(std::string_view, std::string_view, platform::MessageIcon) override
    {
        return platform::kMessageAnswerOk;
    }
};

// The process's resident memory now and at its peak, in KiB.
void ResidentKiB(long& now, long& peak)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            now = std::atol(line.c_str() + 6);
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atol(line.c_str() + 6);
    }
}

struct ChildReport
{
    long beforeKiB = 0;
    long peakKiB = 0;
    std::uint64_t countedBytes = 0;
    int imported = 0;
};

// The child: a data folder of its own, the engine and the program bank as the plug-in has them,
// then the analysis in slices of ten hops, the second pass where the type has one, and the import
// into part 0. Writes its report to the pipe.
[[noreturn]] void AnalyseAndExit(const std::string& sound, int soundType, const std::string& home,
                                 int pipe)
{
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    GlobalData().ReloadFromEnvironment();
    GlobalData().SetSampleRate(kRate);
    QuietSink sink;
    platform::SetMessageSink(&sink);
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    auto bank = std::make_unique<CVSTProgram>();
    CPIBase pi;
    pi.SetEngine(engine.get());
    pi.SetProgramBank(bank.get());
    OneFile dialog(sound);
    platform::SetFileDialogProvider(&dialog);
    CSMSAnalyzer analyzer;
    analyzer.SetSoundType(soundType);

    ChildReport report;
    long peak = 0;
    ResidentKiB(report.beforeKiB, peak);
    char before[128] = {};
    bank->GetSourceName(0, before);
    const bool ok = AnalyseWhole(analyzer);
    analyzer.ImportResult(pi, 0);
    long now = 0;
    ResidentKiB(now, report.peakKiB);
    report.countedBytes = analyzer.GetPeakBytes();
    char after[128] = {};
    bank->GetSourceName(0, after);
    report.imported = ok && analyzer.IsFinished() && std::string(after) != before ? 1 : 0;
    const bool written = ::write(pipe, &report, sizeof report) == sizeof report;
    _exit(written ? 0 : 1);
}

bool RunChild(const std::string& sound, int soundType, ChildReport& report)
{
    char pattern[] = "/tmp/tessaran-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return false;
    const std::string home = pattern;
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        AnalyseAndExit(sound, soundType, home, fds[1]);
    }
    ::close(fds[1]);
    bool ok = false;
    if (pid > 0) {
        ok = ::read(fds[0], &report, sizeof report) == sizeof report;
        int status = 0;
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             ok;
    }
    ::close(fds[0]);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return ok;
}

// Arguments: sound type, minutes of noise.
void BM_AnalysisMemory(benchmark::State& state)
{
    const int soundType = static_cast<int>(state.range(0));
    const int minutes = static_cast<int>(state.range(1));
    const std::string sound = NoiseFile(minutes);
    ChildReport report;
    for (auto _ : state) {
        if (!RunChild(sound, soundType, report)) {
            state.SkipWithError("the child did not report");
            return;
        }
    }
    constexpr double kMiB = 1024.0;
    const double budgetKiB =
        static_cast<double>(CAnalysisBudget::kBytes + CAnalysisBudget::kFixedBytes) / 1024.0;
    const double sampleKiB = static_cast<double>(minutes) * 60.0 * kRate * 4.0 / 1024.0;
    const auto peak = static_cast<double>(report.peakKiB);
    const auto before = static_cast<double>(report.beforeKiB);
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["before_MiB"] = before / kMiB;
    // At most 1 for an analysis within the budget and the fixed part.
    state.counters["peak_per_budget"] = peak / budgetKiB;
    // What the analysis added, against the sound's samples as held.
    state.counters["added_per_sample_byte"] = (peak - before) / sampleKiB;
    // What the analysis counted against its budget at its most (the fixed part included).
    state.counters["counted_MiB"] = static_cast<double>(report.countedBytes) / (kMiB * 1024.0);
    state.counters["imported"] = report.imported;
}
BENCHMARK(BM_AnalysisMemory)
    ->ArgsProduct({{5, 4}, {1, 5, 10}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
