// The keyboard state: held and released keys, the clearing of kept keys, searches, the key range
// and the channel filter.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Keyboard.h"

namespace {
class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<CEngine>();
        engine->Init();
        engine->Reset(-1);
        keyboard = std::make_unique<CKeyboard>(engine.get());
    }
    std::unique_ptr<CEngine> engine;
    std::unique_ptr<CKeyboard> keyboard;
};
} // namespace

// A released key stays kept while another is held; the next press after all keys were let go
// clears the kept keys.
TEST_F(Keyboard, ReleasedKeysAreKeptUntilTheNextFirstPress)
{
    keyboard->NoteOn(0, 60, 100);
    keyboard->NoteOn(0, 64, 90);
    keyboard->NoteOff(0, 60);
    EXPECT_EQ(keyboard->GetKeyState(0, 60), CKeyboard::kKeyReleased);
    EXPECT_EQ(keyboard->CountHeld(0), 1);
    EXPECT_EQ(keyboard->CountSounding(0), 2);
    keyboard->NoteOff(0, 64);
    EXPECT_EQ(keyboard->CountSounding(0), 2);
    keyboard->NoteOn(0, 67, 80);
    EXPECT_EQ(keyboard->GetKeyState(0, 60), CKeyboard::kKeyUp);
    EXPECT_EQ(keyboard->GetKeyState(0, 64), CKeyboard::kKeyUp);
    EXPECT_EQ(keyboard->CountSounding(0), 1);
    // A note-off for a key never pressed also marks it released.
    keyboard->NoteOff(0, 10);
    EXPECT_EQ(keyboard->GetKeyState(0, 10), CKeyboard::kKeyReleased);
    // A press while no key is held clears the kept keys at once.
    keyboard->NoteOff(0, 67);
    keyboard->NoteOn(0, 62, 70);
    EXPECT_EQ(keyboard->GetKeyState(0, 10), CKeyboard::kKeyUp);
    EXPECT_EQ(keyboard->GetKeyState(0, 67), CKeyboard::kKeyUp);
    keyboard->NoteOff(0, 10);
    keyboard->NoteOn(0, 67, 80);
    keyboard->ClearReleased(0);
    EXPECT_EQ(keyboard->GetKeyState(0, 10), CKeyboard::kKeyUp);
    EXPECT_TRUE(keyboard->IsKeyDown(0, 67));
    EXPECT_EQ(keyboard->GetVelocity(0, 67), 80);
}

// The n-th held or sounding key in ascending order; n = 0 or past the count finds nothing.
TEST_F(Keyboard, Searches)
{
    keyboard->NoteOn(0, 72, 10);
    keyboard->NoteOn(0, 48, 20);
    keyboard->NoteOn(0, 60, 30);
    keyboard->NoteOff(0, 60);
    struct Case
    {
        bool sounding;
        int n;
        bool found;
        int key, velocity;
    };
    const Case cases[] = {{false, 0, false, 0, 0},  {false, 1, true, 48, 20},
                          {false, 2, true, 72, 10}, {false, 3, false, 0, 0},
                          {true, 2, true, 60, 30},  {true, 3, true, 72, 10},
                          {true, 4, false, 0, 0},   {true, -1, false, 0, 0}};
    for (const Case& c : cases) {
        int key = -1;
        int velocity = -1;
        const bool found = c.sounding ? keyboard->GetSoundingKey(0, c.n, key, velocity)
                                      : keyboard->GetHeldKey(0, c.n, key, velocity);
        EXPECT_EQ(found, c.found) << c.sounding << " " << c.n;
        if (c.found) {
            EXPECT_EQ(key, c.key);
            EXPECT_EQ(velocity, c.velocity);
        }
    }
}

// Notes on another channel or outside the key range change nothing; rows and keys out of range
// answer nothing and write nothing.
TEST_F(Keyboard, ChannelRangeAndBounds)
{
    engine->Data.MixValues[0][4].i = 3;
    engine->Data.MixValues[0][5].i = 60;
    engine->Data.MixValues[0][6].i = 72;
    keyboard->NoteOn(0, 65, 100);
    keyboard->NoteOn(3, 60, 100);
    keyboard->NoteOn(3, 73, 100);
    EXPECT_EQ(keyboard->CountSounding(0), 0);
    keyboard->NoteOn(3, 61, 100);
    keyboard->NoteOn(3, 72, 100);
    EXPECT_EQ(keyboard->CountHeld(0), 2);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(keyboard->InKeyRange(0, key), key > 60 && key <= 72) << key;
    EXPECT_FALSE(keyboard->InKeyRange(1, 65));
    EXPECT_FALSE(keyboard->IsHeld(16, 61));
    EXPECT_FALSE(keyboard->IsHeld(0, 300));
    keyboard->NoteOn(3, 200, 100);
    keyboard->SetSustain(20, 1);
    EXPECT_EQ(keyboard->GetSustain(20), 0);
    keyboard->SetSustain(0, 1);
    EXPECT_EQ(keyboard->GetSustain(0), 1);
    keyboard->Reset();
    EXPECT_EQ(keyboard->GetSustain(0), 0);
    EXPECT_EQ(keyboard->CountSounding(0), 0);
}
