// The keyboard state: held and released keys, the clearing of kept keys, searches, the key range
// and the channel filter.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Keyboard.h"
#include "engine/ParamNames.h"

namespace {
class Keyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEngine = std::make_unique<CEngine>();
        mEngine->Init();
        mEngine->Reset(-1);
        mKeyboard = std::make_unique<CKeyboard>(mEngine.get());
    }
    std::unique_ptr<CEngine> mEngine;
    std::unique_ptr<CKeyboard> mKeyboard;
};
} // namespace

// A released key stays kept while another is held; the next press after all keys were let go
// clears the kept keys.
TEST_F(Keyboard, ReleasedKeysAreKeptUntilTheNextFirstPress)
{
    mKeyboard->NoteOn(0, 60, 100);
    mKeyboard->NoteOn(0, 64, 90);
    mKeyboard->NoteOff(0, 60);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 60), CKeyboard::kKeyReleased);
    EXPECT_EQ(mKeyboard->CountHeld(0), 1);
    EXPECT_EQ(mKeyboard->CountSounding(0), 2);
    mKeyboard->NoteOff(0, 64);
    EXPECT_EQ(mKeyboard->CountSounding(0), 2);
    mKeyboard->NoteOn(0, 67, 80);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 60), CKeyboard::kKeyUp);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 64), CKeyboard::kKeyUp);
    EXPECT_EQ(mKeyboard->CountSounding(0), 1);
    // A note-off for a key never pressed also marks it released.
    mKeyboard->NoteOff(0, 10);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 10), CKeyboard::kKeyReleased);
    // A press while no key is held clears the kept keys at once.
    mKeyboard->NoteOff(0, 67);
    mKeyboard->NoteOn(0, 62, 70);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 10), CKeyboard::kKeyUp);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 67), CKeyboard::kKeyUp);
    mKeyboard->NoteOff(0, 10);
    mKeyboard->NoteOn(0, 67, 80);
    mKeyboard->ClearReleased(0);
    EXPECT_EQ(mKeyboard->GetKeyState(0, 10), CKeyboard::kKeyUp);
    EXPECT_TRUE(mKeyboard->IsKeyDown(0, 67));
    EXPECT_EQ(mKeyboard->GetVelocity(0, 67), 80);
}

// The n-th held or sounding key in ascending order; n = 0 or past the count finds nothing.
TEST_F(Keyboard, Searches)
{
    mKeyboard->NoteOn(0, 72, 10);
    mKeyboard->NoteOn(0, 48, 20);
    mKeyboard->NoteOn(0, 60, 30);
    mKeyboard->NoteOff(0, 60);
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
        const bool found = c.sounding ? mKeyboard->GetSoundingKey(0, c.n, key, velocity)
                                      : mKeyboard->GetHeldKey(0, c.n, key, velocity);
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
    mEngine->Data.MixValues[0][kMixChannel].i = 3;
    mEngine->Data.MixValues[0][kMixKeyLow].i = 60;
    mEngine->Data.MixValues[0][kMixKeyHigh].i = 72;
    mKeyboard->NoteOn(0, 65, 100);
    mKeyboard->NoteOn(3, 60, 100);
    mKeyboard->NoteOn(3, 73, 100);
    EXPECT_EQ(mKeyboard->CountSounding(0), 0);
    mKeyboard->NoteOn(3, 61, 100);
    mKeyboard->NoteOn(3, 72, 100);
    EXPECT_EQ(mKeyboard->CountHeld(0), 2);
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(mKeyboard->InKeyRange(0, key), key > 60 && key <= 72) << key;
    EXPECT_FALSE(mKeyboard->InKeyRange(1, 65));
    EXPECT_FALSE(mKeyboard->IsHeld(16, 61));
    EXPECT_FALSE(mKeyboard->IsHeld(0, 300));
    mKeyboard->NoteOn(3, 200, 100);
    mKeyboard->SetSustain(20, 1);
    EXPECT_EQ(mKeyboard->GetSustain(20), 0);
    mKeyboard->SetSustain(0, 1);
    EXPECT_EQ(mKeyboard->GetSustain(0), 1);
    mKeyboard->Reset();
    EXPECT_EQ(mKeyboard->GetSustain(0), 0);
    EXPECT_EQ(mKeyboard->CountSounding(0), 0);
}
