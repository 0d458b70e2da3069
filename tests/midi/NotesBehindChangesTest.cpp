// Notes around MIDI program changes rendered in real time at every host call size from 64 to 4096
// frames, the change applied as long after it came as the worker takes (about 10 ms, and never
// less than the call that brought it), against the same MIDI rendered offline (the written
// timeline: a change's reset ends the notes before it): no note is lost, none sounds less than
// half as long as written (to the engine block) or less than a block, none begins more than two
// holds late however many changes came before, and the notes keep their order. The patterns: a
// roll, a run and single short notes into the change, a strum across it, a grace note before the
// downbeat, two changes 0 to 60 ms apart with a note after the second, bank select and change
// pairs every 25 ms with a note after each, changes every 25, 50 and 100 ms with aftertouch
// between, each behind nothing, polyphonic aftertouch every 3 ms, sustain-pedal values every 6 ms
// or another channel's notes every 23 ms; and the streams that keep events waiting from one
// change to the next (chords and notes held to the bar line, a legato line, dense streams). The
// changes are applied: the part ends on the last. The same holds where the worker's mute lands in
// the middle of the call that brought a change; and, but for the lateness the machine's worker
// adds, where the worker applies the changes while the host renders in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/ChangeStreams.h"
#include "support/NoteLog.h"
#include "support/TimedMidi.h"

