// A host that chooses a program itself (its program bracket, its program call, a chunk) while
// MIDI program changes wait to be applied or wait behind one another in the MIDI stream: none
// of those changes is applied after the host's choice, which stands, and a chord held behind
// such a change while a render thread renders back to back plays once the choice is made, whole
// and with the host's program (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTEditor.h"
#include "plugin/VSTSynth.h"
#include "WindowThreadHost.h"
#include "support/AudioMeasure.h"
#include "support/TempDataFolder.h"
#include "support/TestSynth.h"

namespace {

constexpr int kHostsChoice = 42;
constexpr int kChoiceBlock = 256;

enum class EChoice
{
    Bracket,     // begin, set program, end
    ProgramCall, // the host's program call alone
    ProgramChunk // a program chunk restored into the current program
};

struct ChoiceCase
{
    const char* name;
    int before;      // MIDI changes that came before the host began to choose
    int inside;      // MIDI changes that came while it chose (inside its bracket)
    bool editorOpen; // the editor is open and never ticked (the worker serves the changes)
    EChoice choice;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChoiceCase kChoiceCases[] = {
    {"TwoInsideOneBracket", 0, 2, false, EChoice::Bracket},
    {"ThreeInsideOneBracket", 0, 3, false, EChoice::Bracket},
    {"OneWaitingAndOneInsideTheBracket", 1, 1, true, EChoice::Bracket},
    {"TwoWaitingBeforeTheProgramCall", 2, 0, true, EChoice::ProgramCall},
    {"TwoWaitingBeforeAProgramChunk", 2, 0, true, EChoice::ProgramChunk},
};

class TheHostsChoice : public ::testing::TestWithParam<ChoiceCase>
{ };

// The host chooses kHostsChoice by one road; inside its bracket `meanwhile` runs between its
// program call and the bracket's end.
template <typename Meanwhile>
void ChooseTheHostsProgram(TestSynth& rig, EChoice choice, std::vector<uint8_t>& chunk,
                           Meanwhile meanwhile)
{
    switch (choice) {
    case EChoice::Bracket:
        rig.Dispatch(effBeginSetProgram);
        rig.SetProgram(kHostsChoice);
        meanwhile();
        rig.Dispatch(effEndSetProgram);
        break;
    case EChoice::ProgramCall: rig.SetProgram(kHostsChoice); break;
    case EChoice::ProgramChunk:
        rig.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        break;
    }
}

} // namespace

TEST_P(TheHostsChoice, StandsAgainstEveryMidiChangeReceivedBeforeIt)
{
    const ChoiceCase& c = GetParam();
    // The program chunk the host restores: program kHostsChoice of a quiet instance, and its name.
    std::vector<uint8_t> chunk;
    char choiceName[kVstMaxProgNameLen + 1] = {};
    {
        TestSynth quiet;
        quiet.host.vendor = "Other";
        ASSERT_TRUE(quiet.Open(44100.0f, kChoiceBlock));
        quiet.SetProgram(kHostsChoice);
        void* data = nullptr;
        const auto size = quiet.Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        quiet.Dispatch(effGetProgramName, 0, 0, choiceName);
    }
    TestSynth rig;
    rig.host.vendor = "Other";
    ASSERT_TRUE(rig.Open(44100.0f, kChoiceBlock));
    rig.RenderBlock(kChoiceBlock);
    if (c.editorOpen) {
        ASSERT_EQ(rig.Dispatch(effEditOpen), 1);
    }

    // Each change comes with a note in a block of its own, so none directly follows another.
    int program = 10;
    auto sendChanges = [&](int count) {
        for (int i = 0; i < count; ++i) {
            rig.SendMidi({{0xC0, program++, 0}, {0x90, 60 + i, 100}});
            rig.RenderBlock(kChoiceBlock);
        }
    };
    sendChanges(c.before);
    ChooseTheHostsProgram(rig, c.choice, chunk, [&] { sendChanges(c.inside); });
    // Whoever serves changes now (the worker, the editor's tick) finds none left to apply over
    // the choice, however long the stream goes on.
    if (c.editorOpen) {
        rig.Dispatch(effEditIdle);
        rig.Dispatch(effEditClose);
    }
    for (int b = 0; b < 40; ++b) {
        rig.RenderBlock(kChoiceBlock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A chunk is restored into the current program, which a change applied before it may have
    // made another: its name tells the host's choice.
    if (c.choice != EChoice::ProgramChunk) {
        EXPECT_EQ(rig.Dispatch(effGetProgram), kHostsChoice);
    }
    char name[kVstMaxProgNameLen + 1] = {};
    rig.Dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, choiceName);
    EXPECT_TRUE(rig.Synth().GetEditorHost()->GetProgramMessages().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TheHostsChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The program that plays when the MIDI change arrives, and the two tones the programs play: the
// playing program's strongest partial is the fundamental, the host's choice's the third harmonic,
// so a chord of the one is told from a chord of the other by its spectral peak.
constexpr int kPlayingProgram = 40;
constexpr int kHeldMidiProgram = 30;
constexpr const char* kPlayingTone = "User\\HeldPlain.ord";
constexpr const char* kChosenTone = "User\\HeldBright.ord";
constexpr int kHoldBlock = 2048;
constexpr int kChordBlock = 2;     // the render call whose events bring the change and the chord
constexpr int kHeldBlocks = 4;     // render calls the chord waits before the host chooses
constexpr int kSettleBlocks = 3;   // from the host's return to the measured stretch (139 ms)
constexpr int kMeasuredBlocks = 4; // 186 ms
constexpr int kMaxHoldBlocks = 1 << 16;
constexpr int kHoldRounds = 8;
// Below this a block's peak is the muted fade's end or silence: the chord sounds at about
// -45 dB RMS.
constexpr float kSilentPeak = 1e-4f;

// Writes a steady harmonic tone on 220 Hz (two seconds, eight partials) under its stored name;
// `strongest` is the harmonic 24 dB above the others.
void WriteHeldTone(const char* name, int strongest)
{
    constexpr int kFrames = 200;
    constexpr int kSlots = 9;
    CResynator tone;
    tone.SetSampleRate(44100.0f);
    tone.Allocate(kFrames, kSlots, 220.0f, 0.01f, name);
    for (int k = 1; k < kSlots; ++k)
        tone.InitPartial(k);
    for (int f = 0; f < kFrames; ++f) {
        for (int k = 1; k < kSlots; ++k)
            tone.SetPartialPoint(220.0f * static_cast<float>(k), k == strongest ? -6.0f : -30.0f,
                                 0.0f, k, f);
        tone.SetFrameLevel(0.5f, f);
    }
    for (int k = 1; k < kSlots; ++k) {
        tone.ClosePartial(k);
        tone.SetPartialBase(k, 220.0f * static_cast<float>(k), 0.0f);
    }
    tone.ComputeWeights();
    tone.SetHarmonic(true);
    tone.SetHasData(true);
    std::string failure;
    ASSERT_TRUE(WriteSpectrumFile(tone, false, &failure)) << failure;
}

// Opens the instance for a host that says it renders in real time (so no render call waits for
// the change) and gives the host's choice and the playing program their tones, every partial
// played; the playing program is left current.
void OpenWithHeldPrograms(TestSynth& rig)
{
    ASSERT_TRUE(rig.Open(44100.0f, kHoldBlock, &RealTimeThreadHost));
    for (const auto& [program, tone] :
         {std::pair{kHostsChoice, kChosenTone}, std::pair{kPlayingProgram, kPlayingTone}}) {
        rig.SetProgram(program);
        ASSERT_TRUE(rig.Synth().loadAnalysisFile(tone));
        rig.SetParameter(kParamPartials, 1.0f);
    }
}

void SendHeldChord(const TestSynth& rig, bool withChange)
{
    std::vector<TestSynth::Midi> events;
    if (withChange)
        events.push_back({0xC0, kHeldMidiProgram, 0});
    for (int key : {57, 60, 64})
        events.push_back({0x90, key, 100});
    rig.SendMidi(events);
}

struct ChordSound
{
    double decibels = 0.0; // RMS
    double peakHz = 0.0;   // the strongest spectral peak
};

ChordSound MeasureChord(std::span<const float> samples)
{
    return {RmsDecibels(samples), DominantFrequency(samples, 44100.0)};
}

bool SoundsAlike(const ChordSound& a, const ChordSound& b)
{
    return std::fabs(a.decibels - b.decibels) < 1.0 && std::fabs(a.peakHz / b.peakHz - 1.0) < 0.01;
}

// The chord played by a program chosen before it, measured as the rounds measure it.
ChordSound ChordOf(int program)
{
    TestSynth rig;
    OpenWithHeldPrograms(rig);
    if (::testing::Test::HasFatalFailure())
        return {};
    rig.SetProgram(program);
    rig.RenderBlock(kHoldBlock);
    SendHeldChord(rig, false);
    std::vector<float> measured;
    for (int b = 0; b < kSettleBlocks + kMeasuredBlocks; ++b) {
        rig.RenderBlock(kHoldBlock);
        if (b >= kSettleBlocks)
            measured.insert(measured.end(), rig.Left().begin(), rig.Left().begin() + kHoldBlock);
    }
    return MeasureChord(measured);
}

class TheHostsChoiceDuringAHold : public ::testing::TestWithParam<EChoice>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WriteHeldTone(kPlayingTone, 1));
        ASSERT_NO_FATAL_FAILURE(WriteHeldTone(kChosenTone, 3));
    }

    TempDataFolder mFolder; // the tones' data folder
};

} // namespace

