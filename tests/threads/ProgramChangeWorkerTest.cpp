// MIDI program changes streaming in on the audio thread while the editor opens and closes again
// and again: the program-change worker serves them, the editor open or not, and the editor's
// idle tick may serve one first; neither runs at once with a host call, the worker
// calls the host from no thread of its own, and closing the instance leaves no worker behind
// (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/ParamNames.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/SpineTestHost.h"
#include "support/TestSynth.h"

namespace {

// Set on the test's own threads (the host's user-interface and audio threads); a host call
// from any other thread is counted.
thread_local bool t_hostThread = false;
std::atomic<int> g_foreignCalls{0};

VstIntPtr CountingCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                           void* ptr, float opt)
{
    if (!t_hostThread)
        g_foreignCalls.fetch_add(1);
    return SpineTestHost::Callback(effect, opcode, index, value, ptr, opt);
}

constexpr int kStreamPrograms = 16; // the stream cycles through programs 0..15
constexpr int kLastProgram = 20;

} // namespace

TEST(ProgramChangeWorker, EditorTickAndWorkerShareTheRingAndCloseLeavesNoThread)
{
    t_hostThread = true;
    const int workersBefore = CProgramChangeWorker::LiveThreads();
    TestSynth rig;
    rig.host.vendor = "Other"; // no CPU meter
    rig.host.MakeCurrent();    // the counting callback hands every call on to it
    ASSERT_TRUE(rig.Open(44100.0f, 256, &CountingCallback));
    EXPECT_EQ(CProgramChangeWorker::LiveThreads(), workersBefore + 1);
    const CProgMsgQueue& ring = rig.Synth().GetEditorHost()->GetProgramMessages();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        t_hostThread = true;
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = rig.Effect();
        for (long b = 0; !stop.load(); ++b) {
            // A program change every third block, with a note that it cuts short.
            if (b % 3 == 0)
                rig.SendMidi({{0xC0, static_cast<int>((b / 3) % kStreamPrograms), 0},
                              {0x90, 60 + static_cast<int>(b % 12), 100, 10}});
            effect->processReplacing(effect, nullptr, outputs, 256);
            blocks.fetch_add(1);
            // About five times real time: the changes come faster than anyone serves them
            // while the editor is open, and the ring fills now and then.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The render thread is the audio thread the plug-in knows before this thread calls it.
    while (blocks.load() == 0)
        std::this_thread::yield();

    for (int cycle = 0; cycle < 12; ++cycle) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
        for (int tick = 0; tick < 4; ++tick)
            rig.Dispatch(effEditIdle);
        rig.Dispatch(effEditClose);
        // Closed: the worker's turn while the stream goes on.
        const long seen = blocks.load();
        while (blocks.load() < seen + 6)
            std::this_thread::yield();
        const auto program = rig.Dispatch(effGetProgram);
        EXPECT_TRUE(program >= 0 && program < kStreamPrograms) << program;
    }
    stop.store(true);
    audio.join();

    // With the editor closed and no idle call, the worker empties the ring and applies a last
    // change while the audio goes on (this thread renders now).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto renderUntil = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            rig.RenderBlock(256);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    renderUntil([&] { return ring.IsEmpty(); });
    rig.SendMidi({{0xC0, kLastProgram, 0}});
    renderUntil([&] { return rig.Dispatch(effGetProgram) == kLastProgram; });
    EXPECT_EQ(rig.Dispatch(effGetProgram), kLastProgram);
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(g_foreignCalls.load(), 0) << "host calls from the worker's thread";

    // The worker ends with the host's close: joined before close returns.
    rig.Close();
    EXPECT_EQ(CProgramChangeWorker::LiveThreads(), workersBefore);
}

