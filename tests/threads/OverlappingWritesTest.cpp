// Two threads write one parameter at the same moment, round after round: both from outside the
// plug-in's user-interface section (a host automating on two threads), or one from inside it (a
// host answering a callback) while the other writes from outside. Whichever of the two lands
// last, afterwards the program (what the host reads back and saves) and the engine hold the same
// value (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "support/SanitizedBuild.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace {

// A round lands a write between two stores of the other writer only now and then (a few in
// 20,000 rounds when the render's view was stored after the mailbox's count); under
// ThreadSanitizer a round costs thirty times as much.
constexpr int kOverlapRounds = kThreadSanitizedBuild ? 2000 : 20000;
// Converted straight into its value slot, which nothing smooths: the slot shows what the engine
// took.
constexpr int kOverlapParam = kParamEG1Sustain;

// Each writer's writes in a round, the last (i = 0) its value of the round.
constexpr int kOverlapWrites = 64;

// The writers' values of a round: never equal between them, and new every round.
float OverlapValue(int round, int writer, int i = 0)
{
    return (writer == 0 ? 0.1f : 0.55f) + 0.004f * static_cast<float>((round + i) % 100);
}

// Two writers that wait for a round number and then write at once.
class OverlapWriters
{
public:
    explicit OverlapWriters(AEffect* effect) : mEffect(effect) { }
    ~OverlapWriters() { Stop(); }
    OverlapWriters(const OverlapWriters&) = delete;
    OverlapWriters& operator=(const OverlapWriters&) = delete;

    // Starts writer threads for the writer numbers given.
    void Start(std::vector<int> writers)
    {
        for (int w : writers)
            mThreads.emplace_back([this, w] { Run(w); });
    }
    void Stop()
    {
        mQuit.store(true);
        for (std::thread& t : mThreads)
            t.join();
        mThreads.clear();
    }
    // Lets every writer write its value of the round.
    void Release(int round)
    {
        mDone.store(0);
        mRound.store(round);
    }
    void WaitForWriters() const
    {
        while (mDone.load() < static_cast<int>(mThreads.size()))
            std::this_thread::yield();
    }

private:
    void Run(int writer)
    {
        int seen = -1;
        for (;;) {
            // Waiting, a writer lets the other threads run: on a machine with fewer free cores
            // than spinning threads, a spin that never yields holds back the round it waits for.
            int round = mRound.load();
            while (round == seen && !mQuit.load()) {
                std::this_thread::yield();
                round = mRound.load();
            }
            if (mQuit.load())
                return;
            seen = round;
            for (int i = kOverlapWrites - 1; i >= 0; --i)
                mEffect->setParameter(mEffect, kOverlapParam, OverlapValue(round, writer, i));
            mDone.fetch_add(1);
        }
    }

    AEffect* mEffect;
    std::vector<std::thread> mThreads;
    std::atomic<int> mRound{-1};
    std::atomic<int> mDone{0};
    std::atomic<bool> mQuit{false};
};

// The round the host's callback writes in from inside the plug-in's chunk call, with the writers
// outside released at the same moment.
struct InsideWrite
{
    AEffect* effect = nullptr;
    OverlapWriters* outside = nullptr;
    int round = -1;
};
InsideWrite g_insideWrite;

VstIntPtr OverlapHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                      void* ptr, float /*opt*/)
{
    if (opcode == audioMasterUpdateDisplay && g_insideWrite.effect != nullptr) {
        AEffect* effect = g_insideWrite.effect;
        g_insideWrite.effect = nullptr;
        g_insideWrite.outside->Release(g_insideWrite.round);
        for (int i = kOverlapWrites - 1; i >= 0; --i)
            effect->setParameter(effect, kOverlapParam, OverlapValue(g_insideWrite.round, 0, i));
        g_insideWrite.outside->WaitForWriters();
    }
    return AnswerAsStatelessHost(opcode, ptr, kVstProcessLevelUnknown);
}

std::vector<uint8_t> OverlapChunk(const TestSynth& rig)
{
    void* data = nullptr;
    const auto size = rig.Dispatch(effGetChunk, 1, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return {static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
}

// After a round: the value the program holds, written into a quiet instance with the same
// program, gives the same saved program and the same engine slot as the engine that rendered.
struct OverlapCheck
{
    int apart = 0;
    std::string first;
};

void CheckRound(TestSynth& rig, TestSynth& quiet, int round, OverlapCheck& check)
{
    rig.RenderBlock(128);
    rig.RenderBlock(128);
    const float held = rig.GetParameter(kOverlapParam);
    quiet.SetParameter(kOverlapParam, held);
    const int32_t played = rig.Engine().Data.ValueRow[0][kOverlapParam].i;
    const int32_t written = quiet.Engine().Data.ValueRow[0][kOverlapParam].i;
    const bool sameChunk = OverlapChunk(rig) == OverlapChunk(quiet);
    if (played == written && sameChunk)
        return;
    if (check.apart++ == 0)
        check.first = "round " + std::to_string(round) + ": the program holds " +
                      std::to_string(held) + (sameChunk ? "" : " (saved otherwise)") +
                      ", the engine plays another value";
}

bool OpenOverlapInstance(TestSynth& rig, audioMasterCallback host)
{
    if (!rig.Build(host))
        return false;
    rig.Start(44100.0f, 128);
    rig.Resume();
    return true;
}

} // namespace

TEST(OverlappingWrites, TwoThreadsOutsideTheSectionLeaveProgramAndEngineAlike)
{
    TestSynth rig;
    TestSynth quiet;
    ASSERT_TRUE(OpenOverlapInstance(rig, &WindowThreadHost));
    ASSERT_TRUE(OpenOverlapInstance(quiet, &WindowThreadHost));
    // This thread renders: the writes wait for its next block.
    rig.RenderBlock(128);
    OverlapWriters writers(rig.Effect());
    writers.Start({0, 1});
    OverlapCheck check;
    for (int round = 0; round < kOverlapRounds; ++round) {
        writers.Release(round);
        writers.WaitForWriters();
        CheckRound(rig, quiet, round, check);
    }
    writers.Stop();
    EXPECT_EQ(check.apart, 0) << "of " << kOverlapRounds << " rounds; first " << check.first;
}

TEST(OverlappingWrites, AWriteInsideTheSectionAndOneOutsideLeaveProgramAndEngineAlike)
{
    TestSynth rig;
    TestSynth quiet;
    ASSERT_TRUE(OpenOverlapInstance(rig, &OverlapHost));
    ASSERT_TRUE(OpenOverlapInstance(quiet, &WindowThreadHost));
    rig.RenderBlock(128);
    // The host restores the program it has; the display update it is asked for inside that call
    // writes while a thread outside writes too.
    std::vector<uint8_t> chunk = OverlapChunk(rig);
    ASSERT_FALSE(chunk.empty());
    OverlapWriters outside(rig.Effect());
    outside.Start({1});
    OverlapCheck check;
    for (int round = 0; round < kOverlapRounds; ++round) {
        g_insideWrite = InsideWrite{rig.Effect(), &outside, round};
        rig.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        ASSERT_EQ(g_insideWrite.effect, nullptr) << "the host was not asked to update its display";
        CheckRound(rig, quiet, round, check);
    }
    outside.Stop();
    EXPECT_EQ(check.apart, 0) << "of " << kOverlapRounds << " rounds; first " << check.first;
}
