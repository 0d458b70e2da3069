// The editor's on-screen keyboard drawn at its idle ticks while the render thread plays notes and
// lets them go: the key states it reads are the ones the render thread writes, without a race
// (this program also runs under ThreadSanitizer), and once the notes stop it shows exactly the
// keys still held.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "editor/UIKeyboard.h"
#include "gui/GUIHead.h"
#include "gui/GUIObjectFactory.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

TEST(KeyboardWhileNotesPlay, TheOnScreenKeyboardShowsTheKeysTheRenderThreadHolds)
{
    TestSynth synth;
    synth.host.vendor = "Other";
    ASSERT_TRUE(synth.Open());
    ASSERT_EQ(synth.Dispatch(effEditOpen), 1);
    GUIHead* head = synth.Synth().GetEditorHost()->GetViewManager();
    ASSERT_NE(head, nullptr);
    std::unique_ptr<GUIObject> object = CreateGUIObject("KEYB");
    object->x = 10;
    object->y = 500;
    object->Setup();
    auto* keyboard = static_cast<CUIKeyboard*>(head->AddObject(std::move(object)));
    ASSERT_NE(keyboard, nullptr);

    // Each block one key goes down and the one struck six blocks before comes up, over four
    // octaves; at the end every key is let go and a C major chord stays held.
    constexpr long kBlocks = 3000;
    const std::set<int> chord = {60, 64, 67};
    AEffect* effect = synth.Effect();
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        const auto key = [](long step) { return 36 + static_cast<int>((step * 5) % 48); };
        for (long step = 0; step < kBlocks; ++step) {
            synth.SendNotes(0x90, {key(step)});
            if (step >= 6)
                synth.SendNotes(0x80, {key(step - 6)});
            effect->processReplacing(effect, nullptr, outputs, 256);
            blocks.fetch_add(1);
        }
        for (int k = 36; k < 84; k += 12)
            synth.SendNotes(0x80, {k, k + 1, k + 2, k + 3, k + 4, k + 5, k + 6, k + 7, k + 8, k + 9,
                                   k + 10, k + 11});
        synth.SendNotes(0x90, {60, 64, 67});
        effect->processReplacing(effect, nullptr, outputs, 256);
        blocks.fetch_add(1);
    });
    int ticks = 0;
    while (blocks.load() <= kBlocks) {
        synth.Dispatch(effEditIdle);
        ++ticks;
    }
    audio.join();
    synth.Dispatch(effEditIdle);
    synth.Dispatch(effEditIdle);

    EXPECT_GT(ticks, 10) << "the keyboard was drawn while the notes played";
    std::set<int> shown;
    for (int note = CUIKeyboard::kLowestNote; note < CUIKeyboard::kLowestNote + CUIKeyboard::kKeys;
         ++note)
        if (keyboard->IsKeyShownDown(note))
            shown.insert(note);
    EXPECT_EQ(shown, chord);
}
