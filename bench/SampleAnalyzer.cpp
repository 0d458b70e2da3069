// Speed of the sample analyser at its default settings (sound type 5 "Harmonic II", window type
// 5: a 4097-sample window, FFT of 16384, hop 256) on a 44.1 kHz harmonic tone: seconds of audio
// analysed per second over the whole analysis (both passes and both cleanings), and the longest
// slice of ten hops the editor's idle tick would run, apart from the slice that ends a pass and
// cleans the tracks (reported on its own). Slices are timed in the thread's CPU time. The first
// analysis of a process (cold) is reported apart from the later ones. The references in this
// binary: the bare analysis composite over the same audio (without the analyser's slicing,
// copies and cleaning), and the plain transform pass, the windowed transforms of both branches
// at every hop of both passes and nothing else. The own partial tracker (sound type 4) is timed
// on the tone as a 16-bit file, against its own plain transform pass.
#include "analysis/SMSAnalysis.h"
#include "analysis/SMSAnalyzer.h"
#include "analysis/SpectralAnalysis.h"
#include "engine/FFT.h"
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

// The tone written as a WAV file of the format to the temporary folder under the name.
std::string WriteTone(const char* name, int format)
{
    const std::string p = (std::filesystem::temp_directory_path() / name).string();
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | format;
    const std::vector<float> tone = Tone();
    if (SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info)) {
        sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
        sf_close(f);
    }
    return p;
}

// The tone as a WAV file in the temporary folder, written once.
const std::string& ToneFile()
{
    static const std::string path = WriteTone("tessaran_bench_tone220.wav", SF_FORMAT_FLOAT);
    return path;
}

// The tone as a 16-bit WAV file (the own partial tracker reads nothing else), written once.
const std::string& ToneFile16()
{
    static const std::string path = WriteTone("tessaran_bench_tone220_16.wav", SF_FORMAT_PCM_16);
    return path;
}

// Answers every file dialog with the tone (the 16-bit file when asked for).
class ToneDialog final : public platform::IFileDialogProvider
{
public:
    explicit ToneDialog(bool pcm16 = false) : mPcm16(pcm16) { }
    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath = mPcm16 ? ToneFile16() : ToneFile();
        return true;
    }

private:
    bool mPcm16;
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

    // The first analysis a process runs also touches the frames' memory for the first time;
    // later ones reuse it. Both are shown.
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
BENCHMARK(BM_SampleAnalyzerDefault)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_BareAnalysisPass)->Unit(benchmark::kMillisecond);

// The plain transform pass: what the analysis transforms at its defaults and nothing more. Both
// branches (a 4097-sample window into a 16384-point transform, a 513-sample one into 512
// points, complex values out) at every hop of the tone, twice as the two passes do.
void BM_PlainTransformPass(benchmark::State& state)
{
    const std::vector<float> tone = Tone();
    ODSP::SpecTypeFlags complexOnly;
    complexOnly.bMagPhase = false;
    complexOnly.bComplex = true;
    struct Branch
    {
        int window;
        int padding;
        ODSP::SpectralAnalysis analysis;
        ODSP::Audio block;
        ODSP::Spectrum spectrum;
    };
    Branch branches[2];
    branches[0].window = 4097;
    branches[0].padding = 2;
    branches[1].window = 513;
    branches[1].padding = 0;
    for (Branch& b : branches) {
        ODSP::SpectralAnalysisConfig config;
        config.SetWindowSize(b.window);
        config.SetZeroPadding(b.padding);
        config.SetWindowType(ODSP::EWindowType(ODSP::EWindowType::eBlackmanHarris92));
        config.SetHopSize(256);
        config.SetSamplingRate(kRate);
        b.analysis.Configure(config);
        b.block.SetSampleRate(kRate);
        b.block.SetSize(b.window - 1);
        b.spectrum.SetType(complexOnly);
    }
    ODSP::Audio audio;
    audio.SetSampleRate(kRate);
    audio.SetSize(static_cast<ODSP::TSize>(tone.size()));
    std::copy(tone.begin(), tone.end(), audio.GetBuffer().GetPtr());
    const ODSP::TSize frames = static_cast<ODSP::TSize>(tone.size()) / 256 + 1;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass)
            for (ODSP::TSize k = 0; k < frames; ++k)
                for (Branch& b : branches) {
                    const ODSP::TSize half = (b.window - 1) / 2;
                    audio.GetAudioChunk(k * 256 - 128 - half, k * 256 - 128 + half, b.block, true);
                    b.analysis.Do(b.block, b.spectrum);
                    benchmark::DoNotOptimize(b.spectrum.GetComplexArray()[1]);
                }
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainTransformPass)->Unit(benchmark::kMillisecond);

// The own partial tracker (sound type 4) over the tone as a 16-bit file: reading, transforms,
// peak picking and tracking.
void BM_PartialTrackerDefault(benchmark::State& state)
{
    ToneDialog dialog(true);
    platform::IFileDialogProvider* previous = platform::SetFileDialogProvider(&dialog);
    CSMSAnalyzer analyzer;
    analyzer.SetSoundType(CSMSAnalyzer::kPartialTracks);
    for (auto _ : state) {
        if (!analyzer.Start(10)) {
            state.SkipWithError("the tone did not start");
            break;
        }
        while (analyzer.ProcessSlice()) { }
        benchmark::DoNotOptimize(analyzer.Tracks().TrackCount());
    }
    platform::SetFileDialogProvider(previous);
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartialTrackerDefault)->Unit(benchmark::kMillisecond);

// The own tracker's plain transform pass: its 4096-point transform of every hop, nothing else.
void BM_PartialTrackerPlainTransformPass(benchmark::State& state)
{
    const std::vector<float> tone = Tone();
    CFFT fft;
    std::vector<double> work(4096);
    const size_t blocks = tone.size() / 256;
    for (auto _ : state) {
        for (size_t k = 0; k < blocks; ++k) {
            for (size_t i = 0; i < work.size(); ++i) {
                const size_t at = k * 256 + i;
                work[i] = at < tone.size() ? tone[at] : 0.0;
            }
            fft.RealFFT(work.data(), static_cast<int>(work.size()));
            benchmark::DoNotOptimize(work[1]);
        }
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartialTrackerPlainTransformPass)->Unit(benchmark::kMillisecond);

} // namespace