TEST_P(TheHostsChoiceDuringAHold, PlaysTheHeldChordWholeWithTheHostsProgram)
{
    // A render thread renders back to back (a host catching up, or rendering ahead) while a chord
    // waits behind a MIDI program change that nobody applies (no idle calls, the worker
    // stopped); the host's thread then chooses a program. The change is dropped, and the chord
    // plays from then on, from its first block with the host's program and without a break, and
    // sounds as it does with the host's program chosen before it.
    const EChoice choice = GetParam();
    const ChordSound chosen = ChordOf(kHostsChoice);
    const ChordSound playing = ChordOf(kPlayingProgram);
    ASSERT_FALSE(SoundsAlike(chosen, playing)) << "the programs sound alike";
    // The spectral peak of a chord's first block, however little of the block it fills, lies
    // nearer to the peak of the program that plays it than to the other's.
    auto beganWithChoice = [&](double peakHz) {
        return std::fabs(std::log(peakHz / chosen.peakHz)) <
               std::fabs(std::log(peakHz / playing.peakHz));
    };
    std::vector<uint8_t> chunk;
    {
        TestSynth source;
        ASSERT_NO_FATAL_FAILURE(OpenWithHeldPrograms(source));
        source.SetProgram(kHostsChoice);
        void* data = nullptr;
        const auto size = source.Dispatch(effGetChunk, 1, 0, &data);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }

    int notHeld = 0;      // the chord was not held until the host began to choose
    int neverSounded = 0; // silent from the host's choice on
    int beganBefore = 0;  // began with the program the host's choice replaced
    int broken = 0;       // began, then fell silent
    int different = 0;    // does not sound as the host's program plays it
    std::vector<float> peaks(kMaxHoldBlocks);
    std::vector<float> onset(kHoldBlock);
    std::vector<float> measured(static_cast<size_t>(kMeasuredBlocks) * kHoldBlock);
    for (int round = 0; round < kHoldRounds; ++round) {
        TestSynth rig;
        ASSERT_NO_FATAL_FAILURE(OpenWithHeldPrograms(rig));
        // Nobody applies the change: the host sends no idle calls and the worker is stopped.
        rig.Synth().GetProgramWorker()->Stop();
        std::atomic<bool> stop{false};
        std::atomic<long> blocks{0};
        std::atomic<long> measureFrom{LONG_MAX};
        std::thread audio([&] {
            std::vector<float> left(kHoldBlock), right(kHoldBlock);
            float* outputs[2] = {left.data(), right.data()};
            AEffect* effect = rig.Effect();
            bool heard = false;
            for (long b = 0; !stop.load(); ++b) {
                if (b == kChordBlock)
                    SendHeldChord(rig, true);
                effect->processReplacing(effect, nullptr, outputs, kHoldBlock);
                const float peak = PeakLevel(left);
                if (b < kMaxHoldBlocks)
                    peaks[static_cast<size_t>(b)] = peak;
                if (!heard && peak >= kSilentPeak)
                    std::copy(left.begin(), left.end(), onset.begin());
                heard = heard || peak >= kSilentPeak;
                const long into = b - measureFrom.load();
                if (into >= 0 && into < kMeasuredBlocks)
                    std::copy(left.begin(), left.end(),
                              measured.begin() + into * static_cast<long>(kHoldBlock));
                blocks.store(b + 1);
            }
        });
        auto renderOn = [&](long count) {
            const long from = blocks.load();
            while (blocks.load() < from + count)
                std::this_thread::yield();
        };
        while (blocks.load() < kChordBlock + 1)
            std::this_thread::yield();
        renderOn(kHeldBlocks);
        const bool pending = rig.Synth().ProgramChangePending();
        const long choosing = blocks.load();
        // The host's user-interface thread is not in step with its audio thread: blocks go by
        // between the calls of its bracket.
        ChooseTheHostsProgram(rig, choice, chunk, [&] { renderOn(kHeldBlocks); });
        const long chose = blocks.load();
        measureFrom.store(chose + kSettleBlocks);
        renderOn(kSettleBlocks + kMeasuredBlocks);
        stop.store(true);
        audio.join();
        const long rendered = blocks.load();
        ASSERT_LE(rendered, kMaxHoldBlocks) << "the host's call took too long to measure";
        EXPECT_EQ(rig.Dispatch(effGetProgram),
                  choice == EChoice::ProgramChunk ? kPlayingProgram : kHostsChoice);

        const auto first = std::find_if(peaks.begin(), peaks.begin() + rendered,
                                        [](float peak) { return peak >= kSilentPeak; });
        notHeld += pending && first - peaks.begin() >= choosing ? 0 : 1;
        if (first == peaks.begin() + rendered) {
            ++neverSounded;
            continue;
        }
        beganBefore += beganWithChoice(DominantFrequency(onset, 44100.0)) ? 0 : 1;
        broken += std::any_of(first, peaks.begin() + rendered,
                              [](float peak) { return peak < kSilentPeak; })
                      ? 1
                      : 0;
        different += SoundsAlike(MeasureChord(measured), chosen) ? 0 : 1;
    }
    EXPECT_EQ(notHeld, 0) << "rounds of " << kHoldRounds << " where the change held nothing";
    EXPECT_EQ(neverSounded, 0) << "rounds of " << kHoldRounds << " silent after the host chose";
    EXPECT_EQ(beganBefore, 0) << "rounds of " << kHoldRounds
                              << " where the chord began with the replaced program";
    EXPECT_EQ(broken, 0) << "rounds of " << kHoldRounds << " where the chord broke off";
    EXPECT_EQ(different, 0) << "rounds of " << kHoldRounds
                            << " not sounding with the host's program";
}

INSTANTIATE_TEST_SUITE_P(Hosts, TheHostsChoiceDuringAHold,
                         ::testing::Values(EChoice::Bracket, EChoice::ProgramCall,
                                           EChoice::ProgramChunk),
                         [](const ::testing::TestParamInfo<EChoice>& info) {
                             switch (info.param) {
                             case EChoice::Bracket: return std::string("Bracket");
                             case EChoice::ProgramCall: return std::string("ProgramCall");
                             case EChoice::ProgramChunk: return std::string("ProgramChunk");
                             }
                             return std::string();
                         });
