// How long the threads that render wait in two host patterns, each against a reference in the
// same binary:
// - a host that renders one instance on three threads in turn, block by block (as Ardour does once
//   a session has two tracks), automating and reading back on whichever thread renders, while its
//   user-interface thread changes programs, restores chunks and ticks an open editor: the longest
//   parameter call and the longest render call of a rendering thread, against one fixed
//   rendering thread with a quiet user-interface thread;
// - a host paced by an audio interface that fills each 2048-frame period with calls of 256 or 64
//   frames to each of its instances (one, three or eight rendered one after another on one
//   thread), with a MIDI program change and a chord every fourth period and the editors open:
//   the worst period's render time as a share of the period and the periods over budget,
//   against the same stream without program changes. The instances have the build's data (the
//   factory bank and its spectra) and change in turn to the first program and to Finger Bass,
//   which takes 10 ms or more to apply. The first argument says what the host answers when
//   asked how it renders (0 nothing, 2 real time).
// Each runs once in real time (four to ten seconds); the counters are in microseconds and percent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/sys/GlobalData.h"
#include "engine/ParamNames.h"
#include "platform/vst/VstEntry.h"
#include "plugin/VSTSynth.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<VstInt32> g_level{kVstProcessLevelUnknown};

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetVendorString:
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::snprintf(static_cast<char*>(ptr), 64, "%s", "Benchmark host");
        return 1;
    case audioMasterGetCurrentProcessLevel: return g_level.load();
    default: return 0;
    }
}

