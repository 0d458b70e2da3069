// The plug-in object through its effect record: entry, properties, host kind and CPU meter, the
// render loop's frame accounting, its equality with 128-frame rendering, silence and muting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/VSTSynth.h"
#include "support/TestSynth.h"

namespace {
// Deterministic signal fed into part 0 of the engine: depends only on how many engine frames
// were rendered before, never on the host's block sizes.
struct RampSource
{
    // The running frame count is the source's only state, so two fresh sources that are asked for
    // the same total number of frames produce identical samples, however the frames are split into
    // calls.
    long long frame = 0;
    static void Fill(void* context, float* mix, int frames)
    {
        auto* self = static_cast<RampSource*>(context);
        // The mix is interleaved stereo, left at 2f and right at 2f+1, and the source adds onto it
        // rather than overwriting. The right channel also gets a small ramp that repeats every 97
        // frames.
        for (int f = 0; f < frames; ++f, ++self->frame) {
            const double t = static_cast<double>(self->frame);
            mix[2 * f] += static_cast<float>(0.3 * std::sin(t * 0.031));
            mix[2 * f + 1] +=
                static_cast<float>(0.2 * std::cos(t * 0.017) + 1e-4 * std::fmod(t, 97.0));
        }
    }
};

// One plug-in instance built through the entry with a scripted host.
class SynthFixture : public ::testing::Test
{
protected:
    // The vendor is set on the scripted host before the build, because the host kind is read from
    // that string. The default "Steinberg" gives kind 1, which is a measured host.
    void Build(const std::string& vendor = "Steinberg")
    {
        mHost.vendor = vendor;
        ASSERT_TRUE(mRig.Build());
        mEffect = mRig.Effect();
        mSynth = &mRig.Synth();
    }
    // Open and switch on, as a host does before processing.
    void Start()
    {
        // Sets 44100 Hz and a 512-frame maximum block first, then Resume switches mains on. A
        // freshly built instance stays muted until that happens.
        mRig.Start(44100.0f, 512);
        mRig.Resume();
    }
    // Routes the deterministic source through part 0 at full level, centre pan.
    void AttachSource(RampSource& source)
    {
        FeedPartZero(mSynth->GetEngine(), &RampSource::Fill, &source);
    }
    // Looping tests call this themselves after each case so that the next Build starts from a new
    // instance. Google Test calls it once more when the test ends.
    void TearDown() override
    {
        mRig.Close();
        mEffect = nullptr;
    }

    TestSynth mRig;
    // Bound to the rig's host, so tests set the vendor and time info and read the query counters
    // directly. It is declared after mRig, so the reference is bound to an already constructed
    // member.
    SpineTestHost& mHost = mRig.host;
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
};

// Renders a sequence of host blocks and returns the concatenated left and right channels.
void RenderSequence(AEffect* effect, const std::vector<int>& blocks, std::vector<float>& left,
                    std::vector<float>& right)
{
    // Each block's frames are appended, so sequences of different block sizes give one continuous
    // stream that can be compared sample by sample.
    left.clear();
    right.clear();
    std::vector<float> l, r;
    for (int n : blocks) {
        SpineTestHost::Render(effect, n, l, r);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
}
} // namespace

TEST(SynthEntry, AHostAnsweringVersionZeroGetsNoEffect)
{
    TestSynth synth;
    synth.host.version = 0;
    // A host that answers version 0 makes Build fail, and no effect record is handed out.
    EXPECT_FALSE(synth.Build());
    EXPECT_EQ(synth.Effect(), nullptr);
}

TEST_F(SynthFixture, DeclaresItsPropertiesToTheHost)
{
    Build();
    EXPECT_EQ(mEffect->numPrograms, 128);
    EXPECT_EQ(mEffect->numParams, 200);
    EXPECT_EQ(mEffect->numInputs, 0);
    EXPECT_EQ(mEffect->numOutputs, 2);
    EXPECT_EQ(mEffect->uniqueID, VstFourCC('O', 'T', 'S', 'R'));
    EXPECT_NE(mEffect->flags & effFlagsIsSynth, 0);
    EXPECT_NE(mEffect->flags & effFlagsCanReplacing, 0);
    EXPECT_NE(mEffect->flags & effFlagsProgramChunks, 0);

    char text[256] = {};
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetEffectName, 0, 0, text), 1);
    EXPECT_STREQ(text, "TESSARAN");
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Ombrel");
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Ombrel TESSARAN");
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetVendorVersion), 1);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetVstVersion), 2400);
}

