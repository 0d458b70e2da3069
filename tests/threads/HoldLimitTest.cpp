// MIDI program changes half a second apart that nobody applies (the worker stopped and no idle
// call, as while a host keeps its program bracket open), rendered in real time: the hold's limit of
// a second counts from the first change that waits, so no note plays more than that second (and a
// call) after its time, and what the hold kept plays on the catch-up line, not in one block (this
// program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/MIDI.h"
#include "support/ChangeStreams.h"
#include "support/NoteLog.h"
#include "support/TimedMidi.h"

namespace {

constexpr int kLimitCall = 256;
constexpr int kLimitChanges = 6;
constexpr long kLimitFirstChange = 8820; // 0.2 s
constexpr long kLimitChangeFrames = 22050;

std::vector<TimedMidi> LimitStream(long& end)
{
    std::vector<TimedMidi> events;
    for (int n = 0; n < kLimitChanges; ++n)
        events.push_back({kLimitFirstChange + n * kLimitChangeFrames, {0xC0, n % 2 ? 100 : 44, 0}});
    // A 50 ms note every 100 ms, the first right after the first change.
    end = kLimitFirstChange + kLimitChanges * kLimitChangeFrames;
    for (long f = kLimitFirstChange + 441; f < end; f += 4410) {
        const int key = 48 + static_cast<int>(f / 4410) % 36;
        events.push_back({f, {0x90, key, 100}});
        events.push_back({f + 2205, {0x80, key, 0}});
    }
    SortByFrame(events);
    return events;
}

std::vector<Sounded> PlayLimitStream(changestreams::EServe serve)
{
    long end = 0;
    const std::vector<TimedMidi> events = LimitStream(end);
    changestreams::StreamHost host(kLimitCall, serve);
    while (host.Frame() < end + 44100)
        host.PlayCall(events);
    return host.Notes().Notes();
}

} // namespace

TEST(HoldLimit, ChangesNobodyAppliesHoldNoNoteLongerThanASecond)
{
    const std::vector<Sounded> written = PlayLimitStream(changestreams::EServe::Offline);
    const std::vector<Sounded> played = PlayLimitStream(changestreams::EServe::Nobody);
    ASSERT_FALSE(written.empty());
    // The limit in blocks, and a call more for the call it ends in.
    const double second = std::chrono::duration<double>(CMIDI::kProgramHoldLimit).count();
    const int32_t limit = static_cast<int32_t>(second * 44100.0 / 128.0) + kLimitCall / 128 + 2;
    std::vector<bool> taken(played.size());
    int lost = 0;
    int32_t latest = 0;
    int halved = 0;
    for (const Sounded& w : written) {
        bool found = false;
        for (size_t i = 0; i < played.size() && !found; ++i) {
            const Sounded& p = played[i];
            if (taken[i] || p.key != w.key || p.first < w.first || p.first > w.first + 2 * limit)
                continue;
            taken[i] = found = true;
            latest = std::max(latest, p.first - w.first);
            halved += 2 * (p.end - p.first) < (w.end - w.first) - 1 ? 1 : 0;
        }
        lost += found ? 0 : 1;
    }
    EXPECT_EQ(lost, 0) << "notes lost";
    EXPECT_LE(latest, limit) << "a note played " << latest << " blocks late";
    // The held notes played on the catch-up line, each at least half as long as written.
    EXPECT_EQ(halved, 0) << "notes shorter than half their length";
}
