// Stored values far outside their range (NaN, infinities, huge and negative numbers), written
// through the host's parameter call or carried by program and bank chunks, are held to their
// parameter's range where they enter: the output stays finite and the instance sounds as before
// at once; and a state that went non-finite anyway is reset within the block.
#include <algorithm>
#include <limits>
#include <sstream>

#include "HostileFixture.h"
#include "engine/Engine.h"
#include "plugin/VSTProgram.h"

using namespace hostile;

namespace {
constexpr VstInt32 kBlock = 512;
constexpr int kProgram = 0;

const float kExtremes[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1e30f,
                           -1e30f,
                           -100.0f,
                           100.0f};

// Offset of stored value k in a program chunk: the header, the 32-byte name, then the floats.
size_t ValueOffset(int k)
{
    return CVSTProgram::kHeaderSize + 32 + 4 * static_cast<size_t>(k);
}

float ReadFloat(const std::vector<uint8_t>& chunk, size_t offset)
{
    float v = 0.0f;
    std::memcpy(&v, chunk.data() + offset, sizeof v);
    return v;
}

void WriteFloat(std::vector<uint8_t>& chunk, size_t offset, float v)
{
    std::memcpy(chunk.data() + offset, &v, sizeof v);
}

class HostileValue : public BuiltDataTest
{
protected:
    void Start()
    {
        std::string error;
        ASSERT_TRUE(mOne.Start(error)) << error;
        mOne.host.SetProgram(kProgram);
        // Every effect on, so that the hostile value reaches the whole chain.
        for (int k : {87, 88, 89, 90})
            mOne.host.SetParameter(k, 1.0f / 128.0f);
        mBaseline = mOne.host.GetChunk(true);
    }
    // A held A4 for `seconds`; false when a sample is not finite.
    bool Play(double seconds, std::vector<float>& left)
    {
        mOne.host.SendMidiNow(0x90, 69, 100);
        std::vector<float> right;
        mOne.Render(seconds, kRate, left, right, kBlock);
        mOne.host.SendMidiNow(0x80, 69, 0);
        return AllFinite(left) && AllFinite(right);
    }
    double HeldLevel()
    {
        std::vector<float> left;
        EXPECT_TRUE(Play(0.4, left));
        return RmsDecibels(SliceSeconds(left, kRate, 0.2, 0.4));
    }

    Instance mOne;
    std::vector<uint8_t> mBaseline;
};
} // namespace

TEST_F(HostileValue, ExtremeHostWritesKeepTheOutputFinite)
{
    // Each extreme value into each of the 200 host parameters while a note sounds; then the
    // program again, and it sounds as it did before.
    Start();
    const double reference = HeldLevel();
    ASSERT_GT(reference, -50.0);
    std::ostringstream failures;
    for (float value : kExtremes) {
        for (int k = 0; k < 200; ++k) {
            mOne.host.SetChunk(mBaseline, true);
            std::vector<float> left;
            mOne.host.SendMidiNow(0x90, 69, 100);
            mOne.host.SetParameter(k, value);
            if (!Play(2.0 * kBlock / kRate, left))
                failures << "  parameter " << k << " = " << value << "\n";
            const float stored = mOne.host.GetParameter(k);
            if (!std::isfinite(stored) || stored < 0.0f)
                failures << "  parameter " << k << " = " << value << " reads back " << stored
                         << "\n";
        }
    }
    EXPECT_TRUE(failures.str().empty()) << "host writes that gave samples that are not finite:\n"
                                        << failures.str();
    mOne.host.SetChunk(mBaseline, true);
    EXPECT_NEAR(HeldLevel(), reference, 1.0) << "the program sounds as before";
}

