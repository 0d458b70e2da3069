// A MIDI program change played through our host as Ardour plays a MIDI track: no editor, no idle
// call ever, blocks paced in real time. The program sounds as if the host had chosen it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MidiRenderTest.h"
#include "support/AudioMeasure.h"

namespace {

constexpr int kChangedProgram = 44; // "Glass Bell Hall" of our factory bank
constexpr double kRate = 44100.0;
constexpr double kNoteStart = 0.25; // seconds
// Renders of one program whose changes came at different blocks before the note differ by
// about 1e-7 (what the shared reverb held of the silence before); a program that did not
// change differs by more than 0.1.
constexpr float kSameSound = 1e-5f;

// A format-0 MIDI file at 96 ticks a quarter note (120 bpm): with `programChange`, a change to
// kChangedProgram at once; C4 from kNoteStart for half a second.
std::vector<uint8_t> PhraseFile(bool programChange)
{
    std::vector<uint8_t> track;
    if (programChange)
        track.insert(track.end(), {0x00, 0xC0, kChangedProgram});
    track.insert(track.end(), {0x30, 0x90, 60, 110,      // half a quarter later (0.25 s)
                               0x60, 0x80, 60, 0,        // a quarter (0.5 s) held
                               0x00, 0xFF, 0x2F, 0x00}); // end of track
    std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

class ProgramChangeWithoutIdle : public MidiRenderTest
{
protected:
    // The left channel of the phrase rendered by our host with the extra options.
    std::vector<float> Render(bool change, const std::vector<std::string>& extra)
    {
        return RenderMidi(PhraseFile(change), extra);
    }
};

// The largest difference between two renders from `from` on.
float LargestDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from)
{
    float largest = 0.0f;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return a.size() == b.size() ? largest : INFINITY;
}

} // namespace

TEST_F(ProgramChangeWithoutIdle, MidiProgramChangeSoundsAsTheHostsChoice)
{
    // The change comes a quarter of a second before the note: the note sounds as under the
    // program the host chose, not as under the program that played before.
    const std::vector<float> changed = Render(true, {"--no-idle", "--realtime"});
    const std::vector<float> chosen = Render(false, {"--program", std::to_string(kChangedProgram)});
    const std::vector<float> before = Render(false, {});
    const size_t note = static_cast<size_t>(kNoteStart * kRate);
    ASSERT_GT(PeakLevel(Slice(chosen, note, chosen.size() - note)), 0.01f);
    // The test tells the two programs apart.
    ASSERT_GT(LargestDifference(before, chosen, note), 0.01f);
    EXPECT_LT(LargestDifference(changed, chosen, note), kSameSound)
        << "differs from the host's choice by " << LargestDifference(changed, chosen, note)
        << "; from the program before the change by " << LargestDifference(changed, before, note);
}
