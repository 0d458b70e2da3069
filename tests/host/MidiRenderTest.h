// The host tests that play a MIDI file: a scratch folder with this build's data installed, the
// file's bytes written there and played through our host with the plug-in of this build.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/AudioMeasure.h"
#include "support/BuiltData.h"
#include "support/HostRun.h"

class MidiRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEnvironment = mScratch.IsolatedEnvironment();
        std::string error;
        ASSERT_TRUE(InstallBuiltData(mScratch.IsolatedDataFolder(), error)) << error;
    }

    // The left channel of 1.5 s of the MIDI file rendered by our host with the extra options; a
    // failed run or an unreadable output is a test failure.
    std::vector<float> RenderMidi(const std::vector<uint8_t>& midiFile,
                                  const std::vector<std::string>& extra)
    {
        const std::string midi = mScratch.File("render.mid");
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(midiFile.data()),
                   static_cast<std::streamsize>(midiFile.size()));
        const std::string wav = mScratch.File("render.wav");
        std::vector<std::string> args{TESSARAN_PLUGIN_PATH, "--out", wav, "--midi", midi,
                                      "--length",           "1.5"};
        args.insert(args.end(), extra.begin(), extra.end());
        const HostRunResult run = RunVstHost(args, mEnvironment);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        StereoAudio audio;
        std::string error;
        EXPECT_TRUE(ReadWavFile(wav, audio, error)) << error;
        return audio.left;
    }

    ScratchFolder mScratch;
    std::vector<std::pair<std::string, std::string>> mEnvironment;
};
