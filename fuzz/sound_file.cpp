// Fuzz target: a sound file chosen for the sample analyser, read whole through the audio-file
// layer, then its first hop analysed (256-sample window, "Complex" sound type); every peak the
// analysis finds has a finite frequency and magnitude.
#include <cmath>
#include <cstdint>
#include <string>

#include "analysis/SMSAnalyzer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = [] {
        const std::string path = fuzz::DataFolder() + "input.wav";
        fuzz::ChooseInDialogs(path);
        return path;
    }();
    fuzz::WriteFile(input, data, size);
    // One analyser for the process, as the editor keeps one: its analysis network is built once.
    static CSMSAnalyzer* shared = [] {
        auto* a = new CSMSAnalyzer;
        a->SetSoundType(CSMSAnalyzer::kComplex);
        a->SetWindowSize(1);
        return a;
    }();
    CSMSAnalyzer& analyzer = *shared;
    if (!analyzer.Start(1))
        return 0;
    analyzer.ProcessSlice();
    for (int f = 0; f < analyzer.GetFrameCount(); ++f) {
        const float* freqs = analyzer.GetFramePeakFreqs(f);
        const float* mags = analyzer.GetFramePeakMags(f);
        const int peaks = analyzer.GetFramePeakCount(f);
        for (int k = 0; k < peaks && freqs != nullptr && mags != nullptr; ++k)
            if (!std::isfinite(freqs[k]) || !std::isfinite(mags[k]))
                fuzz::Fail("an analysed peak is not finite");
    }
    return 0;
}