namespace {
// The suite's names live apart: the files of this program are compiled together in batches.
namespace behind {

using changestreams::EServe;
using changestreams::StreamHost;

constexpr long kFirstBar = 22050; // the first change, after half a second
constexpr long kBar = 22050;      // a change every half second
constexpr int kBars = 8;
constexpr int kCallSizes[] = {64, 256, 1024, 2048, 4096};

long Ms(double ms)
{
    return static_cast<long>(ms * 44.1 + 0.5);
}

enum class EPattern
{
    Roll,        // eight 6 ms notes every 15 ms, the last 15 ms before the change
    Run,         // six 20 ms notes back to back into the change
    Strum,       // four notes 15 ms apart across the change
    Grace,       // a grace note 40 ms before the downbeat, held to the change
    Singles,     // one 5 ms note 3 to 100 ms before the change
    TwoChanges,  // two changes 0 to 60 ms apart, a 5 ms note 1 ms after the second
    BankPairs,   // bank select and change every 25 ms, a 15 ms note 5 ms after each change
    Every25,     // a change every 25 ms with a note and aftertouch between
    Every50,     // the same every 50 ms
    Every100,    // the same every 100 ms
    Every60,     // a change every 60 ms, a 6 ms note every 20 ms
    KeptToChange // one of the streams that keep events waiting from change to change
};

enum class EBehind
{
    Nothing,
    Aftertouch,   // polyphonic aftertouch every 3 ms
    Pedal,        // sustain-pedal values every 6 ms, the pedal down
    OtherChannel, // 20 ms notes on channel 2 every 23 ms
};
constexpr EBehind kBehinds[] = {EBehind::Nothing, EBehind::Aftertouch, EBehind::Pedal,
                                EBehind::OtherChannel};
constexpr const char* kBehindNames[] = {"nothing", "aftertouch", "pedal", "other channel"};

struct TableRow
{
    const char* name;
    EPattern pattern;
    changestreams::EPattern kept = changestreams::EPattern::ChordToTheNextChange;
};

void PrintTo(const TableRow& c, std::ostream* os)
{
    *os << c.name;
}

void Add(std::vector<TimedMidi>& events, long frame, int status, int data1, int data2)
{
    events.push_back({frame, {status, data1, data2}});
}

void Note(std::vector<TimedMidi>& events, long on, long length, int key, int channel = 0)
{
    Add(events, on, 0x90 | channel, key, 100);
    Add(events, on + length, 0x80 | channel, key, 0);
}

void Change(std::vector<TimedMidi>& events, long frame, int n)
{
    Add(events, frame, 0xC0, changestreams::Program(n), 0);
}

// The pattern's events; `last` becomes the frame of its last change.
std::vector<TimedMidi> PatternEvents(EPattern pattern, long& last)
{
    std::vector<TimedMidi> e;
    const auto bars = [&](auto each) {
        for (int n = 0; n < kBars; ++n) {
            last = kFirstBar + n * kBar;
            each(n, last);
        }
    };
    switch (pattern) {
    case EPattern::Roll:
        bars([&](int n, long c) {
            for (int j = 0; j < 8; ++j)
                Note(e, c - (8 - j) * Ms(15), Ms(6), 60 + j + 12 * (n % 2));
            Change(e, c, n);
        });
        break;
    case EPattern::Run:
        bars([&](int n, long c) {
            for (int j = 0; j < 6; ++j)
                Note(e, c - (6 - j) * Ms(20), Ms(20), 60 + j + 12 * (n % 2));
            Change(e, c, n);
        });
        break;
    case EPattern::Strum:
        bars([&](int n, long c) {
            Note(e, c - Ms(30), Ms(100), 48);
            Note(e, c - Ms(15), Ms(100), 52);
            Change(e, c, n);
            Note(e, c, Ms(100), 55);
            Note(e, c + Ms(15), Ms(100), 60);
        });
        break;
    case EPattern::Grace:
        bars([&](int n, long c) {
            Note(e, c - Ms(40), Ms(40), 74);
            Change(e, c, n);
            Note(e, c, Ms(100), 72);
        });
        break;
    case EPattern::Singles: {
        const double before[8] = {3, 5, 10, 20, 30, 50, 70, 100};
        bars([&](int n, long c) {
            Note(e, c - Ms(before[n % 8]), Ms(5), 84);
            Change(e, c, n);
        });
        break;
    }
    case EPattern::TwoChanges: {
        const double apart[8] = {0, 5, 10, 20, 30, 40, 50, 60};
        bars([&](int n, long c) {
            Change(e, c, n);
            Change(e, c + Ms(apart[n % 8]), n + 1);
            Note(e, c + Ms(apart[n % 8] + 1), Ms(5), 86);
        });
        break;
    }
    case EPattern::BankPairs:
        for (int n = 0; n < 40; ++n) {
            last = kFirstBar + n * Ms(25);
            Add(e, last, 0xB0, 0, n % 2);
            Change(e, last, n);
            Note(e, last + Ms(5), Ms(15), 48 + n % 16);
        }
        // Four notes 0.6 s after the last change.
        for (int j = 0; j < 4; ++j)
            Note(e, last + Ms(600) + j * Ms(100), Ms(50), 70 + j);
        break;
    case EPattern::Every25:
    case EPattern::Every50:
    case EPattern::Every100: {
        const double every = pattern == EPattern::Every25   ? 25
                             : pattern == EPattern::Every50 ? 50
                                                            : 100;
        const int count = pattern == EPattern::Every100 ? 32 : 48;
        for (int n = 0; n < count; ++n) {
            last = kFirstBar + n * Ms(every);
            Change(e, last, n);
            Note(e, last + Ms(5), Ms(every / 2), 48 + n % 16);
            // A longer note behind the 24th change.
            if (n == 23)
                Note(e, last + Ms(every / 2 + 8), Ms(300), 80);
            for (long f = last + Ms(2); f < last + Ms(every); f += Ms(3))
                Add(e, f, 0xA0, 48 + n % 16, static_cast<int>(f / 7) % 128);
        }
        Note(e, last + Ms(10), Ms(100), 90);
        break;
    }
    case EPattern::Every60:
        for (int n = 0; n < 40; ++n) {
            last = kFirstBar + n * Ms(60);
            Change(e, last, n);
        }
        for (long f = kFirstBar - Ms(60); f < last + Ms(100); f += Ms(20))
            Note(e, f + Ms(3), Ms(6), 60 + static_cast<int>(f / Ms(20)) % 24);
        break;
    case EPattern::KeptToChange: break;
    }
    return e;
}

// A stream going on from the start to the last change.
void AddBehind(std::vector<TimedMidi>& e, EBehind behind, long last)
{
    switch (behind) {
    case EBehind::Nothing: break;
    case EBehind::Aftertouch:
        for (long f = 0; f < last; f += Ms(3))
            Add(e, f, 0xA0, 60 + (f / Ms(3)) % 12, static_cast<int>(f / Ms(3)) % 128);
        break;
    case EBehind::Pedal:
        for (long f = 0; f < last; f += Ms(6))
            Add(e, f, 0xB0, 64, 64 + static_cast<int>(f / Ms(6)) % 64);
        Add(e, last + Ms(50), 0xB0, 64, 0);
        break;
    case EBehind::OtherChannel:
        for (long f = 0; f < last; f += Ms(23))
            Note(e, f, Ms(20), 40 + static_cast<int>(f / Ms(23)) % 12, 1);
        break;
    }
}

struct Played
{
    std::vector<TimedMidi> events;
    long end = 0;
};

Played MakeStream(const TableRow& c, EBehind behind)
{
    Played s;
    long last = 0;
    if (c.pattern == EPattern::KeptToChange) {
        const changestreams::Stream kept = changestreams::MakeStream(c.kept);
        s.events = kept.events;
        last = kept.probe;
    } else {
        s.events = PatternEvents(c.pattern, last);
    }
    AddBehind(s.events, behind, last);
    SortByFrame(s.events);
    s.end = last + kBar;
    return s;
}

// The change is applied as long after it came as the worker takes, about 10 ms, and never before
// the call that brought it has ended.
int HoldCalls(int call)
{
    return std::max(1, (441 + call - 1) / call);
}

// What a render of a stream played: its notes, the program at its end and how often the host
// applied the changes that waited.
struct Take
{
    std::vector<Sounded> notes;
    int program = -1;
    int applied = 0;
};

Take Play(const Played& s, int call, EServe serve, int muteAfter = 0)
{
    StreamHost host(call, serve, HoldCalls(call), muteAfter);
    while (host.Frame() < s.end)
        host.PlayCall(s.events);
    Take take;
    take.notes = host.Notes().Notes();
    take.program = static_cast<int>(host.Rig().Dispatch(effGetProgram));
    take.applied = host.Applied();
    return take;
}

// The program the stream's last change asks for.
int LastProgramOf(const Played& s)
{
    int program = -1;
    for (const TimedMidi& e : s.events)
        if (e.midi.status == 0xC0)
            program = e.midi.data1;
    return program;
}

// What a real-time render did to the written notes.
struct Judged
{
    int notes = 0;
    int lost = 0;
    int halved = 0; // shorter than half the written length, or than a block
    int late = 0;   // more than two holds late
    int reordered = 0;
    int32_t latest = 0; // blocks
    std::ostringstream detail;
};

Judged Judge(const std::vector<Sounded>& written, const std::vector<Sounded>& played,
             int32_t twoHolds)
{
    Judged j;
    std::vector<bool> taken(played.size());
    const auto say = [&j](const char* what, const Sounded& w, const Sounded* p) {
        if (j.detail.tellp() > 600)
            return;
        j.detail << "\n  key " << w.key << " written in blocks " << w.first << ".." << w.end << ": "
                 << what;
        if (p != nullptr)
            j.detail << " (" << p->first << ".." << p->end << ")";
    };
    int32_t previousWritten = -1;
    int32_t previousPlayed = -1;
    for (const Sounded& w : written) {
        ++j.notes;
        const Sounded* match = nullptr;
        for (size_t i = 0; i < played.size() && match == nullptr; ++i) {
            const Sounded& p = played[i];
            if (!taken[i] && p.key == w.key && p.first >= w.first &&
                p.first <= w.first + 2 * twoHolds) {
                taken[i] = true;
                match = &p;
            }
        }
        if (match == nullptr) {
            ++j.lost;
            say("lost", w, nullptr);
            continue;
        }
        const int32_t late = match->first - w.first;
        j.latest = std::max(j.latest, late);
        if (late > twoHolds) {
            ++j.late;
            say("late", w, match);
        }
        const int32_t writtenLength = w.end - w.first;
        const int32_t playedLength = match->end - match->first;
        if (2 * playedLength < writtenLength - 1 || playedLength < 1) {
            ++j.halved;
            say("shortened", w, match);
        }
        if (w.first > previousWritten && match->first < previousPlayed) {
            ++j.reordered;
            say("before the note written before it", w, match);
        }
        if (w.first > previousWritten)
            previousPlayed = std::max(previousPlayed, match->first);
        previousWritten = w.first;
    }
    return j;
}

// What every real-time take answers to: the part ends on the last change (and, where the host
// applies the changes, it applied some that waited), and against the written notes none is lost,
// shortened, out of order or more than `bound` blocks late.
void ExpectPlayedAsWritten(const Take& played, const Played& s, const std::vector<Sounded>& written,
                           int32_t bound, bool hostApplies)
{
    if (hostApplies) {
        EXPECT_GT(played.applied, 0) << "no change waited to be applied";
    }
    EXPECT_EQ(played.program, LastProgramOf(s));
    const Judged j = Judge(written, played.notes, bound);
    EXPECT_EQ(j.lost + j.halved + j.late + j.reordered, 0)
        << "of " << j.notes << " notes " << j.lost << " lost, " << j.halved << " shortened, "
        << j.late << " more than " << bound << " blocks late, " << j.reordered
        << " out of order; the latest " << j.latest << " blocks late:" << j.detail.str();
}

std::vector<TableRow> TableRows()
{
    std::vector<TableRow> cases = {
        {"Roll", EPattern::Roll},
        {"Run", EPattern::Run},
        {"Strum", EPattern::Strum},
        {"GraceNote", EPattern::Grace},
        {"SingleShortNotes", EPattern::Singles},
        {"TwoChangesApart", EPattern::TwoChanges},
        {"BankSelectPairsWithNotes", EPattern::BankPairs},
        {"ChangesEvery25ms", EPattern::Every25},
        {"ChangesEvery50ms", EPattern::Every50},
        {"ChangesEvery100ms", EPattern::Every100},
    };
    for (const changestreams::NamedPattern& kept : changestreams::kPatterns)
        cases.push_back({kept.name, EPattern::KeptToChange, kept.pattern});
    return cases;
}

// The table and changes every 60 ms with short notes every 20 ms between.
std::vector<TableRow> MutedTableRows()
{
    std::vector<TableRow> cases = TableRows();
    cases.push_back({"ChangesEvery60msWithNotesEvery20ms", EPattern::Every60});
    return cases;
}

} // namespace behind

class NotesBehindChanges : public ::testing::TestWithParam<behind::TableRow>
{ };

class NotesBehindChangesMutedInTheCall : public ::testing::TestWithParam<behind::TableRow>
{ };

} // namespace