TEST_F(SynthFixture, AnswersCapabilityQueries)
{
    Build();
    struct Case
    {
        const char* text;
        VstIntPtr answer;
    };
    // Only the two exact receive strings answer 1. Matching is case- and space-sensitive, so the
    // lower-case and trailing-space variants get -1, as do the empty string and unsupported
    // capabilities.
    const Case cases[] = {
        {"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1}, {"", -1},
        {"sendVstEvents", -1},    {"receiveVstTimeInfo", -1}, {"receivevstevents", -1},
        {"receiveVstEvents ", -1}};
    for (const Case& c : cases) {
        // Copied into a writable buffer because the dispatcher takes a non-const pointer.
        // Sixty-four bytes hold the longest case.
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effCanDo, 0, 0, text), c.answer)
            << '"' << c.text << '"';
    }
}

TEST_F(SynthFixture, LabelsBothOutputsAsOneStereoPair)
{
    Build();
    // Outputs 0 and 1 report the same label and stereo flags, so the host sees one pair.
    for (int i = 0; i < 2; ++i) {
        VstPinProperties pin{};
        EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetOutputProperties, i, 0, &pin), 1);
        EXPECT_STREQ(pin.label, "TESSARAN 1");
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.shortLabel[0], 0);
    }
    VstPinProperties pin{};
    // Output 2 and every input are refused with 0, in line with the two outputs and zero inputs
    // declared.
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetOutputProperties, 2, 0, &pin), 0);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetInputProperties, 0, 0, &pin), 0);
}

TEST_F(SynthFixture, HostKindComesFromTheExactVendorString)
{
    struct Case
    {
        const char* vendor;
        int kind;
    };
    // Only the exact strings "Emagic" (kind 2) and "Steinberg" (kind 1) are recognised. Case
    // changes, a trailing space, the empty string and other vendors all give 0.
    const Case cases[] = {{"Emagic", 2}, {"Steinberg", 1}, {"steinberg", 0}, {"Steinberg ", 0},
                          {"emagic", 0}, {"", 0},          {"Bitwig", 0}};
    for (const Case& c : cases) {
        Build(c.vendor);
        EXPECT_EQ(mSynth->GetHostKind(), c.kind) << c.vendor;
        EXPECT_EQ(mSynth->GetHostVersion(), 2400);
        TearDown();
    }
}

TEST_F(SynthFixture, OnlyRecognisedHostsMeasureTheLoad)
{
    // "?? %" until 102 host blocks were measured; an unrecognised host is never measured.
    for (const char* vendor : {"Steinberg", "Emagic", "Other"}) {
        Build(vendor);
        Start();
        std::vector<float> l, r;
        for (int i = 0; i < 101; ++i)
            SpineTestHost::Render(mEffect, 64, l, r);
        EXPECT_STREQ(mSynth->GetPerfMeter().LoadText(), "?? %") << vendor;
        SpineTestHost::Render(mEffect, 64, l, r);
        const std::string text = mSynth->GetPerfMeter().LoadText();
        // "Other" yields kind 0, so this branch checks that the text stays unknown even after the
        // 102nd block.
        if (mSynth->GetHostKind() != 0) {
            EXPECT_NE(text, "?? %") << vendor;
            EXPECT_EQ(text.back(), '%');
        } else {
            EXPECT_EQ(text, "?? %") << vendor;
        }
        TearDown();
    }
}

