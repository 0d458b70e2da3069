// Fuzz target: a .fxb or .fxp file chosen with the load commands (the header decides which one
// takes it), read into the preset pool's entry and as the factory bank, each accepted chunk
// applied to the plug-in and played for one block.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "plugin/PresetPool.h"
#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"

namespace {

void Play(fuzz::Plugin& plugin)
{
    plugin.Midi(0x90, 64, 100);
    plugin.Render(1);
    plugin.Quiet();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Plugin& plugin = fuzz::Plugin::Instance();
    static const std::string input = [] {
        const std::string path = fuzz::DataFolder() + "input.fxb";
        fuzz::ChooseInDialogs(path);
        // The factory bank is the same input: a link to it saves writing every input twice. It
        // is made after the plug-in's own start, which reads the factory bank before any input.
        std::error_code error;
        std::filesystem::create_symlink("input.fxb", fuzz::DataFolder() + "FactoryBank.fxb", error);
        if (error)
            fuzz::Fail("cannot link the factory bank to the input");
        return path;
    }();
    fuzz::WriteFile(input, data, size);
    CVSTSynth& synth = plugin.Synth();
    if (synth.loadBankFile())
        Play(plugin);
    if (synth.loadPresetFile())
        Play(plugin);
    CPreset preset;
    if (preset.readPresetFile(input)) {
        for (int k = 0; k < kCategoryTypes; ++k)
            preset.GetMask(k);
        plugin.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(kPresetChunkSize),
                        const_cast<uint8_t*>(preset.GetChunk()), 1.0f);
        Play(plugin);
    }
    // The factory bank is read without a header check. A file too short to hold a bank of any
    // version is refused after the read, and the refusal applies the default program, which costs
    // more than the read: only files that can hold a bank go this way.
    if (size >= CVSTProgram::kBankFileHeaderSize + CVSTProgram::kOldBankChunkSize &&
        synth.loadFactoryBank())
        Play(plugin);
    return 0;
}