TEST_P(NotesBehindChanges, AreNeitherLostNorHalvedNorLateAtAnyCallSize)
{
    using namespace behind;
    const TableRow& c = GetParam();
    // The streams that keep events waiting bring their own.
    const std::vector<EBehind> behinds =
        c.pattern == EPattern::KeptToChange
            ? std::vector<EBehind>{EBehind::Nothing}
            : std::vector<EBehind>(std::begin(kBehinds), std::end(kBehinds));
    for (const EBehind behind : behinds) {
        const Played stream = MakeStream(c, behind);
        // Calls of 256 frames and more all begin on an engine block, and so do the written
        // notes; calls of 64 frames carry half a block over.
        const std::vector<Sounded> written = Play(stream, 256, EServe::Offline).notes;
        const std::vector<Sounded> written64 = Play(stream, 64, EServe::Offline).notes;
        ASSERT_FALSE(written.empty()) << "no note sounds offline";
        for (const int call : kCallSizes) {
            SCOPED_TRACE(testing::Message() << "behind " << kBehindNames[static_cast<int>(behind)]
                                            << ", " << call << "-frame calls");
            const int32_t twoHolds = (2 * HoldCalls(call) * call + 127) / 128 + 1;
            ExpectPlayedAsWritten(Play(stream, call, EServe::AfterCalls), stream,
                                  call == 64 ? written64 : written, twoHolds, true);
        }
    }
}