TEST(ProgramChangeWorker, AMidiChangeInsideTheHostsProgramBracketLeavesTheHostsChoice)
{
    // A host chooses a program as begin, set, end (Ardour does); a MIDI program change that
    // arrives meanwhile is neither applied inside the bracket nor afterwards over the choice.
    t_hostThread = true;
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, 256));
    rig.RenderBlock(256); // this thread is the audio thread
    const CProgMsgQueue& ring = rig.Synth().GetEditorHost()->GetProgramMessages();

    constexpr int kHostsChoice = 7;
    constexpr int kMidiProgram = 30;
    rig.Dispatch(effBeginSetProgram);
    rig.SetProgram(kHostsChoice);
    const CProgramChangeWorker* worker = rig.Synth().GetProgramWorker();
    ASSERT_NE(worker, nullptr);
    const uint32_t wakesBefore = worker->Wakes();
    rig.SendMidi({{0xC0, kMidiProgram, 0}});
    // The block queues the change and wakes the worker; it has had its turn once it has woken
    // and let go of the ring.
    rig.RenderBlock(256);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (worker->Wakes() == wakesBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GT(worker->Wakes(), wakesBefore);
    EXPECT_FALSE(ring.IsEmpty()) << "the MIDI change was taken inside the host's bracket";
    EXPECT_EQ(rig.Dispatch(effGetProgram), kHostsChoice);
    rig.Dispatch(effEndSetProgram);
    EXPECT_TRUE(ring.IsEmpty()) << "the MIDI change is left to replace the host's choice";
    rig.RenderBlock(256);
    EXPECT_EQ(rig.Dispatch(effGetProgram), kHostsChoice);
    char chosen[kVstMaxProgNameLen + 8] = {};
    rig.Dispatch(effGetProgramNameIndexed, kHostsChoice, -1, chosen);
    EXPECT_EQ(rig.ProgramName(), std::string(chosen));
}

TEST(ProgramChangeWorker, SleepsUntilAChangeIsQueuedAndThenServesItAtOnce)
{
    // Open instances that play notes and take parameter writes but receive no program change
    // never wake their workers; a queued change wakes the worker, which applies it.
    t_hostThread = true;
    TestSynth rigs[4];
    for (TestSynth& rig : rigs) {
        rig.host.vendor = "Other";
        ASSERT_TRUE(rig.Open(44100.0f, 256));
    }
    for (int b = 0; b < 40; ++b) {
        for (TestSynth& rig : rigs) {
            if (b % 8 == 0)
                rig.SendMidi({{0x90, 60, 100}, {0xB0, 1, b}});
            rig.SetParameter(kParamCutoff, 0.01f * static_cast<float>(b));
            rig.RenderBlock(256);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (TestSynth& rig : rigs) {
        const CProgramChangeWorker* worker = rig.Synth().GetProgramWorker();
        ASSERT_NE(worker, nullptr);
        EXPECT_TRUE(worker->IsRunning());
        EXPECT_EQ(worker->Wakes(), 0u) << "an idle instance's worker woke";
    }

    TestSynth& changed = rigs[0];
    changed.SendMidi({{0xC0, kLastProgram, 0}});
    changed.RenderBlock(256);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (changed.Dispatch(effGetProgram) != kLastProgram &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(changed.Dispatch(effGetProgram), kLastProgram);
    EXPECT_GE(changed.Synth().GetProgramWorker()->Wakes(), 1u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rigs[i].Synth().GetProgramWorker()->Wakes(), 0u);
}

TEST(ProgramChangeWorker, AnOpenEditorNeverTickedDoesNotKeepAChangeWaiting)
{
    // A host whose window thread is busy stops calling the open editor's idle: the worker still
    // applies a MIDI program change as soon as it arrives, so the note behind it plays within a
    // few blocks, with the new program, and no render waits for it.
    t_hostThread = true;
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, 256));
    ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    rig.RenderBlock(256);

    rig.SendMidi({{0xC0, kLastProgram, 0}, {0x90, 60, 100}});
    const auto sent = std::chrono::steady_clock::now();
    auto sounding = [&] {
        for (int f = 0; f < 256; ++f)
            if (rig.Left()[static_cast<size_t>(f)] != 0.0f)
                return true;
        return false;
    };
    bool sounded = false;
    int programWhenSounded = -1;
    // Blocks paced as an audio interface paces them (256 frames last 5.8 ms): the render never
    // runs ahead of the wall clock, so it never waits for the change.
    for (long b = 1; !sounded && std::chrono::steady_clock::now() - sent < std::chrono::seconds(5);
         ++b) {
        rig.RenderBlock(256);
        sounded = sounding();
        if (sounded)
            programWhenSounded = static_cast<int>(rig.Dispatch(effGetProgram));
        std::this_thread::sleep_until(sent + std::chrono::microseconds(b * 256 * 1000000 / 44100));
    }
    EXPECT_EQ(rig.Synth().RenderWaits(), 0u);
    EXPECT_TRUE(sounded);
    EXPECT_EQ(programWhenSounded, kLastProgram) << "the note played with the old program";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(900))
        << "the note waited out the hold's limit";
    rig.Dispatch(effEditClose);
}
