// Makes our own starter presets from code: a few categorised program files below the data
// folder's "Presets" folder, so a fresh install has a browsable preset pool. Each preset is one
// of the starter sounds (the same builder as the factory bank) with its five category masks set,
// written with the program bank's program-file writer. Also makes the empty "Presets/User"
// folder that "Save sound" writes into.
//
// Usage: tool_make_starter_presets OUTPUT_FOLDER   (writes OUTPUT_FOLDER/Presets/...)
//
// The list below and the output list of the data build step name the same files.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "StarterSounds.h"
#include "platform/Paths.h"
#include "plugin/VSTProgram.h"

namespace {

constexpr uint32_t Bit(int i)
{
    return 1u << i;
}

struct StarterPreset
{
    const char* folder; // below "Presets"
    int family;         // starter::kFamilies
    int variation;      // starter::kVariations
    // Masks of "Category", "Source", "Timbre", "Expression", "Style" (bit i = entry i).
    uint32_t masks[5];
};

// Category: 0 Ambient, 1 Bass, 2 Brass, 4 Flute, 5 Keys, 6 Mallet, 8 Percussion,
// 10 Soundeffect, 11 String, 12 Synth, 13 Vocal, 17 Favourites. Source: 0 Acoustic, 2 Analog,
// 3 Digital, 4 Synthetic, 5 Sampled, 7 Additive, 8 Spectral, 11 Solo, 12 Ensemble,
// 14 Processed. Timbre: 0 Bright, 1 Dark, 2 Warm, 4 Fat, 6 Hard, 7 Soft, 9 Clean, 10 Harmonic,
// 12 Noise, 13 Metallic, 14 Wooden. Expression: 0 Natural, 2 Slow attack, 3 Plucked,
// 4 Sustained, 5 Long release, 6 Struck, 8 Pad, 9 Solo, 10 Ensemble, 11 Sweep. Style:
// 0 Avantgarde, 1 Classical, 2 Film Music, 3 Electronica, 5 House, 7 Industrial, 11 Pop, 12 Jazz,
// 13 World Music.
constexpr StarterPreset kPresets[] = {
    {"Bass", 7, 0, {Bit(1), Bit(4) | Bit(8), Bit(1) | Bit(4), Bit(4), Bit(3) | Bit(5)}},
    {"Bass", 8, 0, {Bit(1), Bit(0) | Bit(5), Bit(2) | Bit(14), Bit(3) | Bit(0), Bit(12) | Bit(11)}},
    {"Keys", 12, 0, {Bit(5), Bit(0) | Bit(5), Bit(0) | Bit(10), Bit(6) | Bit(0), Bit(1) | Bit(12)}},
    {"Leads", 1, 0, {Bit(12), Bit(3) | Bit(8), Bit(0), Bit(9), Bit(3)}},
    {"Brass", 11, 3, {Bit(2), Bit(0) | Bit(11), Bit(0), Bit(9) | Bit(4), Bit(12) | Bit(2)}},
    {"Pads", 3, 0, {Bit(0) | Bit(12), Bit(8), Bit(2) | Bit(7), Bit(2) | Bit(8), Bit(2)}},
    {"Pads",
     15,
     4,
     {Bit(0) | Bit(17), Bit(8) | Bit(14), Bit(1) | Bit(7), Bit(2) | Bit(5) | Bit(8),
      Bit(2) | Bit(0)}},
    {"Vocal",
     13,
     4,
     {Bit(13) | Bit(0) | Bit(17), Bit(0) | Bit(12), Bit(2) | Bit(7), Bit(4) | Bit(10) | Bit(8),
      Bit(1) | Bit(2)}},
    {"Bells", 5, 0, {Bit(6) | Bit(8), Bit(7), Bit(13) | Bit(0), Bit(6), Bit(2)}},
    {"Mallets",
     6,
     0,
     {Bit(6) | Bit(8), Bit(0) | Bit(5), Bit(14) | Bit(7), Bit(6), Bit(13) | Bit(12)}},
    {"Strings", 4, 1, {Bit(11), Bit(0) | Bit(12), Bit(2), Bit(4) | Bit(10), Bit(1) | Bit(2)}},
    {"Strings", 2, 0, {Bit(11), Bit(0) | Bit(11), Bit(2) | Bit(7), Bit(3), Bit(1) | Bit(13)}},
    {"Woodwinds",
     10,
     0,
     {Bit(4), Bit(0) | Bit(11), Bit(7) | Bit(9), Bit(9) | Bit(4), Bit(1) | Bit(2)}},
    {"Effects", 9, 0, {Bit(10) | Bit(0), Bit(8), Bit(12), Bit(11) | Bit(7), Bit(0)}},
    {"Effects", 14, 5, {Bit(10) | Bit(8), Bit(14), Bit(12) | Bit(6), Bit(6), Bit(7)}},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tool_make_starter_presets OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string presets = std::string(argv[1]) + "/Presets";
    if (!platform::EnsureFolder(presets + "/User")) {
        std::fprintf(stderr, "tool_make_starter_presets: cannot make %s/User\n", presets.c_str());
        return 1;
    }
    // Every preset starts from the program the plug-in builds by default.
    auto bank = std::make_unique<CVSTProgram>();
    bank->SetCurrentProgram(0);
    float defaults[CVSTProgram::kParams];
    {
        const float* v = bank->GetProgramParams(0);
        for (int i = 0; i < CVSTProgram::kParams; ++i)
            defaults[i] = v[i];
    }
    for (const StarterPreset& p : kPresets) {
        if (!starter::SetSound(*bank, defaults, p.family, p.variation, argv[1])) {
            std::fprintf(stderr, "tool_make_starter_presets: cannot read %s/Data/%s\n", argv[1],
                         starter::kFamilies[p.family].source);
            return 1;
        }
        for (int k = 0; k < 5; ++k)
            bank->SetAttribute(k, p.masks[k]);
        const std::string folder = presets + "/" + p.folder;
        const std::string path = folder + "/" + starter::SoundName(p.family, p.variation) + ".fxp";
        std::string failure = "Could not make the folder " + folder;
        if (!platform::EnsureFolder(folder) || !bank->SaveProgram(path.c_str(), &failure)) {
            std::fprintf(stderr, "tool_make_starter_presets: %s\n", failure.c_str());
            return 1;
        }
    }
    return 0;
}