// The worker takes a change a few blocks after it came and mutes the rest of that call at once,
// and applies it when the call has ended (or, in calls shorter than it takes, as many calls later):
// the changes that come due in the muted blocks are applied with it, so every pattern, at every
// call size, plays no note lost, shortened, out of order or more than two holds late, and the part
// ends on the last change.
TEST_P(NotesBehindChangesMutedInTheCall, AreNeitherLostNorHalvedNorLateAtAnyCallSize)
{
    using namespace behind;
    const TableRow& row = GetParam();
    const Played stream = MakeStream(row, EBehind::Nothing);
    const std::vector<Sounded> written = Play(stream, 256, EServe::Offline).notes;
    const std::vector<Sounded> written64 = Play(stream, 64, EServe::Offline).notes;
    ASSERT_FALSE(written.empty()) << "no note sounds offline";
    for (const int call : {64, 256, 1024, 1536, 2048, 4096}) {
        for (const int muteAfter : {0, 2}) {
            SCOPED_TRACE(testing::Message() << call << "-frame calls, muted " << muteAfter
                                            << " blocks after a change");
            const int32_t twoHolds = (2 * HoldCalls(call) * call + 127) / 128 + 1;
            ExpectPlayedAsWritten(Play(stream, call, EServe::MutedInCall, muteAfter), stream,
                                  call == 64 ? written64 : written, twoHolds, true);
        }
    }
}

