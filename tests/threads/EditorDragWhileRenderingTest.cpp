// The resynthesis view dragged on the user-interface thread while a note plays on the render
// thread: every value a drag writes (the pole-zero filter editor's, the ones the host sees and the
// hidden ones alike, and the sample key with the data set's tuning) waits for the next block, the
// engine ends on the dragged values and the note stays finite (this program also runs under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "editor/UIResynth.h"
#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/TestSynth.h"

namespace {

constexpr int32_t kViewX = 10;
constexpr int32_t kViewY = 10;

// Twelve harmonics of 220 Hz held for a second.
void FillTone(CResynator& r)
{
    constexpr int kFrames = 100;
    constexpr int kSlots = 13;
    r.SetSampleRate(44100.0f);
    r.Allocate(kFrames, kSlots, 220.0f, 0.01f, "User\\Tone.ord");
    for (int k = 1; k < kSlots; ++k)
        r.InitPartial(k);
    for (int f = 0; f < kFrames; ++f) {
        for (int k = 1; k < kSlots; ++k)
            r.SetPartialPoint(220.0f * static_cast<float>(k), -6.0f - 3.0f * static_cast<float>(k),
                              0.0f, k, f);
        r.SetFrameLevel(0.5f, f);
    }
    for (int k = 1; k < kSlots; ++k) {
        r.ClosePartial(k);
        r.SetPartialBase(k, 220.0f * static_cast<float>(k), 0.0f);
    }
    r.ComputeWeights();
    r.SetHarmonic(true);
    r.SetHasData(true);
}

// A switched-on instance with its editor open, a resynthesis view added at (kViewX, kViewY) and
// the tone in data set 0 played with every partial.
struct EditorWithView
{
    TestSynth synth;
    CVSTSynth* plugin = nullptr;
    GUIHead* head = nullptr;
    CUIResynth* view = nullptr;

    void Open()
    {
        synth.host.vendor = "Other";
        ASSERT_TRUE(synth.Open());
        plugin = &synth.Synth();
        ASSERT_EQ(synth.Dispatch(effEditOpen), 1);
        head = plugin->GetEditorHost()->GetViewManager();
        ASSERT_NE(head, nullptr);
        std::unique_ptr<GUIObject> object = CreateGUIObject("RSYN");
        object->x = kViewX;
        object->y = kViewY;
        object->width = 680;
        object->height = 305;
        object->Setup();
        view = static_cast<CUIResynth*>(head->AddObject(std::move(object)));
        FillTone(plugin->GetEngine().DataSets[0]);
        synth.SetParameter(kParamPartials, 1.0f);
    }
};

} // namespace

