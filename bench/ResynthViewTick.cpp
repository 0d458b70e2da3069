// Cost of the resynthesis view's ordinary idle tick while it analyses a 10-second sound with the
// default settings (sound type "Harmonic II", 4096-sample window): one analysis slice of ten
// hops, the live display of the last frames and the paint of the view into the window
// (headless back end). The reference in the same binary is the analyser's slice alone. Both
// report per_tick, how many fit into the editor's 50 ms tick; the view's tick also reports the
// slowest tick that ends a pass or follows its end (the last slice with the track cleaning, the
// start of the second pass) and the slowest that imports.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EditorTick.h"
#include "analysis/SMSAnalyzer.h"
#include "editor/EditorObjectClasses.h"
#include "editor/UIResynth.h"
#include "gui/BaseWnd.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "gui/UnifiedDC.h"
#include "platform/Dialogs.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 10.0;

// A 10-second harmonic tone in a temporary file, removed at exit.
const std::string& ToneFile()
{
    static const std::string path = [] {
        char folder[] = "/tmp/tessaran-bench-XXXXXX";
        const char* made = mkdtemp(folder);
        std::string file = std::string(made != nullptr ? made : "/tmp") + "/tone.wav";
        std::vector<float> samples(static_cast<size_t>(kSeconds * kRate));
        for (size_t i = 0; i < samples.size(); ++i) {
            double v = 0.0;
            for (int k = 1; k <= 8; ++k)
                v += 0.35 / k * std::sin(2.0 * std::numbers::pi * 220.0 * k * double(i) / kRate);
            samples[i] = float(v);
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        if (SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info)) {
            sf_writef_float(out, samples.data(), sf_count_t(samples.size()));
            sf_close(out);
        }
        std::atexit([] {
            const std::string& f = ToneFile();
            std::remove(f.c_str());
            rmdir(f.substr(0, f.rfind('/')).c_str());
        });
        return file;
    }();
    return path;
}

// Answers every file dialog with the tone.
class ToneDialogs final : public platform::IFileDialogProvider
{
public:
    ToneDialogs() { mPrevious = platform::SetFileDialogProvider(this); }
    ~ToneDialogs() override { platform::SetFileDialogProvider(mPrevious); }
    bool Show(const platform::FileDialogRequest&, std::string& chosenPath) override
    {
        chosenPath = ToneFile();
        return true;
    }

private:
    platform::IFileDialogProvider* mPrevious = nullptr;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ViewIdleTickWhileAnalysing(benchmark::State& state)
{
    ToneDialogs dialogs;
    RegisterEditorObjectClasses();
    CBaseWnd window;
    window.Open(0, 0, 960, 650, 0, nullptr);
    CUnifiedDC dc;
    dc.CreateWindowSurfaces(&window, 24);
    GUIHead head{&dc, nullptr};
    std::unique_ptr<GUIObject> object = CreateGUIObject("RSYN");
    object->x = 6;
    object->y = 48;
    object->width = 690;
    object->height = 302;
    object->Setup();
    auto* view = static_cast<CUIResynth*>(head.AddObject(std::move(object)));
    auto start = [&] {
        view->GetContextMenu(GUIPoint{300, 200});
        view->OnMenuCommand(0, 5);
    };
    start();
    double passEnd = 0.0;
    double import = 0.0;
    for (auto _ : state) {
        for (;;) {
            const bool wasRunning = view->IsAnalysisRunning();
            const bool wasSecond = view->IsSecondPass();
            const bool wasEnded = view->IsPassEnded();
            const auto t0 = std::chrono::steady_clock::now();
            view->OnIdle(1);
            const double dt = Seconds(std::chrono::steady_clock::now() - t0);
            if (wasRunning && view->IsAnalysisRunning() && wasSecond == view->IsSecondPass() &&
                wasEnded == view->IsPassEnded()) {
                state.SetIterationTime(dt);
                break;
            }
            if (!view->IsAnalysisRunning()) {
                import = std::max(import, dt);
                start();
            } else {
                passEnd = std::max(passEnd, dt);
            }
        }
    }
    ReportTick(state);
    state.counters["pass_end_ms"] = passEnd * 1000.0;
    state.counters["import_ms"] = import * 1000.0;
}
// Enough ticks for a whole analysis of two passes, so the ticks that end them are seen.
BENCHMARK(BM_ViewIdleTickWhileAnalysing)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

void BM_AnalyserSliceAlone(benchmark::State& state)
{
    ToneDialogs dialogs;
    CSMSAnalyzer analyzer;
    analyzer.Start(CUIResynth::kFramesPerSlice);
    for (auto _ : state) {
        for (;;) {
            const auto t0 = std::chrono::steady_clock::now();
            const bool more = analyzer.ProcessSlice();
            const double dt = Seconds(std::chrono::steady_clock::now() - t0);
            if (more) {
                state.SetIterationTime(dt);
                break;
            }
            analyzer.Start(CUIResynth::kFramesPerSlice);
        }
    }
    ReportTick(state);
}
BENCHMARK(BM_AnalyserSliceAlone)->UseManualTime()->Iterations(150)->Unit(benchmark::kMillisecond);

} // namespace
