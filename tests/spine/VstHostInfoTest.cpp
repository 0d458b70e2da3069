// What a host sees of the built plug-in: the properties `vsthost --info` prints, and silence
// rendered through the real shared library with irregular host blocks.
#include <gtest/gtest.h>

#include <string>

#include "support/HostRun.h"

namespace {
// Has needs the expected text to be followed directly by a newline, so "Programs: 128" does not
// match a printed "Programs: 1280"; it does not check where the line begins.
bool Has(const std::string& text, const std::string& line)
{
    return text.find(line + "\n") != std::string::npos;
}
} // namespace

TEST(VstHostInfo, ThePluginDeclaresItselfAsTheSynthesizer)
{
    ScratchFolder scratch;
    const HostRunResult r =
        RunVstHost({"--info", TESSARAN_PLUGIN_PATH}, scratch.IsolatedEnvironment());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* lines[] = {
        "Effect name: TESSARAN",
        "Vendor: Ombrel",
        "Product: Ombrel TESSARAN",
        "Vendor version: 1",
        "Programs: 128",
        "Parameters: 200",
        "Inputs: 0",
        "Outputs: 2",
        "canDo receiveVstEvents: 1",
        "canDo receiveVstMidiEvent: 1",
        "Output 0: label=\"TESSARAN 1\" short=\"\" flags=3",
        "Output 1: label=\"TESSARAN 1\" short=\"\" flags=3",
        "Output 2: refused",
    };
    for (const char* line : lines)
        EXPECT_TRUE(Has(r.out, line)) << line << "\n--- output:\n" << r.out;
    EXPECT_NE(r.out.find("Unique ID: 'OTSR'"), std::string::npos) << r.out;
    // Synth, replacing and program chunks; no editor yet.
    const size_t flags = r.out.find("Flags: 0x");
    ASSERT_NE(flags, std::string::npos);
    // The 9 characters of "Flags: 0x" are skipped and the next 8 are read as hexadecimal, e.g.
    // "Flags: 0x00000130" gives 0x130 = 256 + 32 + 16.
    const unsigned value = std::stoul(r.out.substr(flags + 9, 8), nullptr, 16);
    // All three bits must be set, so 0x130 passes and 0x120 fails; any other bits are ignored.
    EXPECT_EQ(value & ((1u << 8) | (1u << 4) | (1u << 5)), (1u << 8) | (1u << 4) | (1u << 5))
        << r.out;
}

TEST(VstHostInfo, AHostAnsweringVersionZeroFindsNoEffect)
{
    ScratchFolder scratch;
    const HostRunResult r = RunVstHost({"--info", TESSARAN_PLUGIN_PATH, "--vst-version", "0"},
                                       scratch.IsolatedEnvironment());
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.err.find("no effect"), std::string::npos) << r.err;
}

TEST(VstHostInfo, RendersSilenceWithoutNotesForIrregularBlocks)
{
    ScratchFolder scratch;
    const std::string wav = scratch.File("out.wav");
    const HostRunResult r =
        RunVstHost({TESSARAN_PLUGIN_PATH, "--out", wav, "--blocks", "1,7,100,300,16384,20000",
                    "--length", "1", "--vendor", "Emagic"},
                   scratch.IsolatedEnvironment());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The trailing space keeps a small non-zero peak such as "Peak: 0.0001" from matching.
    EXPECT_NE(r.out.find("Peak: 0 "), std::string::npos) << r.out;
}
