// A host that saves the plug-in's state as a bank chunk and restores it into a new instance
// hears the same sound: the same notes render the same samples, for a factory program as stored
// and for a program whose parameters were moved before the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/ParamNames.h"
#include "host/VstHost.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"

namespace {
struct Stereo
{
    std::vector<float> left, right;
};

// Host parameter moves: index, normalised value.
using Moves = std::vector<std::pair<int, float>>;

class StateRoundTrip : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BuiltDataTest::SetUp());
        // The state a host stores when a project is made: the bank chunk of a fresh instance.
        CVstHost first;
        Open(first);
        mProjectState = first.GetChunk(false);
        first.Close();
        ASSERT_EQ(mProjectState.size(), 155652u);
    }

    void Open(CVstHost& host)
    {
        std::string error;
        ASSERT_TRUE(TestSynth::OpenIn(host, error)) << error;
    }

    // What a host does when it opens a project: a new instance, the stored bank chunk, then the
    // stored program selection.
    void OpenProject(CVstHost& host, const std::vector<uint8_t>& state, int program)
    {
        Open(host);
        EXPECT_EQ(host.SetChunk(state, false), static_cast<VstIntPtr>(state.size()));
        host.SetProgram(program);
    }

    // Half a second without notes.
    static void Settle(CVstHost& host)
    {
        std::vector<float> left, right;
        host.Render(static_cast<int64_t>(0.5 * 44100.0), {512}, left, right);
    }

    // A short phrase with overlapping notes, in blocks of irregular sizes.
    static Stereo Play(CVstHost& host)
    {
        struct Note
        {
            uint8_t key;
            double on, off;
        };
        const Note notes[] = {
            {60, 0.0, 0.4}, {64, 0.3, 0.9}, {67, 0.3, 0.9}, {72, 0.8, 1.2}, {48, 0.8, 1.2}};
        const int64_t start = host.Position();
        for (const Note& n : notes) {
            host.ScheduleMidi(start + static_cast<int64_t>(n.on * 44100.0), 0x90, n.key, 100);
            host.ScheduleMidi(start + static_cast<int64_t>(n.off * 44100.0), 0x80, n.key, 0);
        }
        Stereo out;
        host.Render(static_cast<int64_t>(1.6 * 44100.0), {512, 300, 1024, 64}, out.left, out.right);
        return out;
    }

    static float LargestDifference(const Stereo& a, const Stereo& b)
    {
        float d = 0.0f;
        for (size_t i = 0; i < std::min(a.left.size(), b.left.size()); ++i)
            d = std::max({d, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
        return d;
    }

    std::vector<uint8_t> mProjectState;
};

} // namespace

TEST_F(StateRoundTrip, RestoredInstanceRendersTheSameAudio)
{
    // Session one opens the project, selects a program, moves parameters, saves the state and
    // plays; session two restores the saved state into a new instance and plays the same notes.
    // Both sessions make the same calls in the same order up to the notes (open, bank chunk,
    // program), so the engine's generator, which draws new oscillator phases at every engine
    // reset, stands at the same place in both: the samples must agree, not merely the spectra.
    struct Case
    {
        const char* name;
        int program;
        Moves moves;
    };
    const Case cases[] = {
        {"factory program as stored", 44, {}},
        {"moved parameters",
         8,
         {{1, 0.3f},            // brightness
          {3, 0.5f},            // filter slope: the cutoff now takes effect
          {2, 0.55f},           // cutoff
          {4, 0.2f},            // resonance
          {118, 0.05f},         // attack
          {121, 0.3f},          // release
          {151, 3.0f / 128.0f}, // three unison copies
          {50, 0.1f},           // ensemble detune
          {89, 1.0f},           // modulation effect on
          {65, 2.0f / 128.0f},  // chorus
          {12, 0.7f}}},         // volume
        {"moved source mix and envelope on another family",
         72,
         {{7, 0.3f}, {120, 0.5f}, {57, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVstHost session;
        OpenProject(session, mProjectState, c.program);
        for (const auto& [index, value] : c.moves)
            session.SetParameter(index, value);
        std::vector<float> movedValues;
        for (const auto& move : c.moves)
            movedValues.push_back(session.GetParameter(move.first));
        const std::vector<uint8_t> saved = session.GetChunk(false);
        const int program = session.GetProgram();
        ASSERT_EQ(program, c.program);
        // The host's parameter writes glide to their values; a program applied from the saved
        // state takes them at once. Both sessions let a moment pass before the notes.
        Settle(session);
        const Stereo original = Play(session);
        session.Close();

        CVstHost restored;
        OpenProject(restored, saved, program);
        for (size_t i = 0; i < c.moves.size(); ++i)
            EXPECT_EQ(restored.GetParameter(c.moves[i].first), movedValues[i])
                << "parameter " << c.moves[i].first;
        Settle(restored);
        const Stereo again = Play(restored);
        restored.Close();

        ASSERT_EQ(again.left.size(), original.left.size());
        ASSERT_GT(RmsDecibels(original.left), -50.0)
            << "the phrase must sound for the comparison to mean anything";
        EXPECT_LE(LargestDifference(original, again), 1e-6f);

        if (!c.moves.empty()) {
            // The moves are audible: the unmoved program from the project sounds different, so
            // the restored state carried them.
            CVstHost unmoved;
            OpenProject(unmoved, mProjectState, c.program);
            const Stereo plain = Play(unmoved);
            unmoved.Close();
            EXPECT_GT(LargestDifference(original, plain), 0.01f);
        }
    }
}

TEST_F(StateRoundTrip, EveryFactoryProgramGivesHostValuesFrom0To1)
{
    // Hosts clamp what they read to 0..1 and write it back: every host parameter of every
    // factory program reads within 0..1, and writing back what was read keeps the sample key
    // and fine tune (stored as a key number and cents + 50) where they were.
    CVstHost host;
    Open(host);
    CVSTSynth* synth = &TestSynth::SynthOf(host.Effect());
    ASSERT_NE(synth, nullptr);
    for (int program = 0; program < host.NumPrograms(); ++program) {
        host.SetProgram(program);
        for (int i = 0; i < host.NumParams(); ++i) {
            const float v = host.GetParameter(i);
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f)
                << "program " << program << " parameter " << i << " reads " << v;
        }
        const float* stored = synth->GetProgramBank().GetParams(0);
        for (int index : {kParamSampleKey, kParamSampleFine}) {
            const float before = stored[index];
            host.SetParameter(index, host.GetParameter(index));
            EXPECT_NEAR(stored[index], before, 1e-3f) << "program " << program << " " << index;
        }
    }
}