TEST(CrossThreadWrites, PoleZeroDragWhileANotePlaysWaitsForTheNextBlock)
{
    EditorWithView rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    TestSynth& synth = rig.synth;
    AEffect* effect = synth.Effect();
    CVSTSynth& plugin = *rig.plugin;
    GUIHead* head = rig.head;
    CUIResynth* view = rig.view;
    synth.SetParameter(kParamFilterType, 8.0f / 128.0f);
    head->SetParameter(kParamTypePart, kParamPZCount, 2.0f / 128.0f);
    view->ShowPoleZeroEditor();
    // The morph stays on filter A; filter B is what the drag changes.
    synth.SendNotes(0x90, {57});

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::atomic<float> loudest{0.0f};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        while (!stop.load()) {
            effect->processReplacing(effect, nullptr, outputs, 256);
            float peak = 0.0f;
            for (int i = 0; i < 256; ++i) {
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    finite.store(false);
                peak = std::max(peak, std::fabs(left[i]));
            }
            if (peak > loudest.load())
                loudest.store(peak);
            blocks.fetch_add(1);
        }
    });
    // Wait for the render thread's first block, so that it is the one the plug-in knows as
    // rendering and every write below is deferred.
    while (blocks.load() == 0)
        std::this_thread::yield();
    auto waitBlock = [&] {
        const long seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    };

    const auto at = [](int32_t vx, int32_t vy) { return GUIPoint{kViewX + vx, kViewY + vy}; };
    // Filter B, then its first pole (shown at its default place when it is stored as 0, 0).
    view->OnMouseDown(GUIObject::kMouseLeft, at(60, 10));
    view->OnMouseUp(0, at(60, 10));
    ASSERT_EQ(view->GetEditedFilter(), 1);
    const CUIResynth::PolePoint pole = view->GetPole(1, 0);
    const int32_t px = static_cast<int32_t>(std::lround(CUIResynth::FrequencyToX(pole.frequency)));
    const int32_t py =
        static_cast<int32_t>(std::lround(278 - 258 * CUIResynth::PoleHeight(pole.radius)));
    view->OnMouseDown(GUIObject::kMouseLeft, at(px, py));
    ASSERT_EQ(view->GetSelectedPole(), 0);
    for (int step = 0; step < 400; ++step) {
        const int32_t sx = 20 + (step * 7) % 600;
        const int32_t sy = 30 + (step * 13) % 240;
        view->OnDrag(GUIObject::kMouseLeft, at(sx, sy));
        if (step % 20 == 0) {
            synth.Dispatch(effEditIdle);
            waitBlock();
        }
    }
    const int32_t endX = 400;
    const int32_t endY = 60;
    view->OnDrag(GUIObject::kMouseLeft, at(endX, endY));
    view->OnMouseUp(0, at(endX, endY));
    // The order down to 0 and up to 3 while the note plays.
    view->OnMouseDown(GUIObject::kMouseLeft, at(150, 10));
    view->OnDrag(GUIObject::kMouseLeft, at(150, 60));
    view->OnDrag(GUIObject::kMouseLeft, at(150, 5));
    view->OnMouseUp(0, at(150, 5));
    waitBlock();
    waitBlock();
    stop.store(true);
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(loudest.load(), 1e-3f);
    // The program holds the drag's last point; the engine took it at a block's start.
    const double u = (endX - 2) / 634.0;
    const double v = (278 - endY) / 258.0;
    const float frequency = static_cast<float>(std::exp(u * std::log(666.6667)) / 666.6667);
    const float radius = static_cast<float>(1.0 - std::exp(-8.0 * v));
    CPIBase& parameters = plugin.GetParameterInterface();
    const float* program = plugin.GetProgramBank().GetParams(0);
    EXPECT_FLOAT_EQ(parameters.GetPartNormalized(program, 0, kParamPoleB), frequency);
    EXPECT_FLOAT_EQ(parameters.GetPartNormalized(program, 0, kParamPoleB + 1), radius);
    const EngineWord* value = plugin.GetEngine().Data.ValueRow[0];
    EXPECT_FLOAT_EQ(value[kParamPoleB].f, program[kParamPoleB]);
    EXPECT_FLOAT_EQ(value[kParamPoleB + 1].f, program[kParamPoleB + 1]);
    EXPECT_EQ(parameters.GetPartNormalized(program, 0, kParamPZCount) * 128.0f, 3.0f);
    EXPECT_EQ(value[kParamPZCount].i, 3);
    synth.Dispatch(effEditClose);
}

