// Makes our own factory bank, "FactoryBank.fxb", from code: 128 programs built on the program
// bank's own defaults and written with its bank writer, so the bytes depend only on this file.
//
// Usage: tool_make_factory_bank OUTPUT_FOLDER   (writes OUTPUT_FOLDER/FactoryBank.fxb)
// The recorded instruments' spectra must be in OUTPUT_FOLDER/Data/Recorded already: their
// programs take the tuning the analysis stored in them.
//
// The bank is a tour of the instrument: sixteen families of sounds, each on one of the starter
// spectra or a recorded instrument's spectrum with its own envelope and filter, and eight variations of every family that each
// bring in one part of the engine (unison, modulation effect, delay, reverb, distortion, slow
// envelopes, LFO movement). Program 1 stays "Init sound".
#include "plugin/VSTProgram.h"
#include "StarterSounds.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tool_make_factory_bank OUTPUT_FOLDER\n");
        return 2;
    }
    // The bank as the plug-in builds it: every program the built-in default record.
    auto bank = std::make_unique<CVSTProgram>();
    float defaults[CVSTProgram::kParams];
    {
        const float* v = bank->GetProgramParams(0);
        for (int i = 0; i < CVSTProgram::kParams; ++i)
            defaults[i] = v[i];
    }
    for (int f = 0; f < starter::kFamilyCount; ++f) {
        for (int k = 0; k < starter::kVariationCount; ++k) {
            const int program = f * starter::kVariationCount + k;
            bank->SetCurrentProgram(program);
            if (program == 0) {
                // Program 1 stays the init sound.
                float* v = bank->GetParams(0);
                for (int i = 0; i < CVSTProgram::kParams; ++i)
                    v[i] = defaults[i];
                continue;
            }
            if (!starter::SetSound(*bank, defaults, f, k, argv[1])) {
                std::fprintf(stderr, "tool_make_factory_bank: cannot read %s/Data/%s\n", argv[1],
                             starter::kFamilies[f].source);
                return 1;
            }
        }
    }
    bank->SetCurrentProgram(0);
    const std::string path = std::string(argv[1]) + "/FactoryBank.fxb";
    std::string failure;
    if (!bank->SaveBank(path.c_str(), &failure)) {
        std::fprintf(stderr, "tool_make_factory_bank: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
