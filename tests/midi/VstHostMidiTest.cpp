// The MIDI path through our host program loading the plug-in: notes, controllers, bends and the
// transport stop's all-notes-off on every channel render without fault and with finite output.
#include <gtest/gtest.h>

#include <string>

#include "support/AudioMeasure.h"
#include "support/HostRun.h"

// The host program runs as its own process in an isolated scratch folder and writes its output to
// a wave file, so the test judges only the exit code and that file. The uneven block sizes make
// the notes, controllers, bends and stop fall at offsets inside blocks of different lengths.
TEST(VstHostMidi, PhraseWithControllersAndStopRenders)
{
    ScratchFolder folder;
    const std::string out = folder.File("midi.wav");
    const HostRunResult run =
        RunVstHost({TESSARAN_PLUGIN_PATH,
                    "--out",
                    out,
                    "--blocks",
                    "512,300,1024,64,7",
                    "--tempo",
                    "120",
                    "--playing",
                    "--notes",
                    "48:0:0.3,55:0.1:0.3,60:0.2:1,64:0.2:1,67:0.2:1,72:0.25:0.01",
                    "--cc",
                    "1:64:127:0.3",
                    "--cc",
                    "1:1:100:0.4",
                    "--cc",
                    "1:123:0:0.9",
                    "--bend",
                    "8191:0.5",
                    "--bend",
                    "-8192:0.7",
                    "--stop-at",
                    "1.2",
                    "--length",
                    "1.5"},
                   folder.IsolatedEnvironment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    StereoAudio audio;
    std::string error;
    ASSERT_TRUE(ReadWavFile(out, audio, error)) << error;
    // 66150 is 1.5 s times 44100, so at that rate the file must cover the whole --length, past the
    // stop at 1.2 s.
    EXPECT_GE(audio.Frames(), 66150u);
    // Each channel is checked on its own, so non-finite output on either side fails the test.
    EXPECT_TRUE(AllFinite(audio.left));
    EXPECT_TRUE(AllFinite(audio.right));
}
