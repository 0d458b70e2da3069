// A host that says nothing of how it renders and renders as fast as the plug-in can (an export)
// plays the notes behind MIDI program changes made after the first second exactly at their own
// time: its output from then on is the output of a host that says it renders offline (this
// program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"
#include "support/TimedMidi.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kExportRate = 44100;
constexpr int kExportCall = 512;
constexpr long kExportFirstChange = kExportRate + 1000; // past the first second
constexpr long kExportChangeFrames = 13230;             // a change every 0.3 s
constexpr int kExportChanges = 8;
constexpr long kExportNote = 4410; // each change's chord sounds 0.1 s
// The factory programs that take longest to apply (Finger Bass, 10 ms and more) and the first,
// in turn: a hold long enough that a render that does not wait moves the chord behind it.
constexpr int kExportPrograms[2] = {64, 0};

std::vector<TimedMidi> ExportStream()
{
    std::vector<TimedMidi> events;
    for (int n = 0; n < kExportChanges; ++n) {
        const long at = kExportFirstChange + n * kExportChangeFrames;
        const int key = 48 + 5 * n;
        events.push_back({at, {0xC0, kExportPrograms[n % 2], 0}});
        events.push_back({at, {0x90, key, 100}});
        events.push_back({at, {0x90, key + 7, 90}});
        events.push_back({at + kExportNote, {0x80, key, 0}});
        events.push_back({at + kExportNote, {0x80, key + 7, 0}});
    }
    SortByFrame(events);
    return events;
}

// What a render of the stream gives from the call that holds the first change on: the left
// channel, and after each call every voice's envelopes (zero for a free voice), which tell when
// each note began and was released even where the programs are silent (a build without data).
struct ExportTake
{
    std::vector<float> left;
    std::vector<float> envelopes;
    size_t calls = 0;
};

// The stream rendered back to back in calls of kExportCall frames by a host answering `host`.
ExportTake RenderExport(audioMasterCallback host)
{
    TestSynth rig;
    EXPECT_TRUE(rig.Open(static_cast<float>(kExportRate), kExportCall, host));
    const CEngineData& d = rig.Engine().Data;
    const std::vector<TimedMidi> events = ExportStream();
    const long end = kExportFirstChange + kExportChanges * kExportChangeFrames;
    ExportTake take;
    size_t next = 0;
    for (long f = 0; f < end; f += kExportCall) {
        SendFrames(rig, events, next, f, kExportCall);
        rig.RenderBlock(kExportCall);
        if (f + kExportCall <= kExportFirstChange)
            continue;
        ++take.calls;
        take.left.insert(take.left.end(), rig.Left().begin(), rig.Left().begin() + kExportCall);
        for (int v = 0; v < kEngineVoices; ++v)
            for (const auto& env : d.Voices[v].Env)
                take.envelopes.push_back(d.VoiceState[v] == kVoiceFree ? 0.0f : env.Value);
    }
    return take;
}

// The first call (counted from the one that holds the first change) after which the two takes
// differ; the number of calls when they never do.
size_t FirstDifference(const ExportTake& a, const ExportTake& b)
{
    const size_t perCall = a.envelopes.size() / std::max<size_t>(a.calls, 1);
    for (size_t c = 0; c < a.calls; ++c) {
        const auto left = a.left.begin() + static_cast<long>(c * kExportCall);
        const auto envelopes = a.envelopes.begin() + static_cast<long>(c * perCall);
        if (!std::equal(left, left + kExportCall,
                        b.left.begin() + static_cast<long>(c * kExportCall)) ||
            !std::equal(envelopes, envelopes + static_cast<long>(perCall),
                        b.envelopes.begin() + static_cast<long>(c * perCall)))
            return c;
    }
    return a.calls;
}

// The factory bank and its spectra installed. A build of the threaded tests alone (the
// ThreadSanitizer build) makes no data: its programs apply as built, quicker.
class ExportThatSaysNothing : public BuiltDataTest
{
protected:
    ExportThatSaysNothing() { mDataRequired = false; }
};

} // namespace

TEST_F(ExportThatSaysNothing, PlaysTheNotesBehindChangesAsAnOfflineRender)
{
    const ExportTake offline = RenderExport(&OfflineThreadHost);
    const ExportTake unsaid = RenderExport(&WindowThreadHost);
    ASSERT_EQ(unsaid.calls, offline.calls);
    ASSERT_EQ(unsaid.envelopes.size(), offline.envelopes.size());
    ASSERT_GT(*std::max_element(offline.envelopes.begin(), offline.envelopes.end()), 0.01f)
        << "the chords play";
    const size_t first = FirstDifference(offline, unsaid);
    EXPECT_EQ(first, offline.calls)
        << "the render differs from the offline render from "
        << static_cast<double>(first * kExportCall) / kExportRate << " s after the first change on";
}