TEST_F(HostileValue, ExtremeChunkValuesAreHeldToTheirRange)
{
    // Each extreme value in each of the 264 stored values of a program chunk: the output is
    // finite and the value the chunk left behind is a finite value within the parameter's range.
    Start();
    const double reference = HeldLevel();
    std::ostringstream failures;
    for (float value : kExtremes) {
        for (int k = 0; k < CVSTProgram::kParams; ++k) {
            std::vector<uint8_t> chunk = mBaseline;
            WriteFloat(chunk, ValueOffset(k), value);
            mOne.host.SetChunk(chunk, true);
            std::vector<float> left;
            if (!Play(2.0 * kBlock / kRate, left))
                failures << "  value " << k << " = " << value << "\n";
            const float stored = ReadFloat(mOne.host.GetChunk(true), ValueOffset(k));
            const float upper = mOne.Synth().GetParameterInterface().PartUpperLimit(k);
            if (!(stored >= 0.0f && stored <= upper))
                failures << "  value " << k << " = " << value << " stored as " << stored << "\n";
        }
    }
    EXPECT_TRUE(failures.str().empty()) << "chunk values not held to their range:\n"
                                        << failures.str();
    mOne.host.SetChunk(mBaseline, true);
    EXPECT_NEAR(HeldLevel(), reference, 1.0) << "the program sounds as before";
}

TEST_F(HostileValue, BankOfExtremeValuesIsHeldToTheRanges)
{
    // A bank chunk whose every stored value of every program is the extreme value: every program
    // it leaves plays finite samples and holds only values within range.
    Start();
    std::vector<uint8_t> bank = mOne.host.GetChunk(false);
    ASSERT_EQ(bank.size(), CVSTProgram::kBankChunkSize);
    for (float value : kExtremes) {
        std::vector<uint8_t> hostile = bank;
        for (int p = 0; p < CVSTProgram::kPrograms; ++p)
            for (int k = 0; k < CVSTProgram::kParams; ++k)
                WriteFloat(hostile,
                           ValueOffset(k) + static_cast<size_t>(p) * CVSTProgram::kRecordSize,
                           value);
        mOne.host.SetChunk(hostile, false);
        for (int p : {0, 1, 127}) {
            mOne.host.SetProgram(p);
            std::vector<float> left;
            EXPECT_TRUE(Play(2.0 * kBlock / kRate, left)) << "program " << p << ", value " << value;
        }
        const std::vector<uint8_t> back = mOne.host.GetChunk(false);
        int outside = 0;
        for (int p = 0; p < CVSTProgram::kPrograms; ++p)
            for (int k = 0; k < CVSTProgram::kParams; ++k) {
                const float v = ReadFloat(back, ValueOffset(k) + static_cast<size_t>(p) *
                                                                     CVSTProgram::kRecordSize);
                outside +=
                    (v >= 0.0f && v <= mOne.Synth().GetParameterInterface().PartUpperLimit(k)) ? 0
                                                                                               : 1;
            }
        EXPECT_EQ(outside, 0) << "stored values outside their range after a bank of " << value;
    }
}

TEST_F(HostileValue, NonFiniteStateIsResetWithinTheBlock)
{
    // A NaN sample fed into the part's mix for one block poisons the equaliser, the delay, the
    // modulation effect, the reverb and the limiter: the next block is finite again and a test
    // tone passes again.
    Start();
    struct Source
    {
        int blocks = 0;
        int poisonAt = 40;
        static void Fill(void* context, float* mix, int frames)
        {
            auto* self = static_cast<Source*>(context);
            const float x =
                self->blocks == self->poisonAt ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
            for (int f = 0; f < frames; ++f) {
                const float tone =
                    0.1f * std::sin(static_cast<float>(self->blocks * frames + f) * 0.0627f);
                mix[2 * f] += tone + x;
                mix[2 * f + 1] += tone + x;
            }
            ++self->blocks;
        }
    } source;
    CEngine& engine = mOne.Synth().GetEngine();
    engine.SetTestSource(&Source::Fill, &source);
    std::vector<float> before, after, right;
    mOne.Render(0.1, kRate, before, right, 128); // blocks 0 .. 34
    ASSERT_TRUE(AllFinite(before));
    const double level = RmsDecibels(SliceSeconds(before, kRate, 0.05, 0.1));
    ASSERT_GT(level, -40.0);
    mOne.Render(0.3, kRate, after, right, 128);
    engine.SetTestSource(nullptr, nullptr);
    // The poisoned block went out as silence; everything after it is finite and sounds.
    EXPECT_TRUE(AllFinite(after)) << "a non-finite state stayed";
    EXPECT_TRUE(AllFinite(right));
    const auto late = SliceSeconds(after, kRate, 0.2, 0.3);
    EXPECT_GT(RmsDecibels(late), level - 6.0) << "the tone passes again";
}