// A data and settings folder of the benchmark's own, so a run leaves the user's alone; with
// `builtData`, one that holds the data the build made (the factory bank and its spectra), so that
// programs take as long to apply as they do for a user.
void OwnFolders(bool builtData)
{
    namespace fs = std::filesystem;
    static bool installed = false;
    static fs::path current;
    const fs::path home = fs::temp_directory_path() / "tessaran-bench-threaded-hosts" /
                          (builtData ? "built-data" : "no-data");
    if (home == current)
        return; // the settings are read once for all the instances of a benchmark
    current = home;
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    GlobalData().ReloadFromEnvironment();
    if (!builtData || installed)
        return;
    installed = true;
    const fs::path built = TESSARAN_DATA_BUILD_DIR;
    std::error_code ec;
    if (!fs::is_regular_file(built / "FactoryBank.fxb", ec))
        std::fprintf(stderr, "no data in %s: the programs apply as built\n", built.c_str());
    for (const fs::directory_entry& entry : fs::directory_iterator(built, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "CMakeFiles" || name == "Makefile" || name == "build.ninja" ||
            entry.path().extension() == ".cmake")
            continue; // CMake's own files in the build's data folder
        fs::copy(entry.path(), fs::path(GlobalData().GetDataFolder()) / name,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
}

struct Instance
{
    AEffect* effect = nullptr;
    explicit Instance(int block, bool builtData = false)
    {
        OwnFolders(builtData);
        effect = VstPluginEntry(&Host, createEffectInstance);
        Dispatch(effOpen);
        Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, 0, block);
        Dispatch(effMainsChanged, 0, 1);
    }
    ~Instance() { Dispatch(effClose); }
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void Midi(std::initializer_list<std::array<int, 3>> messages) const
    {
        VstMidiEvent records[8]{};
        unsigned char storage[sizeof(VstEvents) + 8 * sizeof(VstEvent*)] = {};
        auto* list = reinterpret_cast<VstEvents*>(storage);
        int n = 0;
        for (const auto& m : messages) {
            VstMidiEvent& r = records[n];
            r.type = kVstMidiType;
            r.byteSize = sizeof(VstMidiEvent);
            r.midiData[0] = static_cast<char>(m[0]);
            r.midiData[1] = static_cast<char>(m[1]);
            r.midiData[2] = static_cast<char>(m[2]);
            (&list->events[0])[n] = reinterpret_cast<VstEvent*>(&r);
            ++n;
        }
        list->numEvents = n;
        Dispatch(effProcessEvents, 0, 0, list);
    }
};

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The moving-thread host: blocks rendered on `threads` threads in turn, paced in real time.
void MovingThreads(benchmark::State& state, int threads, bool busyInterface)
{
    constexpr int kBlock = 256;
    constexpr long kBlocks = 700; // about four seconds
    double longestParameter = 0.0;
    double longestRender = 0.0;
    for (auto _ : state) {
        Instance plugin(kBlock);
        g_level.store(kVstProcessLevelRealtime);
        void* data = nullptr;
        const auto size = plugin.Dispatch(effGetChunk, 1, 0, &data);
        const std::vector<unsigned char> chunk(static_cast<unsigned char*>(data),
                                               static_cast<unsigned char*>(data) + size);
        std::atomic<long> turn{0};
        std::vector<double> parameterLongest(static_cast<size_t>(threads), 0.0);
        std::vector<double> renderLongest(static_cast<size_t>(threads), 0.0);
        const Clock::time_point start = Clock::now();
        std::vector<std::thread> renderers;
        for (int t = 0; t < threads; ++t) {
            renderers.emplace_back([&, t] {
                std::vector<float> left(kBlock), right(kBlock);
                float* outputs[2] = {left.data(), right.data()};
                AEffect* effect = plugin.effect;
                for (;;) {
                    long n = turn.load();
                    while (n < kBlocks && n % threads != t) {
                        std::this_thread::yield();
                        n = turn.load();
                    }
                    if (n >= kBlocks)
                        break;
                    std::this_thread::sleep_until(
                        start + std::chrono::microseconds(n * kBlock * 1000000L / 44100));
                    if (n % 8 == 0)
                        plugin.Midi({{0xC0, static_cast<int>((n / 8) % 16), 0}, {0x90, 60, 100}});
                    for (int i = 0; i < 4; ++i) {
                        const int k = kParamCutoff + i;
                        const Clock::time_point before = Clock::now();
                        effect->setParameter(effect, k, static_cast<float>(n % 100) / 100.0f);
                        (void)effect->getParameter(effect, k);
                        parameterLongest[static_cast<size_t>(t)] =
                            std::max(parameterLongest[static_cast<size_t>(t)],
                                     Microseconds(Clock::now() - before));
                    }
                    const Clock::time_point before = Clock::now();
                    effect->processReplacing(effect, nullptr, outputs, kBlock);
                    renderLongest[static_cast<size_t>(t)] = std::max(
                        renderLongest[static_cast<size_t>(t)], Microseconds(Clock::now() - before));
                    turn.store(n + 1);
                }
            });
        }
        if (busyInterface) {
            plugin.Dispatch(effEditOpen);
            for (int round = 0; turn.load() < kBlocks; ++round) {
                plugin.Dispatch(effSetProgram, 0, round % 16);
                plugin.Dispatch(effSetChunk, 1, size, const_cast<unsigned char*>(chunk.data()));
                plugin.Dispatch(effEditIdle);
                if (round % 20 == 10) {
                    plugin.Dispatch(effEditClose);
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    plugin.Dispatch(effEditOpen);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            plugin.Dispatch(effEditClose);
        }
        for (std::thread& r : renderers)
            r.join();
        longestParameter = std::max(
            longestParameter, *std::max_element(parameterLongest.begin(), parameterLongest.end()));
        longestRender =
            std::max(longestRender, *std::max_element(renderLongest.begin(), renderLongest.end()));
    }
    state.counters["longest_parameter_call_us"] = longestParameter;
    state.counters["longest_render_call_us"] = longestRender;
}

void BM_MovingRenderThreads(benchmark::State& state)
{
    MovingThreads(state, 3, true);
}
void BM_OneQuietRenderThread(benchmark::State& state)
{
    MovingThreads(state, 1, false);
}
BENCHMARK(BM_MovingRenderThreads)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneQuietRenderThread)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The burst host: periods of 2048 frames filled with calls of `call` frames to each of its
// instances in turn on one thread, every editor open and ticked every 50 ms; with `changes`, a
// program change and a chord every fourth period on every instance, to Finger Bass (slow to
// apply) and the first program in turn. A period that ends late is followed at once by the next,
// and the periods it missed are dropped, as an audio interface drops them.
void Bursts(benchmark::State& state, bool changes)
{
    constexpr int kPeriod = 2048;
    constexpr int kPeriods = 216; // about ten seconds
    constexpr int kSlowProgram = 64;
    const double periodUs = kPeriod * 1e6 / 44100.0;
    const int instances = static_cast<int>(state.range(1));
    const int call = static_cast<int>(state.range(2));
    double worst = 0.0;
    int over = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Instance>> plugins;
        for (int i = 0; i < instances; ++i)
            plugins.push_back(std::make_unique<Instance>(kPeriod, true));
        g_level.store(static_cast<VstInt32>(state.range(0)));
        for (const auto& plugin : plugins)
            plugin->Dispatch(effEditOpen);
        std::atomic<bool> done{false};
        std::thread audio([&] {
            std::vector<float> left(static_cast<size_t>(call)), right(static_cast<size_t>(call));
            float* outputs[2] = {left.data(), right.data()};
            const auto period = std::chrono::microseconds(static_cast<long>(periodUs));
            Clock::time_point next = Clock::now();
            for (int p = 0; p < kPeriods; ++p) {
                std::this_thread::sleep_until(next);
                const Clock::time_point begun = Clock::now();
                const int program = (p / 4) % 2 == 0 ? kSlowProgram : 0;
                for (const auto& plugin : plugins) {
                    for (int k = 0; k < kPeriod / call; ++k) {
                        if (changes && p % 4 == 1 && k == 0)
                            plugin->Midi({{0xC0, program, 0}, {0x90, 60, 100}, {0x90, 64, 100}});
                        if (changes && p % 4 == 3 && k == 0)
                            plugin->Midi({{0x80, 60, 0}, {0x80, 64, 0}});
                        plugin->effect->processReplacing(plugin->effect, nullptr, outputs, call);
                    }
                }
                const double share = Microseconds(Clock::now() - begun) / periodUs * 100.0;
                worst = std::max(worst, share);
                over += share > 100.0 ? 1 : 0;
                next = std::max(next + period, Clock::now());
            }
            done.store(true);
        });
        while (!done.load()) {
            for (const auto& plugin : plugins)
                plugin->Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        audio.join();
        for (const auto& plugin : plugins)
            plugin->Dispatch(effEditClose);
    }
    state.counters["worst_period_percent"] = worst;
    state.counters["periods_over_budget"] = over;
}

void BM_BurstsWithProgramChanges(benchmark::State& state)
{
    Bursts(state, true);
}
void BM_BurstsWithoutProgramChanges(benchmark::State& state)
{
    Bursts(state, false);
}
// Arguments: what the host says of how it renders, the instances on its one thread and the
// frames of each call.
BENCHMARK(BM_BurstsWithProgramChanges)
    ->Args({kVstProcessLevelUnknown, 1, 256})
    ->Args({kVstProcessLevelRealtime, 1, 256})
    ->Args({kVstProcessLevelUnknown, 8, 256})
    ->Args({kVstProcessLevelRealtime, 8, 256})
    ->Args({kVstProcessLevelUnknown, 3, 64})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstsWithoutProgramChanges)
    ->Args({kVstProcessLevelUnknown, 1, 256})
    ->Args({kVstProcessLevelUnknown, 8, 256})
    ->Args({kVstProcessLevelUnknown, 3, 64})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