// The plug-in's worker applies the changes while the host renders paced in real time, taking
// each in the middle of a call or between calls as it comes: close changes (two changes 0 to 60 ms
// apart, bank select and change pairs every 25 ms, changes every 60 ms with short notes between)
// in 256- and 2048-frame calls lose no note, shorten none to less than half, keep their order, and
// none plays more than two calls and a quarter of a second late (the worker's time is the
// machine's); the part ends on the last change.
TEST(NotesBehindChangesWithTheWorker, AreNeitherLostNorHalved)
{
    using namespace behind;
    const TableRow rows[] = {{"TwoChangesApart", EPattern::TwoChanges},
                             {"BankSelectPairsWithNotes", EPattern::BankPairs},
                             {"ChangesEvery60msWithNotesEvery20ms", EPattern::Every60}};
    for (const TableRow& row : rows) {
        const Played stream = MakeStream(row, EBehind::Nothing);
        const std::vector<Sounded> written = Play(stream, 256, EServe::Offline).notes;
        ASSERT_FALSE(written.empty()) << "no note sounds offline";
        for (const int call : {256, 2048}) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << call << "-frame calls");
            const int32_t bound = (2 * call + 127) / 128 + 1 + 44100 / 4 / 128;
            ExpectPlayedAsWritten(Play(stream, call, EServe::Worker), stream, written, bound,
                                  false);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, NotesBehindChanges, ::testing::ValuesIn(behind::TableRows()),
                         [](const ::testing::TestParamInfo<behind::TableRow>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Patterns, NotesBehindChangesMutedInTheCall,
                         ::testing::ValuesIn(behind::MutedTableRows()),
                         [](const ::testing::TestParamInfo<behind::TableRow>& info) {
                             return std::string(info.param.name);
                         });
