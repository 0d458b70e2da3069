// The demo script's render step (scripts/demo-render, which scripts/demo runs after the build)
// succeeds run after run on a fresh output folder each time, as a fresh clone would: exit 0, the
// report of the plug-in, the program that played and a readable demo.wav.
#include <gtest/gtest.h>

#include <string>

#include "support/AudioMeasure.h"
#include "support/HostRun.h"
#include "support/SanitizedBuild.h"

namespace {
// The sanitizer build renders many times slower: fewer runs there, ten in the plain build.
constexpr int kRuns = kSanitizedBuild ? 3 : 10;
} // namespace

TEST(DemoScript, RenderStepSucceedsRunAfterRun)
{
    ScratchFolder folder;
    const auto env = folder.IsolatedEnvironment();
    for (int run = 0; run < kRuns; ++run) {
        const std::string out = folder.File("run" + std::to_string(run));
        const HostRunResult result =
            RunProgram({"/bin/bash", std::string(TESSARAN_SOURCE_DIR) + "/scripts/demo-render",
                        TESSARAN_BUILD_DIR, out},
                       env);
        ASSERT_EQ(result.exitCode, 0) << "run " << run << "\n" << result.out << "\n" << result.err;
        EXPECT_NE(result.out.find("== What the plug-in declares =="), std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("\nParameter 0"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\nProgram 100: \"Piano Hall\""), std::string::npos)
            << result.out;
        StereoAudio audio;
        std::string error;
        ASSERT_TRUE(ReadWavFile(out + "/demo.wav", audio, error)) << error;
        EXPECT_GT(audio.Frames(), 44100u * 5);
        EXPECT_GT(PeakLevel(audio.left), 0.1f);
    }
}
