// The arpeggiator on an engine and MIDI handler of its own: the key walk of every mode, step and
// note lengths, rhythm patterns, hold, octave folding, tempo and the free-running and host clock.
// Notes are observed where they land: the voices the MIDI handler starts and releases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "common/sys/GlobalData.h"
#include "engine/Arpeggiator.h"
#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"

namespace {
constexpr int kArpVoices = 8;
constexpr int kC4 = 60, kD4 = 62, kE4 = 64, kG4 = 67;
constexpr int kC5 = 72, kE5 = 76, kG5 = 79;

enum Mode
{
    kUp = 0,
    kDown = 1,
    kAlt = 2,
    kRandom = 3
};

// One note the arpeggiator played: its key and velocity, and the ticks of its start and end.
struct Played
{
    int key = -1;
    int velocity = 0;
    int onTick = -1;
    int offTick = -1;
};

class Arpeggiator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEngine = std::make_unique<CEngine>();
        mEngine->Init();
        mEngine->Reset(-1);
        CEngineData& d = mEngine->Data;
        d.VoiceCount = kArpVoices;
        d.MixValues[0][kMixChannel].i = 0; // channel 1
        d.MixValues[0][kMixKeyLow].i = 0;  // whole keyboard
        d.MixValues[0][kMixKeyHigh].i = 0;
        d.MixValues[0][kMixVoices].i = kArpVoices;
        for (int v = 0; v < kArpVoices; ++v)
            d.VoicePart[v] = 0;
        for (int k = 0; k < 4; ++k) {
            Row(117 + 7 * k).i = 0;
            Row(123 + 7 * k).i = 0;
        }
        mIdi = std::make_unique<CMIDI>(mEngine.get(), nullptr);
        mArp = std::make_unique<CArpeggiator>(mEngine.get(), mIdi.get());
        Configure(1, 1, 4, kUp);
    }

    EngineWord& Row(int slot) { return mEngine->Data.ValueRow[0][slot]; }
    // Arpeggio switch (0 off, 1 on, 3 hold), octave range, clock and mode.
    void Configure(int onHold, int range, int clock, int mode)
    {
        Row(99).i = onHold;
        Row(100).i = range;
        Row(101).i = clock;
        Row(102).i = mode;
    }
    void Press(int key, int velocity = 100) { mIdi->GetKeyboard().NoteOn(0, key, velocity); }
    void Release(int key) { mIdi->GetKeyboard().NoteOff(0, key); }

    // The key of the one voice the arpeggiator holds, or -1.
    int HeldKey(int* velocity = nullptr)
    {
        int key = -1;
        int count = 0;
        for (int v = 0; v < kArpVoices; ++v) {
            const VoiceRecord& voice = mEngine->Data.Voices[v];
            if (voice.KeyHeld == 1) {
                key = voice.Key;
                ++count;
                if (velocity != nullptr)
                    *velocity = static_cast<int>(std::lround(voice.Velocity * 127.0f));
            }
        }
        EXPECT_LE(count, 1) << "the arpeggiator holds one note at a time";
        return key;
    }

    // Runs engine blocks until `notes` more notes have started and ended (or the block limit is
    // reached), collecting them from the voices.
    std::vector<Played> Collect(size_t notes, int maxBlocks = 200000)
    {
        std::vector<Played> played;
        for (int b = 0; b < maxBlocks; ++b) {
            mArp->Process();
            int velocity = 0;
            const int key = HeldKey(&velocity);
            if (mCurrent.key >= 0 && key != mCurrent.key) {
                mCurrent.offTick = mArp->GetTickCount();
                played.push_back(mCurrent);
                mCurrent = Played{};
                if (played.size() >= notes)
                    return played;
            }
            if (key >= 0 && mCurrent.key < 0)
                mCurrent = Played{key, velocity, mArp->GetTickCount(), -1};
        }
        return played;
    }
    std::vector<int> Keys(const std::vector<Played>& played)
    {
        std::vector<int> keys;
        for (const Played& p : played)
            keys.push_back(p.key);
        return keys;
    }
    // Ticks from each note's start to the next one's.
    std::vector<int> Steps(const std::vector<Played>& played)
    {
        std::vector<int> steps;
        for (size_t i = 1; i < played.size(); ++i)
            steps.push_back(played[i].onTick - played[i - 1].onTick);
        return steps;
    }
    // Blocks without keys, only for the clock.
    int CountTicks(int blocks)
    {
        const int before = mArp->GetTickCount();
        for (int b = 0; b < blocks; ++b)
            mArp->Process();
        return mArp->GetTickCount() - before;
    }

    std::unique_ptr<CEngine> mEngine;
    std::unique_ptr<CMIDI> mIdi;
    std::unique_ptr<CArpeggiator> mArp;
    Played mCurrent;
};
} // namespace

