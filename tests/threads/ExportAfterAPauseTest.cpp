// A host that says nothing of how it renders plays in real time, then stops calling for a second,
// or switches the plug-in off for a second (its calls meanwhile rendering nothing) and on again,
// and then exports as fast as it renders: the export is judged by its own pace from its first
// moments, so the notes behind the MIDI program changes it makes from its first second on play
// exactly as in an offline render of the same calls, at host call sizes from 64 to 4096 frames
// (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "support/BuiltDataTest.h"
#include "support/TestSynth.h"
#include "support/TimedMidi.h"
#include "support/WindowThreadHost.h"

namespace {

constexpr int kPauseRate = 44100;
constexpr double kPlayedSeconds = 1.25;
constexpr double kPauseSeconds = 1.0;
// The export's changes, each with a chord: from a second into it, every 0.4 s.
constexpr double kFirstChangeSeconds = 1.0;
constexpr double kChangeSeconds = 0.4;
constexpr int kPauseChanges = 3;
constexpr int kPausePrograms[2] = {64, 0};

struct PauseCase
{
    const char* name;
    int call;
    bool switchedOff; // switched off and on for the pause, calls going on (else no call at all)
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

const PauseCase kPauseCases[] = {
    {"Pause64", 64, false},          {"Pause256", 256, false},   {"Pause1024", 1024, false},
    {"Pause2048", 2048, false},      {"Pause4096", 4096, false}, {"SwitchedOff256", 256, true},
    {"SwitchedOff4096", 4096, true},
};

// Whole calls of `call` frames covering `seconds`.
long CallsFor(double seconds, int call)
{
    return static_cast<long>(seconds * kPauseRate / call) + 1;
}

std::vector<TimedMidi> ExportEvents(long from)
{
    std::vector<TimedMidi> events;
    for (int n = 0; n < kPauseChanges; ++n) {
        const long at =
            from + static_cast<long>((kFirstChangeSeconds + n * kChangeSeconds) * kPauseRate);
        const int key = 50 + 5 * n;
        events.push_back({at, {0xC0, kPausePrograms[n % 2], 0}});
        events.push_back({at, {0x90, key, 100}});
        events.push_back({at, {0x90, key + 4, 90}});
        events.push_back({at + 4410, {0x80, key, 0}});
        events.push_back({at + 4410, {0x80, key + 4, 0}});
    }
    SortByFrame(events);
    return events;
}

// The export from its first change on: the left channel and, after each call, every voice's
// envelopes (zero for a free voice).
struct PauseTake
{
    std::vector<float> left;
    std::vector<float> envelopes;
};

// Plays the stream: paced calls (real time: the host says nothing) or back to back (offline: the
// host says so), the pause, then the export back to back.
PauseTake Render(const PauseCase& c, bool realTime)
{
    TestSynth rig;
    EXPECT_TRUE(rig.Open(static_cast<float>(kPauseRate), c.call,
                         realTime ? &WindowThreadHost : &OfflineThreadHost));
    using Clock = std::chrono::steady_clock;
    const Clock::duration callTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(c.call) / kPauseRate));
    Clock::time_point nextCall = Clock::now();
    const auto pacedCall = [&] {
        rig.RenderBlock(c.call);
        if (realTime) {
            nextCall += callTime;
            std::this_thread::sleep_until(nextCall);
        }
    };
    for (long k = 0; k < CallsFor(kPlayedSeconds, c.call); ++k)
        pacedCall();
    if (c.switchedOff) {
        rig.Suspend();
        for (long k = 0; k < CallsFor(kPauseSeconds, c.call); ++k)
            pacedCall();
        rig.Resume();
    } else if (realTime) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kPauseSeconds));
    }
    const long from = CallsFor(kPlayedSeconds, c.call) * c.call;
    const std::vector<TimedMidi> events = ExportEvents(from);
    const long firstChange = events.front().frame;
    const long end = events.back().frame + 4410;
    const CEngineData& d = rig.Engine().Data;
    PauseTake take;
    size_t nextEvent = 0;
    for (long f = from; f < end; f += c.call) {
        SendFrames(rig, events, nextEvent, f, c.call);
        rig.RenderBlock(c.call);
        if (f + c.call <= firstChange)
            continue;
        take.left.insert(take.left.end(), rig.Left().begin(), rig.Left().begin() + c.call);
        for (int v = 0; v < kEngineVoices; ++v)
            for (const auto& env : d.Voices[v].Env)
                take.envelopes.push_back(d.VoiceState[v] == kVoiceFree ? 0.0f : env.Value);
    }
    return take;
}

// The factory bank and its spectra installed, so that the programs take as long to apply as they
// do for a user; the threaded tests' own build makes no data, and its programs apply as built.
class ExportAfterAPause : public BuiltDataTest, public ::testing::WithParamInterface<PauseCase>
{
protected:
    ExportAfterAPause() { mDataRequired = false; }
};

} // namespace

TEST_P(ExportAfterAPause, PlaysTheNotesBehindChangesAsAnOfflineRender)
{
    const PauseCase& c = GetParam();
    const PauseTake offline = Render(c, false);
    const PauseTake exported = Render(c, true);
    ASSERT_EQ(exported.envelopes.size(), offline.envelopes.size());
    ASSERT_GT(*std::max_element(offline.envelopes.begin(), offline.envelopes.end()), 0.01f)
        << "the chords play";
    const size_t perCall = offline.envelopes.size() / (offline.left.size() / c.call);
    size_t differing = 0;
    for (size_t k = 0; k < offline.left.size() / c.call; ++k) {
        const auto left = static_cast<long>(k * c.call);
        const auto envelopes = static_cast<long>(k * perCall);
        if (!std::equal(offline.left.begin() + left, offline.left.begin() + left + c.call,
                        exported.left.begin() + left) ||
            !std::equal(offline.envelopes.begin() + envelopes,
                        offline.envelopes.begin() + envelopes + static_cast<long>(perCall),
                        exported.envelopes.begin() + envelopes))
            ++differing;
    }
    EXPECT_EQ(differing, 0u) << "calls of the export that differ from the offline render";
}

INSTANTIATE_TEST_SUITE_P(Hosts, ExportAfterAPause, ::testing::ValuesIn(kPauseCases),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                             return std::string(info.param.name);
                         });
