// Hand-overs between the user-interface thread and a running audio thread: once a data-set change
// or a mute has been announced, no block that may read the old state is still running.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
// Stands for a stage that reads part 0's data set: it reads only when it sees the part free, and
// marks the time it spends reading.
struct Reader
{
    CEngine* engine = nullptr;
    std::atomic<int> inside{0};
    std::atomic<long> reads{0};
    static void Fill(void* context, float* /*mix*/, int /*frames*/)
    {
        auto* self = static_cast<Reader*>(context);
        if (self->engine != nullptr && self->engine->PartBusy[0].load() != 0)
            return;
        self->inside.store(1);
        std::atomic<int> spin{0};
        while (spin.fetch_add(1, std::memory_order_relaxed) < 2000) { }
        self->reads.fetch_add(1);
        self->inside.store(0);
    }
};
} // namespace

TEST(HandOver, NoBlockReadsADataSetOnceTheChangeHasBegun)
{
    auto engine = std::make_unique<CEngine>();
    engine->Init();
    engine->Reset(-1);
    Reader reader;
    reader.engine = engine.get();
    engine->SetTestSource(&Reader::Fill, &reader);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> out(2 * kEngineBlockSize);
        while (!stop.load()) {
            engine->EnterAudioBlock();
            engine->ControlUpdate();
            engine->Render(out.data());
            engine->LeaveAudioBlock();
        }
    });

    for (int round = 0; round < 200; ++round) {
        while (reader.reads.load() < round)
            std::this_thread::yield();
        ASSERT_TRUE(engine->BeginDataSetChange(0));
        for (int check = 0; check < 200; ++check)
            ASSERT_EQ(reader.inside.load(), 0) << "round " << round;
        engine->EndDataSetChange(0);
    }
    stop.store(true);
    audio.join();
}

TEST(HandOver, NoRenderRunsTheEngineOnceMuteHasReturned)
{
    TestSynth rig;
    ASSERT_TRUE(rig.Open());
    AEffect* effect = rig.Effect();
    CVSTSynth* synth = &rig.Synth();
    Reader reader; // no engine: reads whenever the engine runs
    synth->GetEngine().SetTestSource(&Reader::Fill, &reader);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> left(300), right(300);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop.load())
            effect->processReplacing(effect, nullptr, outputs, 300);
    });

    for (int round = 0; round < 200; ++round) {
        while (reader.reads.load() < round)
            std::this_thread::yield();
        synth->Mute();
        for (int check = 0; check < 200; ++check)
            ASSERT_EQ(reader.inside.load(), 0) << "round " << round;
        synth->Unmute();
    }
    stop.store(true);
    audio.join();
}
