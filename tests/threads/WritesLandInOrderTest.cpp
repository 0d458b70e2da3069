// A value the host writes while one of its own calls is inside the plug-in (a host answering a
// callback with a parameter write) after the audio thread wrote the same parameter: the later
// write is the one that stays, whichever thread made it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr float kOlder = 0.2f; // written on the audio thread first
constexpr float kNewer = 0.7f; // written by the host's callback after it

AEffect* g_effect = nullptr;
std::atomic<int> g_step{0}; // 1: the audio thread may write; 2: it has written

// Answers the display update a chunk brings by having the audio thread write the parameter and,
// once it has, writing it again from the callback itself.
VstIntPtr OrderingHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/,
                       VstIntPtr /*value*/, void* ptr, float /*opt*/)
{
    if (opcode == audioMasterUpdateDisplay && g_effect != nullptr && g_step.load() == 0) {
        g_step.store(1);
        while (g_step.load() != 2)
            std::this_thread::yield();
        g_effect->setParameter(g_effect, kParamCutoff, kNewer);
    }
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelUnknown);
}

} // namespace

TEST(MailboxOrder, AWriteInsideAHostCallLandsAfterTheAudioThreadsEarlierWrite)
{
    TestSynth rig;
    ASSERT_TRUE(rig.Build(&OrderingHost));
    rig.Start(44100.0f, 256);
    rig.Resume();
    // The host's audio thread renders, then writes the parameter when the callback asks.
    std::atomic<bool> rendered{false};
    std::thread audio([&] {
        rig.RenderBlock(256);
        rendered.store(true);
        while (g_step.load() != 1)
            std::this_thread::yield();
        rig.SetParameter(kParamCutoff, kOlder);
        g_step.store(2);
    });
    while (!rendered.load())
        std::this_thread::yield();
    void* data = nullptr;
    const auto size = rig.Dispatch(effGetChunk, 1, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> chunk(static_cast<const uint8_t*>(data),
                                     static_cast<const uint8_t*>(data) + size);
    g_effect = rig.Effect();
    rig.Dispatch(effSetChunk, 1, size, const_cast<uint8_t*>(chunk.data()));
    g_effect = nullptr;
    audio.join();
    ASSERT_EQ(g_step.load(), 2) << "the host was not asked to update its display";
    EXPECT_FLOAT_EQ(rig.GetParameter(kParamCutoff), kNewer);
    rig.RenderBlock(256);
    EXPECT_FLOAT_EQ(rig.GetParameter(kParamCutoff), kNewer);
}