// Each mode and range walks the held keys in ascending order from the lowest, turning as the
// mode says; the note played is the one found before the position moves.
TEST_F(Arpeggiator, ModesWalkTheHeldKeys)
{
    struct Case
    {
        const char* name;
        int mode;
        int range;
        std::vector<int> pressed; // in the order pressed
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"up, 2 octaves",
         kUp,
         2,
         {kG4, kC4, kE4},
         {kC4, kE4, kG4, kC5, kE5, kG5, kC4, kE4, kG4, kC5}},
        {"up, 1 octave", kUp, 1, {kC4, kE4, kG4}, {kC4, kE4, kG4, kC4, kE4, kG4, kC4}},
        {"alt, 1 octave",
         kAlt,
         1,
         {kC4, kE4, kG4},
         {kC4, kE4, kG4, kG4, kE4, kC4, kC4, kE4, kG4, kG4}},
        {"alt, 2 octaves",
         kAlt,
         2,
         {kC4, kE4, kG4},
         {kC4, kE4, kG4, kC5, kE5, kG5, kG5, kE5, kC5, kG4, kE4, kC4, kC4, kE4}},
        {"down, 1 octave", kDown, 1, {kC4, kE4, kG4}, {kC4, kG4, kE4, kC4, kG4, kE4, kC4}},
        {"down, 2 octaves", kDown, 2, {kC4, kE4, kG4}, {kC4, kG5, kE5, kC5, kG4, kE4, kC4, kG5}},
        {"one key, 3 octaves", kUp, 3, {kD4}, {kD4, kD4 + 12, kD4 + 24, kD4, kD4 + 12}},
        {"alt on one key", kAlt, 1, {kD4}, {kD4, kD4, kD4, kD4}},
        {"8 octaves", kUp, 8, {24}, {24, 36, 48, 60, 72, 84, 96, 108, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Configure(1, c.range, 0, c.mode);
        for (int key : c.pressed)
            Press(key);
        EXPECT_EQ(Keys(Collect(c.expected.size())), c.expected);
    }
}

// A note shifted above 127 drops by whole octaves until it fits; keys at the top still play.
TEST_F(Arpeggiator, NotesAbove127DropByOctaves)
{
    Configure(1, 3, 0, kUp);
    Press(100);
    Press(125);
    // 100, 125; 112, 137 -> 125; 124, 149 -> 137 -> 125; then again from the bottom.
    EXPECT_EQ(Keys(Collect(7)), (std::vector<int>{100, 125, 112, 125, 124, 125, 100}));

    SetUp();
    Configure(1, 8, 0, kUp);
    Press(127);
    EXPECT_EQ(Keys(Collect(9)), (std::vector<int>(9, 127)));
}

// Random mode chooses a direction per step from the generator: each note is a neighbour of the
// previous one in the walk over keys and octaves, both directions occur, and the same seed gives
// the same choices.
TEST_F(Arpeggiator, RandomModeStepsToNeighboursRepeatably)
{
    const std::vector<int> keys = {kC4, kE4, kG4};
    const int range = 2;
    std::vector<int> walk; // the order of all positions over the range
    for (int o = 0; o < range; ++o)
        for (int k : keys)
            walk.push_back(k + 12 * o);
    auto indexOf = [&](int key) {
        for (size_t i = 0; i < walk.size(); ++i)
            if (walk[i] == key)
                return static_cast<int>(i);
        return -1;
    };

    auto play = [&](uint32_t seed) {
        SetUp();
        mArp->SeedRandom(seed);
        Configure(1, range, 0, kRandom);
        for (int k : keys)
            Press(k);
        return Keys(Collect(60));
    };

    const std::vector<int> first = play(7);
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(play(7), first);
    EXPECT_NE(play(12345), first);

    int forward = 0, backward = 0;
    for (size_t i = 1; i < first.size(); ++i) {
        const int a = indexOf(first[i - 1]);
        const int b = indexOf(first[i]);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        const int n = static_cast<int>(walk.size());
        if ((a + 1) % n == b)
            ++forward;
        else if ((a + n - 1) % n == b)
            ++backward;
        else
            ADD_FAILURE() << "step " << i << " jumps from " << first[i - 1] << " to " << first[i];
    }
    EXPECT_GT(forward, 10);
    EXPECT_GT(backward, 10);
}

// Each note value gives its step length in ticks and a note of three quarters of it.
TEST_F(Arpeggiator, NoteValuesGiveStepAndNoteLengths)
{
    struct Case
    {
        int clock;
        int step;
        int note;
    };
    const Case cases[] = {
        {0, 8, 6},      {1, 12, 9},     {2, 18, 13},    {3, 16, 12},    {4, 24, 18},
        {5, 36, 27},    {6, 32, 24},    {7, 48, 36},    {8, 72, 54},    {9, 64, 48},
        {10, 96, 72},   {11, 144, 108}, {12, 128, 96},  {13, 192, 144}, {14, 288, 216},
        {15, 256, 192}, {16, 384, 288}, {17, 576, 432}, {26, 24, 18},   {-1, 24, 18},
        {1000, 24, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        SetUp();
        Configure(1, 1, c.clock, kUp);
        Press(kC4);
        Press(kE4);
        const std::vector<Played> played = Collect(4);
        ASSERT_EQ(played.size(), 4u);
        for (int s : Steps(played))
            EXPECT_EQ(s, c.step);
        for (const Played& p : played)
            EXPECT_EQ(p.offTick - p.onTick, c.note);
    }
}

// The rhythm patterns play their steps in order and start again at their first entry.
TEST_F(Arpeggiator, RhythmPatternsCycle)
{
    struct Case
    {
        int clock;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {18, {48, 24, 24, 48, 24, 24, 48, 24, 24, 48, 24, 24, 48, 24}},
        {19, {24, 24, 48, 24, 24, 48, 24, 24, 48, 24, 24, 48, 24, 24}},
        {20, {48, 48, 24, 48, 24, 48, 48, 24, 48, 24, 48, 48}},
        {21, {24, 48, 24, 48, 48, 24, 48, 24, 48, 48, 24, 48}},
        {22, {24, 24, 48, 48, 24, 24, 24, 48, 72, 48, 24, 24}},
        {23, {48, 24, 48, 24, 48, 24, 48, 48, 24, 48, 48, 24}},
        {24, {48, 48, 24, 48, 24, 48, 48, 24, 72, 48, 48, 24}},
        {25, {32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        SetUp();
        Configure(1, 1, c.clock, kUp);
        Press(kC4);
        const std::vector<Played> played = Collect(c.steps.size() + 1);
        EXPECT_EQ(Steps(played), c.steps);
        // Every note lasts three quarters of its own step.
        for (size_t i = 0; i + 1 < played.size(); ++i)
            EXPECT_EQ(played[i].offTick - played[i].onTick, static_cast<int>(0.75 * c.steps[i]));
    }
}

// A new run starts the pattern again from its first entry.
TEST_F(Arpeggiator, NewRunRestartsPatternAndWalk)
{
    Configure(1, 2, 24, kUp);
    Press(kC4);
    Press(kE4);
    std::vector<Played> played = Collect(3);
    EXPECT_EQ(Steps(played), (std::vector<int>{48, 48}));
    Release(kC4);
    Release(kE4);
    for (int b = 0; b < 200; ++b)
        mArp->Process();
    EXPECT_EQ(HeldKey(), -1) << "the last note ends when the keys are let go";
    Press(kE4);
    Press(kG4);
    played = Collect(4);
    EXPECT_EQ(Keys(played), (std::vector<int>{kE4, kG4, kE4 + 12, kG4 + 12}));
    EXPECT_EQ(Steps(played), (std::vector<int>{48, 48, 24}));
}

// A new run restarts the LFOs synced to "MIDI" in every voice of the part, also in voices the run
// does not start; LFOs with other sync modes run on.
TEST_F(Arpeggiator, NewRunRestartsMidiSyncedLfos)
{
    Row(106).i = 1; // LFO 1 "MIDI"
    Row(110).i = 0; // LFO 2 "Part"
    VoiceRecord& other = mEngine->Data.Voices[kArpVoices - 1];
    other.LfoPhase[0] = 12345;
    other.LfoPhase[1] = 54321;
    Configure(1, 1, 0, kUp);
    Press(kC4);
    Collect(1);
    EXPECT_EQ(other.LfoPhase[0], 1 << 24);
    EXPECT_EQ(other.LfoPhase[1], 54321);

    // Within the run nothing restarts them again.
    other.LfoPhase[0] = 777;
    Collect(3);
    EXPECT_EQ(other.LfoPhase[0], 777);
}

// Velocities of the keys travel with their notes.
TEST_F(Arpeggiator, NotesCarryTheirKeysVelocities)
{
    Configure(1, 1, 0, kUp);
    Press(kC4, 20);
    Press(kE4, 110);
    const std::vector<Played> played = Collect(4);
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(played[0].velocity, 20);
    EXPECT_EQ(played[1].velocity, 110);
    EXPECT_EQ(played[2].velocity, 20);
}

// Hold keeps released keys playing until the first key pressed after all were let go; a key let
// go while others are held stays in the walk too. Without hold a let-go key leaves at once.
TEST_F(Arpeggiator, HoldKeepsReleasedKeys)
{
    Configure(3, 1, 0, kUp);
    Press(kC4);
    Press(kE4);
    Press(kG4);
    Collect(2);
    Release(kC4);
    Release(kE4);
    Release(kG4);
    std::vector<int> keys = Keys(Collect(6));
    EXPECT_EQ(std::set<int>(keys.begin(), keys.end()), (std::set<int>{kC4, kE4, kG4}));

    Press(kD4); // the first key after all were let go: the kept keys go
    keys = Keys(Collect(6));
    EXPECT_EQ(std::vector<int>(keys.end() - 3, keys.end()), (std::vector<int>(3, kD4)));

    Press(kG4);
    Release(kD4); // G4 still held: D4 is kept
    keys = Keys(Collect(8));
    EXPECT_EQ(std::set<int>(keys.end() - 4, keys.end()), (std::set<int>{kD4, kG4}));

    // Hold off: the kept key is dropped at the next check.
    Configure(1, 1, 0, kUp);
    keys = Keys(Collect(6));
    EXPECT_EQ(std::vector<int>(keys.end() - 3, keys.end()), (std::vector<int>(3, kG4)));
    Release(kG4);
    Collect(1);
    for (int b = 0; b < 100; ++b)
        mArp->Process();
    EXPECT_EQ(HeldKey(), -1) << "without hold, letting go of every key ends the run";

    // Without hold a let-go key is forgotten: switching hold on later does not bring it back.
    SetUp();
    Configure(1, 1, 0, kUp);
    Press(kC4);
    Press(kE4);
    Collect(2);
    Release(kC4);
    Collect(2);
    Configure(3, 1, 0, kUp);
    keys = Keys(Collect(6));
    EXPECT_EQ(std::vector<int>(keys.end() - 3, keys.end()), (std::vector<int>(3, kE4)));
}

// Switching the arpeggiator on releases the kept keys; while it is off it plays nothing and its
// sounding note still ends on time.
TEST_F(Arpeggiator, OnSwitchAndOff)
{
    Configure(0, 1, 0, kUp);
    Press(kC4);
    EXPECT_FALSE(mArp->IsActive(0));
    for (int b = 0; b < 100; ++b)
        mArp->Process();
    EXPECT_EQ(HeldKey(), -1) << "an arpeggiator that is off plays nothing";

    // Kept keys from a hold that was set while the arpeggiator was off go when it is switched on.
    Configure(2, 1, 0, kUp);
    EXPECT_FALSE(mArp->IsActive(0));
    mArp->Process();
    Release(kC4);
    EXPECT_EQ(mIdi->GetKeyboard().GetKeyState(0, kC4), CKeyboard::kKeyReleased);
    Configure(3, 1, 0, kUp);
    EXPECT_TRUE(mArp->IsActive(0));
    EXPECT_EQ(mIdi->GetKeyboard().GetKeyState(0, kC4), CKeyboard::kKeyUp);
    EXPECT_FALSE(mArp->IsActive(1)) << "only part 0 has an arpeggiator";

    // Switched off in the middle of a long note: the note still ends at its note-off tick.
    Configure(1, 1, 10, kUp);
    Press(kE4);
    for (int b = 0; b < 1000 && HeldKey() < 0; ++b)
        mArp->Process();
    ASSERT_GE(HeldKey(), 0);
    const int onTick = mArp->GetTickCount();
    Row(99).i = 0;
    int offTick = -1;
    for (int b = 0; b < 1000 && offTick < 0; ++b) {
        mArp->Process();
        if (HeldKey() < 0)
            offTick = mArp->GetTickCount();
    }
    EXPECT_EQ(offTick - onTick, 72);
}

// The tempo sets the tick length at the process sample rate; bad tempos change nothing.
TEST_F(Arpeggiator, TempoAndTickLength)
{
    EXPECT_FLOAT_EQ(mArp->GetSamplesPerTick(), 229.6875f)
        << "120 quarter notes per minute at 44.1 kHz";
    EXPECT_FLOAT_EQ(mArp->GetTempo(), 120.0f);
    EXPECT_FLOAT_EQ(mArp->SetTempo(60.0f), 459.375f);
    EXPECT_FLOAT_EQ(mArp->GetTempo(), 60.0f);
    for (float bad : {0.0f, -10.0f, std::nanf(""), INFINITY, 1e-38f}) {
        EXPECT_EQ(mArp->SetTempo(bad), 0.0f) << bad;
        EXPECT_FLOAT_EQ(mArp->GetSamplesPerTick(), 459.375f) << bad;
    }
}

// Running freely, the clock counts ticks at its tempo (one per block at most, so a tick shorter
// than a block makes it lag); it keeps its pace after many hours.
TEST_F(Arpeggiator, FreeClockKeepsTheTempo)
{
    Configure(0, 1, 0, kUp);
    struct Case
    {
        float tempo;
        int blocks;
        double expected;
    };
    const Case cases[] = {
        {120.0f, 3445, 3445 * 128 / 229.6875}, // 10 s
        {60.0f, 3445, 3445 * 128 / 459.375},
        {200.0f, 3445, 3445 * 128 / 137.8125},
        {300.0f, 1000, 1000.0}, // the tick is shorter than a block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        mArp->SetTempo(c.tempo);
        CountTicks(200);
        EXPECT_NEAR(CountTicks(c.blocks), c.expected, 1.0);
    }

    // About 13.5 hours at 44.1 kHz (2^31 samples) at a crawl, then back to 120: the clock first
    // catches up one tick per block, then counts at the tempo again.
    mArp->SetTempo(0.01f);
    CountTicks(1 << 24);
    mArp->SetTempo(120.0f);
    CountTicks(30000);
    EXPECT_NEAR(CountTicks(3445), 3445 * 128 / 229.6875, 1.0);
}

// Following the host, ticks are counted as the host's song position crosses its tick grid, so a
// 1/16 step starts within one engine block after every 24th host tick; a stop lets the clock run
// on freely from there.
TEST_F(Arpeggiator, HostClockFollowsTheSongPosition)
{
    const double samplesPerQuarter = 44100.0 * 60.0 / 120.0;
    const double samplesPerTick = samplesPerQuarter / 96.0;
    Configure(1, 1, 4, kUp);
    mArp->SetTempo(120.0f);
    // The host starts playing at 3.5 quarter notes, after the arpeggiator ran freely for a while.
    for (int b = 0; b < 37; ++b)
        mArp->Process();
    const double startQuarter = 3.5;
    mArp->Start();
    EXPECT_TRUE(mArp->IsRunning());
    Press(kC4);

    std::vector<double> onsetTicks; // the host position (in ticks) at each note start
    int64_t frame = 0;
    bool was = false;
    const int hostBlock = 4; // engine blocks per host block
    for (int b = 0; b < 4000; ++b, frame += 128) {
        if (b % hostBlock == 0)
            mArp->SetHostPosition(startQuarter + frame / samplesPerQuarter);
        mArp->Process();
        const bool sounding = HeldKey() >= 0;
        if (sounding && !was)
            onsetTicks.push_back(startQuarter * 96.0 + frame / samplesPerTick);
        was = sounding;
    }
    ASSERT_GT(onsetTicks.size(), 30u);
    const double first = std::floor(onsetTicks[0]);
    for (size_t i = 0; i < onsetTicks.size(); ++i) {
        // The grid tick this onset belongs to: the block started at most one block after it.
        const double grid = first + 24.0 * static_cast<double>(i);
        EXPECT_GE(onsetTicks[i], grid) << i;
        EXPECT_LT(onsetTicks[i], grid + 128.0 / samplesPerTick) << i;
    }

    // The host stops: the clock runs on at the tempo from where it stands.
    mArp->Stop();
    EXPECT_FALSE(mArp->IsRunning());
    EXPECT_NEAR(CountTicks(3445), 3445 * 128 / samplesPerTick, 1.0);
}

// A host position that jumps about (a loop, a broken value) never counts more than one tick per
// block nor ticks faster than the tempo allows; absurd positions count nothing.
TEST_F(Arpeggiator, HostJumpsDoNotRushTheClock)
{
    Configure(0, 1, 0, kUp);
    mArp->SetTempo(120.0f);
    mArp->Start();
    const int before = mArp->GetTickCount();
    for (int b = 0; b < 1000; ++b) {
        mArp->SetHostPosition(static_cast<double>((b * 7919) % 64));
        mArp->Process();
    }
    EXPECT_LE(mArp->GetTickCount() - before, static_cast<int>(1000 * 128 / 229.6875) + 2);

    const int atAbsurd = mArp->GetTickCount();
    for (double bad : {std::nan(""), 1e300, -1e300, static_cast<double>(INFINITY)}) {
        mArp->SetHostPosition(bad);
        for (int b = 0; b < 10; ++b)
            mArp->Process();
    }
    EXPECT_EQ(mArp->GetTickCount(), atAbsurd);
}