TEST_F(SynthFixture, FrameAccountingFollowsEngineBlocksAndCarry)
{
    // (host block, engine blocks rendered, carry after), applied in sequence from carry 0.
    struct Step
    {
        int frames;
        int blocks;
        int carry;
    };
    // Engine blocks are 128 frames, and the carry holds frames already rendered but not yet
    // delivered. Each host block drains the carry first, then renders whole blocks. Example: 100
    // frames renders 1 block and keeps 28; 20 and then 8 take from the carry; 300 renders 3 blocks
    // (384 frames) and keeps 84. Counts of zero or below render nothing and leave the carry alone.
    const std::vector<std::vector<Step>> sequences = {
        {{100, 1, 28}, {20, 0, 8}, {8, 0, 0}, {300, 3, 84}},
        {{16384, 128, 0}, {128, 1, 0}, {1, 1, 127}, {127, 0, 0}},
        {{20000, 157, 96}, {96, 0, 0}},
        {{0, 0, 0}, {-5, 0, 0}, {7, 1, 121}, {0, 0, 121}, {-1, 0, 121}, {121, 0, 0}},
        {{129, 2, 127}, {255, 1, 0}, {16383, 128, 1}, {16384, 128, 1}},
    };
    for (const auto& sequence : sequences) {
        Build();
        Start();
        ASSERT_FALSE(mSynth->IsMuted());
        std::vector<float> l, r;
        for (const Step& step : sequence) {
            // The change in BlockCounter across one step is the number of engine blocks that step
            // rendered.
            const int before = mSynth->GetEngine().Data.BlockCounter;
            const int queries = mHost.timeQueries;
            if (step.frames >= 0) {
                SpineTestHost::Render(mEffect, step.frames, l, r);
            } else {
                // The effect record's process entry drops negative counts; the object itself
                // must also survive them.
                l.assign(4, 12345.0f);
                r.assign(4, 12345.0f);
                float* outputs[2] = {l.data(), r.data()};
                // Calls the object directly, bypassing the effect record's filter. The 12345
                // prefill shows whether anything was written.
                mSynth->processReplacing(nullptr, outputs, step.frames);
                EXPECT_EQ(l[0], 12345.0f);
                l.clear();
            }
            EXPECT_EQ(mSynth->GetEngine().Data.BlockCounter - before, step.blocks) << step.frames;
            EXPECT_EQ(mSynth->GetCarryCount(), step.carry) << step.frames;
            // The host is asked for time info exactly once per host block, even when the block has
            // zero or negative frames.
            EXPECT_EQ(mHost.timeQueries, queries + 1) << step.frames;
            EXPECT_EQ(mHost.lastTimeFilter, 0x2E02);
            // Every delivered frame must overwrite the prefill. After the negative case l is
            // empty, so this loop checks nothing there.
            for (float x : l)
                ASSERT_NE(x, 12345.0f) << "frame not written in a block of " << step.frames;
        }
        TearDown();
    }
}

TEST_F(SynthFixture, IrregularHostBlocksGiveTheSameOutputAs128FrameBlocks)
{
    const std::vector<int> irregular = {1, 7,   100, 300, 16384, 20000, 0,
                                        5, 128, 127, 129, 1000,  3,     2048};
    int total = 0;
    for (int n : irregular)
        total += n > 0 ? n : 0;
    // The same total is cut into 128-frame blocks plus a remainder. Here the positive sizes sum to
    // 40232, which gives 314 blocks of 128 (40192 frames) and one block of 40.
    std::vector<int> regular(total / 128, 128);
    if (total % 128 != 0)
        regular.push_back(total % 128);

    std::vector<float> leftA, rightA, leftB, rightB;
    {
        Build();
        Start();
        // Each run gets its own source starting at frame 0, so both runs are fed the same signal.
        RampSource source;
        AttachSource(source);
        RenderSequence(mEffect, irregular, leftA, rightA);
        TearDown();
    }
    {
        Build();
        Start();
        RampSource source;
        AttachSource(source);
        RenderSequence(mEffect, regular, leftB, rightB);
        TearDown();
    }
    ASSERT_EQ(leftA.size(), static_cast<size_t>(total));
    ASSERT_EQ(leftB.size(), static_cast<size_t>(total));
    float peak = 0.0f;
    for (int i = 0; i < total; ++i) {
        // Exact float equality: the way the host splits its blocks must not change any sample.
        ASSERT_EQ(leftA[i], leftB[i]) << "left frame " << i;
        ASSERT_EQ(rightA[i], rightB[i]) << "right frame " << i;
        peak = std::max(peak, std::fabs(leftA[i]));
    }
    EXPECT_GT(peak, 0.01f); // the comparison saw a real signal
}

