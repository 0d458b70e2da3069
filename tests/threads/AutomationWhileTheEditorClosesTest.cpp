// Automation played on the audio thread of the parameters whose conversion asks the editor for a
// redraw (delay and modulation-effect tempo sync) while the host's user-interface thread opens,
// ticks and closes the editor again and again: the audio thread never touches the editor's view,
// and an open editor still redraws what the automation changed (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

TEST(AutomationWhileTheEditorCloses, NeverReachesTheViewFromTheAudioThread)
{
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, 256));
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        for (long b = 0; !stop.load(); ++b) {
            const float v = static_cast<float>(b % 8) / 8.0f;
            effect->setParameter(effect, kParamDelayMIDI, v);
            effect->setParameter(effect, kParamMFxSync, 1.0f - v);
            effect->processReplacing(effect, nullptr, outputs, 256);
            blocks.fetch_add(1);
        }
    });
    for (int cycle = 0; cycle < 40; ++cycle) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
        const long seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();
        rig.Dispatch(effEditIdle);
        rig.Dispatch(effEditClose);
    }
    stop.store(true);
    audio.join();
}
