// A chord held behind a MIDI program change that nobody applies while a render thread renders
// back to back, and a program chosen meanwhile (by the host, by the user): the rig that plays such
// rounds and tells by the chord's sound which program played it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "plugin/ProgramChangeWorker.h"
#include "plugin/VSTSynth.h"
#include "support/AudioMeasure.h"
#include "support/TestSynth.h"
#include "support/WindowThreadHost.h"

namespace heldchord {

// The program that plays when the MIDI change arrives, the program chosen over it and the
// program the change asks for. The two tones the first two play: the playing program's
// strongest partial is the fundamental, the chosen program's the third harmonic, so a chord of
// the one is told from a chord of the other by its spectral peak.
constexpr int kPlayingProgram = 40;
constexpr int kChosenProgram = 42;
constexpr int kHeldMidiProgram = 30;
constexpr const char* kPlayingTone = "User\\HeldPlain.ord";
constexpr const char* kChosenTone = "User\\HeldBright.ord";
constexpr int kHoldBlock = 2048;
constexpr int kChordBlock = 2;     // the render call whose events bring the change and the chord
constexpr int kHeldBlocks = 4;     // render calls the chord waits before the choice
constexpr int kSettleBlocks = 3;   // from the choice's return to the measured stretch (139 ms)
constexpr int kMeasuredBlocks = 4; // 186 ms
constexpr int kMaxHoldBlocks = 1 << 16;
constexpr int kHoldRounds = 8;
// Below this a block's peak is the muted fade's end or silence: the chord sounds at about
// -45 dB RMS.
constexpr float kSilentPeak = 1e-4f;

// Writes a steady harmonic tone on 220 Hz (two seconds, eight partials) under its stored name;
// `strongest` is the harmonic 24 dB above the others.
inline void WriteHeldTone(const char* name, int strongest)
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

// Both tones, into the data folder in use.
inline void WriteHeldTones()
{
    ASSERT_NO_FATAL_FAILURE(WriteHeldTone(kPlayingTone, 1));
    ASSERT_NO_FATAL_FAILURE(WriteHeldTone(kChosenTone, 3));
}

// Opens the instance for a host that says it renders in real time (so no render call waits for
// the change) and gives the chosen and the playing program their tones, every partial played;
// the playing program is left current.
inline void OpenWithHeldPrograms(TestSynth& rig)
{
    ASSERT_TRUE(rig.Open(44100.0f, kHoldBlock, &RealTimeThreadHost));
    for (const auto& [program, tone] :
         {std::pair{kChosenProgram, kChosenTone}, std::pair{kPlayingProgram, kPlayingTone}}) {
        rig.SetProgram(program);
        ASSERT_TRUE(rig.Synth().loadAnalysisFile(tone));
        rig.SetParameter(kParamPartials, 1.0f);
    }
}

// The current program's chunk.
inline std::vector<uint8_t> CurrentProgramChunk(const TestSynth& rig)
{
    void* data = nullptr;
    const auto size = rig.Dispatch(effGetChunk, 1, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    return std::vector<uint8_t>(static_cast<const uint8_t*>(data),
                                static_cast<const uint8_t*>(data) + size);
}

inline void SendHeldChord(const TestSynth& rig, bool withChange)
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

inline ChordSound MeasureChord(std::span<const float> samples)
{
    return {RmsDecibels(samples), DominantFrequency(samples, 44100.0)};
}

inline bool SoundsAlike(const ChordSound& a, const ChordSound& b)
{
    return std::fabs(a.decibels - b.decibels) < 1.0 && std::fabs(a.peakHz / b.peakHz - 1.0) < 0.01;
}

// Plays the chord with the program current and measures it as the rounds do.
inline ChordSound PlayChord(TestSynth& rig)
{
    SendHeldChord(rig, false);
    std::vector<float> measured;
    for (int b = 0; b < kSettleBlocks + kMeasuredBlocks; ++b) {
        rig.RenderBlock(kHoldBlock);
        if (b >= kSettleBlocks)
            measured.insert(measured.end(), rig.Left().begin(), rig.Left().begin() + kHoldBlock);
    }
    return MeasureChord(measured);
}

// The chord played by a program chosen before it.
inline ChordSound ChordOf(int program)
{
    TestSynth rig;
    OpenWithHeldPrograms(rig);
    if (::testing::Test::HasFatalFailure())
        return {};
    rig.SetProgram(program);
    rig.RenderBlock(kHoldBlock);
    return PlayChord(rig);
}

// The choice, made on this thread while the render thread renders: it sounds as the chosen
// program does. `blocksGoBy` returns once kHeldBlocks more render calls have gone by.
using HeldChoice = std::function<void(TestSynth& rig, const std::function<void()>& blocksGoBy)>;
// Runs on this thread after each round, once the render thread has ended.
using RoundCheck = std::function<void(TestSynth& rig)>;

// What the rounds found: each a count of rounds.
struct HeldChordRounds
{
    int notHeld = 0;      // the chord was not held until the choice began
    int neverSounded = 0; // silent from the choice on
    int beganBefore = 0;  // began with the program the choice replaced
    int broken = 0;       // began, then fell silent
    int different = 0;    // does not sound as the chosen program plays it
};

// kHoldRounds rounds, each in an instance of its own: a render thread renders back to back (a
// host catching up, or rendering ahead) while a chord waits behind a MIDI program change that
// nobody applies (no idle calls, the worker stopped); this thread then makes the choice. The
// chord should play from then on, from its first block with the chosen program and without a
// break, and sound as it does with the chosen program chosen before it.
inline HeldChordRounds PlayHeldChordRounds(const HeldChoice& choose, const RoundCheck& check)
{
    HeldChordRounds found;
    const ChordSound chosen = ChordOf(kChosenProgram);
    const ChordSound playing = ChordOf(kPlayingProgram);
    EXPECT_FALSE(SoundsAlike(chosen, playing)) << "the programs sound alike";
    if (::testing::Test::HasFailure())
        return found;
    // The spectral peak of a chord's first block, however little of the block it fills, lies
    // nearer to the peak of the program that plays it than to the other's.
    auto beganWithChoice = [&](double peakHz) {
        return std::fabs(std::log(peakHz / chosen.peakHz)) <
               std::fabs(std::log(peakHz / playing.peakHz));
    };
    std::vector<float> peaks(kMaxHoldBlocks);
    std::vector<float> onset(kHoldBlock);
    std::vector<float> measured(static_cast<size_t>(kMeasuredBlocks) * kHoldBlock);
    for (int round = 0; round < kHoldRounds; ++round) {
        TestSynth rig;
        OpenWithHeldPrograms(rig);
        if (::testing::Test::HasFatalFailure())
            return found;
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
        // The choosing thread is not in step with the audio thread: blocks may go by between
        // the calls of one choice.
        choose(rig, [&] { renderOn(kHeldBlocks); });
        const long chose = blocks.load();
        measureFrom.store(chose + kSettleBlocks);
        renderOn(kSettleBlocks + kMeasuredBlocks);
        stop.store(true);
        audio.join();
        const long rendered = blocks.load();
        EXPECT_LE(rendered, kMaxHoldBlocks) << "the choice took too long to measure";
        if (rendered > kMaxHoldBlocks)
            return found;
        check(rig);

        const auto first = std::find_if(peaks.begin(), peaks.begin() + rendered,
                                        [](float peak) { return peak >= kSilentPeak; });
        found.notHeld += pending && first - peaks.begin() >= choosing ? 0 : 1;
        if (first == peaks.begin() + rendered) {
            ++found.neverSounded;
            continue;
        }
        found.beganBefore += beganWithChoice(DominantFrequency(onset, 44100.0)) ? 0 : 1;
        found.broken += std::any_of(first, peaks.begin() + rendered,
                                    [](float peak) { return peak < kSilentPeak; })
                            ? 1
                            : 0;
        found.different += SoundsAlike(MeasureChord(measured), chosen) ? 0 : 1;
    }
    return found;
}

// Every round held the chord until the choice and played it whole with the chosen program.
inline void ExpectHeldChordPlayedWithTheChoice(const HeldChordRounds& found)
{
    EXPECT_EQ(found.notHeld, 0) << "rounds of " << kHoldRounds << " where the change held nothing";
    EXPECT_EQ(found.neverSounded, 0) << "rounds of " << kHoldRounds << " silent after the choice";
    EXPECT_EQ(found.beganBefore, 0)
        << "rounds of " << kHoldRounds << " where the chord began with the replaced program";
    EXPECT_EQ(found.broken, 0) << "rounds of " << kHoldRounds << " where the chord broke off";
    EXPECT_EQ(found.different, 0) << "rounds of " << kHoldRounds
                                  << " not sounding with the chosen program";
}

} // namespace heldchord
