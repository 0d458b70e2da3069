// Programs as real hosts choose them: a program set inside the host's begin/end bracket sounds
// once the bracket closes, with the values the host wrote inside it; and every factory program
// sounds the same whether the host selects it or a saved bank chunk restores it.
#include <algorithm>
#include <sstream>
#include <string>

#include "HostileFixture.h"
#include "engine/ParamNames.h"
#include "support/SanitizedBuild.h"

using namespace hostile;

namespace {
constexpr double kHeld = kSanitizedBuild ? 0.4 : 0.8;

class HostileProgram : public BuiltDataTest
{
protected:
    // Plays the keys for `held` seconds from the current position and returns the left channel.
    static std::vector<float> Play(Instance& one, const std::vector<int>& keys, double held)
    {
        const int64_t start = one.host.Position();
        for (int key : keys) {
            one.host.ScheduleMidi(start, 0x90, static_cast<uint8_t>(key), 100);
            one.host.ScheduleMidi(start + static_cast<int64_t>(held * kRate), 0x80,
                                  static_cast<uint8_t>(key), 0);
        }
        std::vector<float> left, right;
        one.Render(held + 0.1, kRate, left, right);
        return left;
    }
    // A fresh start for the next note: voices stopped, nothing left ringing.
    static void Quiet(Instance& one)
    {
        one.host.Suspend();
        one.host.Resume();
    }
};
} // namespace

TEST_F(HostileProgram, ProgramChosenInsideTheBracketSounds)
{
    // "Deep Bass" (56) sounds A3 an octave low, the initial program at its key: chosen as Ardour
    // does (begin, set, end), the bass is what plays.
    Instance one;
    std::string error;
    ASSERT_TRUE(one.Start(error)) << error;
    auto before = Play(one, {57}, 0.8);
    EXPECT_NEAR(DominantFrequency(SliceSeconds(before, kRate, 0.3, 0.5), kRate) / HzOfKey(57), 1.0,
                0.01);

    one.host.Dispatch(effBeginSetProgram);
    one.host.SetProgram(56);
    one.host.Dispatch(effEndSetProgram);
    ASSERT_EQ(one.host.ProgramName(), "Deep Bass");
    Quiet(one);
    auto after = Play(one, {57}, 0.8);
    const auto held = SliceSeconds(after, kRate, 0.2, 0.6);
    ASSERT_GT(RmsDecibels(held), -60.0);
    EXPECT_NEAR(DominantFrequency(held, kRate) / HzOfKey(45), 1.0, 0.01)
        << "the chosen program sounds";
}

TEST_F(HostileProgram, ValuesWrittenInsideTheBracketStay)
{
    // The host restores a program and then its automation inside one bracket: the volume it wrote
    // after the program number is the one that sounds and that it reads back.
    Instance plain, bracketed;
    std::string error;
    ASSERT_TRUE(plain.Start(error)) << error;
    ASSERT_TRUE(bracketed.Start(error)) << error;
    plain.host.SetProgram(8);
    const float volume = plain.host.GetParameter(kParamVolume);
    ASSERT_GT(volume, 0.3f);
    const double loud =
        RmsDecibels(SliceSeconds(Play(plain, {60}, kHeld), kRate, 0.1, kHeld - 0.1));

    bracketed.host.Dispatch(effBeginSetProgram);
    bracketed.host.SetProgram(8);
    bracketed.host.SetParameter(kParamVolume, volume * 0.5f);
    bracketed.host.Dispatch(effEndSetProgram);
    EXPECT_EQ(bracketed.host.GetParameter(kParamVolume), volume * 0.5f);
    Quiet(bracketed);
    const double quiet =
        RmsDecibels(SliceSeconds(Play(bracketed, {60}, kHeld), kRate, 0.1, kHeld - 0.1));
    EXPECT_LT(quiet, loud - 3.0) << "the value written inside the bracket sounds";
    EXPECT_GT(quiet, -60.0);
}

// The factory bank in eight ranges of sixteen programs, one test each, so that the ranges run
// side by side (each renders 32 fresh instances, which is slow under the sanitizers).
namespace {
constexpr int kProgramsPerRange = 16;

class HostileProgramRange : public HostileProgram, public ::testing::WithParamInterface<int>
{ };
} // namespace

TEST_P(HostileProgramRange, SelectedAndRestoredProgramsSoundTheSame)
{
    // For every factory program: a fresh instance selects it as a host does; another fresh
    // instance gets its program chunk as a restored preset does. Both made the same calls, so the
    // engine's generator (random oscillator phases at every reset) stands at the same place and a
    // chord must sound the same: level within 0.1 dB, half-octave bands within 0.5 dB.
    const int first = GetParam();
    const int end = first + kProgramsPerRange;
    std::vector<std::vector<uint8_t>> chunks(static_cast<size_t>(end));
    {
        // The source instance walks the bank from its start, as before a whole-bank save.
        Instance source;
        std::string error;
        ASSERT_TRUE(source.Start(error)) << error;
        for (int p = 0; p < end; ++p) {
            source.host.SetProgram(p);
            chunks[static_cast<size_t>(p)] = source.host.GetChunk(true);
        }
    }
    std::ostringstream failures;
    for (int p = first; p < end; ++p) {
        Instance a, b;
        std::string error;
        ASSERT_TRUE(a.Start(error)) << error;
        ASSERT_TRUE(b.Start(error)) << error;
        a.host.SetProgram(p);
        b.host.SetChunk(chunks[static_cast<size_t>(p)], true);
        ASSERT_EQ(b.host.ProgramName(), a.host.ProgramName());
        const auto la = Play(a, {48, 60, 64, 67}, kHeld);
        const auto lb = Play(b, {48, 60, 64, 67}, kHeld);
        const auto sa = SliceSeconds(la, kRate, 0.0, kHeld + 0.1);
        const auto sb = SliceSeconds(lb, kRate, 0.0, kHeld + 0.1);
        const double ra = RmsDecibels(sa), rb = RmsDecibels(sb);
        const auto ba = BandLevels(sa, kRate), bb = BandLevels(sb, kRate);
        double worstBand = 0.0;
        const double top = *std::max_element(ba.begin(), ba.end());
        for (size_t i = 0; i < ba.size(); ++i)
            if (ba[i] > top - 40.0) // bands that carry the sound
                worstBand = std::max(worstBand, std::fabs(ba[i] - bb[i]));
        if (!(std::fabs(ra - rb) <= 0.1) || !(worstBand <= 0.5))
            failures << "  " << p << " \"" << a.host.ProgramName() << "\": RMS " << ra << " / "
                     << rb << " dB, band difference " << worstBand << " dB\n";
    }
    EXPECT_TRUE(failures.str().empty()) << "programs that sound different by the two roads:\n"
                                        << failures.str();
}

INSTANTIATE_TEST_SUITE_P(FactoryBank, HostileProgramRange,
                         ::testing::Range(0, 128, kProgramsPerRange),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Programs" + std::to_string(info.param) + "To" +
                                    std::to_string(info.param + kProgramsPerRange - 1);
                         });
