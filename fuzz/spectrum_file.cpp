// Fuzz target: an analysed-spectrum (.ord) file loaded into part 0 the way the analysis browser
// loads one, then played: one note for one block.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/PIBase.h"
#include "engine/Resynator.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/VSTSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Plugin& plugin = fuzz::Plugin::Instance();
    // Created once; each run then overwrites Data/Fuzz/input.ord under the data folder, and
    // loadAnalysisFile below is given that file's name in backslash form.
    static const std::string path = [] {
        std::filesystem::create_directories(fuzz::DataFolder() + "Data/Fuzz");
        return fuzz::DataFolder() + "Data/Fuzz/input.ord";
    }();
    fuzz::WriteFile(path, data, size);
    CVSTSynth& synth = plugin.Synth();
    // A refused file ends the run; only accepted spectra are checked and played.
    if (!synth.loadAnalysisFile("Fuzz\\input.ord"))
        return 0;
    // Part 0's resynator holds what the loader accepted.
    CResynator& set = *synth.GetParameterInterface().GetResynator(0);
    if (set.GetFrameCount() < 1 || set.GetPartialCount() < 1 ||
        set.GetPartialCount() > CResynator::kMaxPartials)
        fuzz::Fail("an accepted spectrum has counts outside its limits");
    // Every row a voice may reach exists and holds finite values.
    for (std::int32_t f = 0; f < set.GetFrameCount(); ++f) {
        const float* level = set.GetLevelRow(f);
        const float* pitch = set.GetPitchRow(f);
        const float* residual = set.GetResidualRow(f);
        if (level == nullptr || pitch == nullptr || residual == nullptr)
            fuzz::Fail("an accepted spectrum lacks a row");
        // The level and pitch rows each hold GetPartialCount() entries.
        for (int k = 0; k < set.GetPartialCount(); ++k)
            if (!std::isfinite(level[k]) || !std::isfinite(pitch[k]))
                fuzz::Fail("an accepted spectrum holds a value that is not finite");
        // The residual row holds half the FFT size in entries, for example 512 for an FFT size of
        // 1024.
        for (int b = 0; b < set.GetFFTSize() / 2; ++b)
            if (!std::isfinite(residual[b]))
                fuzz::Fail("an accepted spectrum's residual is not finite");
    }
    // Note-on (status 0x90) for key 60 at velocity 100, rendered for one block, then Quiet is
    // called before the function returns.
    plugin.Midi(0x90, 60, 100);
    plugin.Render(1);
    plugin.Quiet();
    return 0;
}