TEST_F(SynthFixture, WithoutVoicesTheOutputIsExactlyZero)
{
    Build();
    Start();
    std::vector<float> l, r;
    for (int n : {1, 64, 128, 500, 4096}) {
        SpineTestHost::Render(mEffect, n, l, r);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(l[i], 0.0f);
            ASSERT_EQ(r[i], 0.0f);
        }
    }
}

TEST_F(SynthFixture, IsMutedUntilSwitchedOnAndCountsBlocksWhileMuted)
{
    Build();
    EXPECT_TRUE(mSynth->IsMuted());
    std::vector<float> l, r;
    SpineTestHost::Render(mEffect, 256, l, r);
    // 256 frames while muted still advance the engine by 256 / 128 = 2 blocks, yet the output is
    // all zeros.
    EXPECT_EQ(mSynth->GetEngine().Data.BlockCounter, 2);
    for (float x : l)
        EXPECT_EQ(x, 0.0f);
    SpineTestHost::Dispatch(mEffect, effMainsChanged, 0, 1);
    EXPECT_FALSE(mSynth->IsMuted());
}

TEST_F(SynthFixture, SuspendFadesTheLastFrameOutAndResumePlaysAgain)
{
    Build();
    Start();
    RampSource source;
    AttachSource(source);
    std::vector<float> l, r;
    SpineTestHost::Render(mEffect, 1000, l, r);
    // The carry holds frames rendered before the mute; the fade starts after them.
    const int carried = mSynth->GetCarryCount();
    // Rendering exactly the carried frames empties the carry. The last frame of this block is the
    // value the fade starts from.
    SpineTestHost::Render(mEffect, carried, l, r);
    const float heldLeft = l.empty() ? 0.0f : l.back();
    const float heldRight = r.empty() ? 0.0f : r.back();
    ASSERT_NE(heldLeft, 0.0f);
    ASSERT_EQ(mSynth->GetCarryCount(), 0);

    SpineTestHost::Dispatch(mEffect, effMainsChanged, 0, 0);
    EXPECT_TRUE(mSynth->IsMuted());
    const int before = mSynth->GetEngine().Data.BlockCounter;
    SpineTestHost::Render(mEffect, 640, l, r);
    // 640 frames is 5 engine blocks, and they are counted while the fade plays.
    EXPECT_EQ(mSynth->GetEngine().Data.BlockCounter - before, 5);
    float gain = 1.0f;
    // The expected fade repeats the same float steps as the synth: frame 0 is the held frame,
    // frame 1 is 0.97 times it, and so on. The comparisons can therefore be exact.
    for (int i = 0; i < 640; ++i) {
        const float expectedLeft = gain > 0.0f ? heldLeft * gain : 0.0f;
        const float expectedRight = heldRight * gain;
        ASSERT_EQ(l[i], expectedLeft) << i;
        ASSERT_EQ(r[i], expectedRight) << i;
        gain = gain * 0.97f + 0.000000001f;
    }
    // Once the fade is inaudible the output becomes exact silence.
    SpineTestHost::Render(mEffect, 256, l, r);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(l[i], 0.0f);

    SpineTestHost::Dispatch(mEffect, effMainsChanged, 0, 1);
    EXPECT_FALSE(mSynth->IsMuted());
    // After switching on again, the ramp source is heard again.
    SpineTestHost::Render(mEffect, 512, l, r);
    float peak = 0.0f;
    for (float x : l)
        peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.01f);
}

TEST_F(SynthFixture, AReentrantRenderCallWritesAndRendersNothing)
{
    Build();
    Start();
    struct Reentry
    {
        explicit Reentry(AEffect* e) : effect(e) { }
        AEffect* effect;
        int calls = 0;
        std::vector<float> left, right;
        static void Fill(void* context, float* /*mix*/, int /*frames*/)
        {
            auto* self = static_cast<Reentry*>(context);
            // The first Fill, running inside the outer render, starts a second 64-frame render
            // with a 777 prefill. The counter keeps later Fill calls from nesting again.
            if (self->calls++ == 0)
                SpineTestHost::Render(self->effect, 64, self->left, self->right, 777.0f);
        }
    } reentry(mEffect);
    mSynth->GetEngine().SetTestSource(&Reentry::Fill, &reentry);
    std::vector<float> l, r;
    const int counter = mSynth->GetEngine().Data.BlockCounter;
    SpineTestHost::Render(mEffect, 128, l, r);
    // The outer 128-frame call renders one engine block, and the nested call adds none.
    EXPECT_EQ(mSynth->GetEngine().Data.BlockCounter - counter, 1);
    ASSERT_EQ(reentry.left.size(), 64u);
    // The nested call left its buffers untouched, so every frame still holds the 777 prefill.
    for (float x : reentry.left)
        ASSERT_EQ(x, 777.0f);
}

