// Speed of the sample analyser at its default settings (sound type 5 "Harmonic II", window type
// 5: a 4097-sample window, FFT of 16384, hop 256) on a 44.1 kHz harmonic tone: seconds of audio
// analysed per second over the whole analysis (both passes and both cleanings), and the longest
// slice of ten hops the editor's idle tick would run, apart from the slice that ends a pass and
// cleans the tracks (reported on its own). Slices are timed in the thread's CPU time. The first
// analysis of a process (cold) is reported apart from the later ones. The bare analysis composite
// run over the same audio, without the analyser's slicing, copies and cleaning, is the reference
// in this binary.
#include "analysis/SMSAnalysis.h"
#include "analysis/SMSAnalyzer.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;
constexpr double kSeconds = 4.0;

// A 220 Hz tone with twelve harmonics, a slow vibrato and a decay: something to track.
std::vector<float> Tone()
{
    std::vector<float> out(static_cast<size_t>(kSeconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * 220.0 * (1.0 + 0.004 * std::sin(2 * kPi * 5.0 * t)) / kRate;
        double v = 0;
        for (int k = 1; k <= 12; ++k)
            v += 0.3 / k * std::sin(k * phase);
        out[i] = static_cast<float>(v * std::exp(-0.3 * t));
    }
    return out;
}

// The tone as a WAV file in the temporary folder, written once.
const std::string& ToneFile()
{
    static const std::string path = [] {
        const std::string p =
            (std::filesystem::temp_directory_path() / "tessaran_bench_tone220.wav").string();
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        const std::vector<float> tone = Tone();
        if (SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info)) {
            sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
            sf_close(f);
        }
        return p;
    }();
    return path;
}

// Answers every file dialog with the tone.
class ToneDialog final : public platform::IFileDialogProvider
{
public:
    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath = ToneFile();
        return true;
    }
};

// CPU time of this thread: slices are timed by it, so that other work on a busy machine does
// not count against them.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs one pass slice by slice; the longest ordinary slice and the last one (the end of the pass
// with the cleaning) are kept, and the pass's total.
void RunPass(CSMSAnalyzer& analyzer, double& longest, double& ending, double& total)
{
    for (;;) {
        const double start = ThreadSeconds();
        const bool more = analyzer.ProcessSlice();
        const double t = ThreadSeconds() - start;
        total += t;
        if (!more) {
            ending = std::max(ending, t);
            return;
        }
        longest = std::max(longest, t);
    }
}

void BM_SampleAnalyzerDefault(benchmark::State& state)
{
    ToneDialog dialog;
    platform::IFileDialogProvider* previous = platform::SetFileDialogProvider(&dialog);
    CSMSAnalyzer analyzer; // sound type 5, window type 5

    // The first analysis a process runs also touches the frames' memory for the first time (each
    // stored frame keeps its 8193-bin sinusoidal spectrum); later ones reuse it. Both are shown.
    // Google Benchmark calls this function more than once: the cold figures are kept from its
    // first call.
    static double coldLongest = 0;
    static double coldTotal = 0;
    static bool coldDone = false;
    if (!coldDone && analyzer.Start(10)) {
        double ending = 0;
        RunPass(analyzer, coldLongest, ending, coldTotal);
        analyzer.StartSecondPass(10);
        RunPass(analyzer, coldLongest, ending, coldTotal);
        coldDone = true;
    }

    double longest = 0;
    double ending = 0;
    double first = 0;
    double second = 0;
    double start = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        if (!analyzer.Start(10)) {
            state.SkipWithError("the tone did not start");
            break;
        }
        start += ThreadSeconds() - t0;
        RunPass(analyzer, longest, ending, first);
        analyzer.StartSecondPass(10);
        RunPass(analyzer, longest, ending, second);
        benchmark::DoNotOptimize(analyzer.GetFrameCount());
    }
    const double n = static_cast<double>(state.iterations());
    platform::SetFileDialogProvider(previous);
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["longest_slice_ms"] = longest * 1000.0;
    state.counters["ending_slice_ms"] = ending * 1000.0;
    state.counters["start_ms"] = start / n * 1000.0;
    state.counters["pass1_ms"] = first / n * 1000.0;
    state.counters["pass2_ms"] = second / n * 1000.0;
    state.counters["cold_longest_slice_ms"] = coldLongest * 1000.0;
    state.counters["cold_analysis_ms"] = coldTotal * 1000.0;
}
BENCHMARK(BM_SampleAnalyzerDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the analysis composite alone over the same audio, one pass at the analyser's
// configuration (harmonic, 512 sines, default fundamental range), counted per pass.
void BM_BareAnalysisPass(benchmark::State& state)
{
    const std::vector<float> tone = Tone();
    ODSP::SMSAnalysisConfig config;
    config.SetSinWindowSize(4097);
    config.SetHopSize(256);
    config.SetSinWindowType(ODSP::EWindowType(ODSP::EWindowType::eBlackmanHarris92));
    config.SetSinZeroPadding(2);
    config.SetResWindowSize(513);
    config.SetResWindowType(ODSP::EWindowType(ODSP::EWindowType::eBlackmanHarris92));
    config.GetPeakDetect().SetMagThreshold(-100);
    config.GetPeakDetect().SetMaxFreq(20000);
    config.GetSinTracking().SetnMaxSines(512);
    config.GetSinTracking().SetIsHarmonic(true);
    config.GetSinTracking().SetThreshold(20);
    config.GetFundFreqDetect().SetReferenceFundFreq(260);
    config.GetFundFreqDetect().SetLowestFundFreq(40);
    config.GetFundFreqDetect().SetHighestFundFreq(1000);
    config.SetSamplingRate(kRate);
    ODSP::SMSAnalysis analysis;
    ScopedRoundingMode rounding(RoundingMode::TowardZero);
    for (auto _ : state) {
        ODSP::Segment segment;
        ODSP::Audio& audio = segment.GetAudio();
        audio.SetSampleRate(kRate);
        audio.SetSize(static_cast<ODSP::TSize>(tone.size()));
        std::copy(tone.begin(), tone.end(), audio.GetBuffer().GetPtr());
        analysis.Configure(config);
        analysis.Start();
        while (analysis.Do(segment)) { }
        analysis.Stop();
        benchmark::DoNotOptimize(segment.GetFrameCount());
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareAnalysisPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