TEST(CrossThreadWrites, SampleKeyDragWhileANotePlaysRetunesItBetweenBlocks)
{
    // The semitone box dragged 16 pixels up (15 semitones) while a looped note renders on
    // another thread: the note's pitch falls by the dragged semitones, the data set ends on the
    // dragged root key, and the host hears one gesture of parameter 52 ending on key / 127.
    EditorWithView rig;
    ASSERT_NO_FATAL_FAILURE(rig.Open());
    TestSynth& synth = rig.synth;
    AEffect* effect = synth.Effect();
    CVSTSynth& plugin = *rig.plugin;
    CUIResynth* view = rig.view;
    synth.SetParameter(kParamPlayMode, 1.0f / 128.0f); // loop while the key is held
    // The host gives the program the key 48 (root key -12) and the data set takes it.
    synth.SetParameter(kParamSampleKey, 48.0f / 127.0f);
    ASSERT_EQ(plugin.GetEngine().DataSets[0].GetRootKey(), -12);
    synth.SendNotes(0x90, {57});

    constexpr size_t kCapture = 16384;
    std::vector<float> captures[2] = {std::vector<float>(kCapture), std::vector<float>(kCapture)};
    std::atomic<int> wanted{-1}; // the capture the render thread fills next
    std::atomic<int> filled{-1}; // the last capture it completed
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        size_t fill = 0;
        while (!stop.load()) {
            effect->processReplacing(effect, nullptr, outputs, 256);
            for (int i = 0; i < 256; ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    finite.store(false);
            const int target = wanted.load(std::memory_order_acquire);
            if (target >= 0 && filled.load(std::memory_order_relaxed) != target) {
                for (int i = 0; i < 256 && fill < kCapture; ++i)
                    captures[target][fill++] = left[static_cast<size_t>(i)];
                if (fill == kCapture) {
                    fill = 0;
                    filled.store(target, std::memory_order_release);
                }
            }
            blocks.fetch_add(1);
        }
    });
    const auto waitBlocks = [&](long count) {
        const long seen = blocks.load();
        while (blocks.load() < seen + count)
            std::this_thread::yield();
    };
    const auto capture = [&](int which) {
        wanted.store(which, std::memory_order_release);
        while (filled.load(std::memory_order_acquire) != which)
            std::this_thread::yield();
    };
    // The note settles, is measured, and the drag starts only once the plug-in knows the render
    // thread as the one rendering.
    waitBlocks(40);
    capture(0);

    synth.host.editCalls.clear();
    const auto at = [](int32_t vx, int32_t vy) { return GUIPoint{kViewX + vx, kViewY + vy}; };
    view->OnMouseDown(GUIObject::kMouseLeft, at(550, 12));
    for (int step = 1; step <= 16; ++step) {
        view->OnDrag(GUIObject::kMouseLeft, at(550, 12 - step));
        if (step % 4 == 0) {
            synth.Dispatch(effEditIdle);
            waitBlocks(1);
        }
    }
    view->OnMouseUp(0, at(550, -4));
    waitBlocks(40);
    capture(1);
    stop.store(true);
    audio.join();

    EXPECT_TRUE(finite.load());
    const float* program = plugin.GetProgramBank().GetParams(0);
    EXPECT_EQ(program[kParamSampleKey], 63.0f);
    EXPECT_EQ(plugin.GetEngine().DataSets[0].GetRootKey(), 3);
    ASSERT_GT(RmsLevel(captures[0]), 1e-3);
    ASSERT_GT(RmsLevel(captures[1]), 1e-3);
    const double before = DominantFrequency(captures[0], 44100.0);
    const double after = DominantFrequency(captures[1], 44100.0);
    EXPECT_NEAR(12.0 * std::log2(after / before), -15.0, 0.1) << before << " Hz -> " << after;

    // One gesture: begin, the automation of the dragged values (each a host value), end.
    std::vector<SpineTestHost::EditCall> key;
    for (const auto& call : synth.host.editCalls) {
        EXPECT_EQ(call.index, kParamSampleKey) << call.opcode;
        if (call.index == kParamSampleKey)
            key.push_back(call);
    }
    ASSERT_GE(key.size(), 3u);
    EXPECT_EQ(key.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(key.back().opcode, audioMasterEndEdit);
    for (size_t i = 1; i + 1 < key.size(); ++i) {
        EXPECT_EQ(key[i].opcode, audioMasterAutomate) << i;
        EXPECT_GE(key[i].value, 0.0f);
        EXPECT_LE(key[i].value, 1.0f);
    }
    EXPECT_FLOAT_EQ(key[key.size() - 2].value, 63.0f / 127.0f);
    EXPECT_EQ(synth.GetParameter(kParamSampleKey), 63.0f / 127.0f);
    synth.Dispatch(effEditClose);
}