TEST_F(SynthFixture, TimeInformationIsReadEveryBlockEvenWithoutFrames)
{
    Build();
    Start();
    mHost.giveTime = true;
    mHost.time.tempo = 140.0;
    mHost.time.ppqPos = 8.0;
    mHost.time.flags =
        kVstTransportChanged | kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid;
    std::vector<float> l, r;
    SpineTestHost::Render(mEffect, 0, l, r);
    EXPECT_EQ(mHost.timeQueries, 1);
    // The time info is taken even for a zero-frame block, and the pointer is the host's own
    // structure.
    EXPECT_EQ(mSynth->GetTimeInfo(), &mHost.time);
    mHost.giveTime = false;
    SpineTestHost::Render(mEffect, 64, l, r);
    // When the host gives no time info, the stored pointer becomes null for that block.
    EXPECT_EQ(mSynth->GetTimeInfo(), nullptr);
}

TEST_F(SynthFixture, SampleRateIsTakenAsAnIntegerAndNonsenseIsRefused)
{
    Build();
    EXPECT_EQ(mSynth->getSampleRate(), 44100.0f);
    SpineTestHost::Dispatch(mEffect, effSetSampleRate, 0, 0, nullptr, 48000.7f);
    // The fractional rate 48000.7 is truncated to 48000.
    EXPECT_EQ(mSynth->getSampleRate(), 48000.0f);
    // Zero, negative, NaN and infinite rates are refused, and the last valid rate stays in force.
    for (float bad : {0.0f, -44100.0f, std::nanf(""), INFINITY}) {
        SpineTestHost::Dispatch(mEffect, effSetSampleRate, 0, 0, nullptr, bad);
        EXPECT_EQ(mSynth->getSampleRate(), 48000.0f);
    }
    // The rate is process-wide: leave it as the other tests expect it.
    SpineTestHost::Dispatch(mEffect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
}

TEST_F(SynthFixture, ProgramQueriesAnswerForTheDeclaredProgramsOnly)
{
    Build();
    Start();
    char name[256];
    std::memset(name, 'x', sizeof(name));
    // Index 127 is the last of the 128 declared programs.
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProgramNameIndexed, 127, 0, name), 1);
    std::memset(name, 'x', sizeof(name));
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProgramNameIndexed, 128, 0, name), 0);
    // A refused index leaves the buffer untouched, so the first byte is still the fill.
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProgramNameIndexed, -1, 0, name), 0);

    // Open marks the program as changed once.
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effHasMidiProgramsChanged, 0), 1);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effHasMidiProgramsChanged, 0), 0);

    MidiProgramName record{};
    record.thisProgramIndex = 5;
    // The answer is the number of MIDI programs, 128. Program index 5 maps to MIDI program 5, with
    // no parent category (-1).
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetMidiProgramName, 0, 0, &record), 128);
    EXPECT_EQ(record.midiProgram, 5);
    EXPECT_EQ(record.parentCategoryIndex, -1);

    SpineTestHost::Dispatch(mEffect, effSetProgram, 0, 3);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProgram), 3);
    // Changing program does not mute the synth.
    EXPECT_FALSE(mSynth->IsMuted());
    // An out-of-range program such as 200 is ignored, and the current program stays 3.
    SpineTestHost::Dispatch(mEffect, effSetProgram, 0, 200);
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effGetProgram), 3);
}

TEST_F(SynthFixture, EventsAreAcceptedWhateverTheirType)
{
    Build();
    Start();
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEvent other{};
    other.type = kVstSysExType;
    // A local list laid out like VstEvents with room for three pointers: a note, a SysEx event and
    // a null entry. The call still answers 1.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[3];
    } list{3, 0, {reinterpret_cast<VstEvent*>(&note), &other, nullptr}};
    EXPECT_EQ(SpineTestHost::Dispatch(mEffect, effProcessEvents, 0, 0, &list), 1);
}
