// Pitch bend heard in the audio: for a note started through the MIDI handler, full-up bend raises
// what the engine renders by the part's bend range.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"
#include "osc/OscTestSupport.h"
#include "support/AudioMeasure.h"

namespace {
constexpr float kSemitoneUnits = 1.0f / 192.0f; // one semitone in the engine's pitch units
constexpr int kBendRangeSlot = 41;

// The dominant frequency of the engine's left output over the last `size` samples of a run.
double MeasureDominant(CEngine& e, int blocks, size_t size)
{
    const osctest::Capture c = osctest::RunBlocks(e, blocks);
    return DominantFrequency(Slice(c.outLeft, c.outLeft.size() - size, size), osctest::kRate);
}
} // namespace

// A pure A4 tone: full-up bend (14-bit 16383) moves the pitch from where the centred wheel puts
// it by the bend range's share above the centre, for a table of ranges.
TEST(PitchBend, MovesRenderedPitchByBendRange)
{
    const float ranges[] = {4.0f, 24.0f}; // full wheel travel in semitones: +-2 and +-12
    for (float range : ranges) {
        SCOPED_TRACE(range);
        std::unique_ptr<CEngine> engine = osctest::MakeOscEngine();
        CEngine& e = *engine;
        e.Data.MixValues[0][kMixVoices].i = e.Data.VoiceCount;
        osctest::MakeHarmonicDataSet(e.DataSets[0], 440.0f, 4, 0.1f,
                                     [](int k) { return k == 1 ? 0.5f : 0.0f; });
        osctest::SetSlot(e, kBendRangeSlot, range * kSemitoneUnits);
        CMIDI midi(&e, nullptr);

        midi.ProcessEvent(0, 0xE0, 0, 64, 0, -1, 0, 0);   // wheel centred
        midi.ProcessEvent(0, 0x90, 69, 100, 0, -1, 0, 0); // A4
        constexpr size_t kSize = 16384;
        const double centred = MeasureDominant(e, 200, kSize);

        midi.ProcessEvent(0, 0xE0, 0x7F, 0x7F, 0, -1, 0, 0); // 16383: full up
        const double bent = MeasureDominant(e, 200, kSize);

        ASSERT_GT(centred, 0.0);
        ASSERT_GT(bent, 0.0);
        const double upSemitones = range * (16383.0 / 16384.0 - 0.5);
        const double measuredSemitones = 12.0 * std::log2(bent / centred);
        EXPECT_NEAR(measuredSemitones, upSemitones, 0.05) << centred << " Hz -> " << bent << " Hz";
    }
}
