// Streams that keep events waiting from one MIDI program change to the next (a chord or a note held
// to the bar line, a legato line, bank select and change pairs, polyphonic aftertouch, another
// channel's notes, continuous pedal values) through 32 changes: a note after the last change plays
// as late as after that change alone, within one hold, and the release of a note a hold moved
// never carries that move into the next bar. Of two changes a few milliseconds apart with a note
// between them the second moves what follows it by one hold, not by both. The holds are made
// exact: the host applies each change through its idle call a fixed number of render calls after
// the change reached the plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChangeStreams.h"

namespace {

using changestreams::PatternCase;

// Every pattern in 256- and 2048-frame calls.
std::vector<PatternCase> MoveCases()
{
    std::vector<PatternCase> cases;
    for (const changestreams::NamedPattern& p : changestreams::kPatterns)
        for (const int call : {256, 2048})
            cases.push_back({p.name, p.pattern, call});
    return cases;
}

class MovesBehindChanges : public ::testing::TestWithParam<PatternCase>
{ };

} // namespace

TEST_P(MovesBehindChanges, ANoteAfterTheLastChangeIsAsLateAsAfterThatChangeAlone)
{
    // Each change is held for two 256-frame calls, or one of 2048 frames: about as long as the
    // worker takes in real time.
    using namespace changestreams;
    const PatternCase& c = GetParam();
    const int holdCalls = c.call < 1024 ? 2 : 1;
    const long oneHold = static_cast<long>(holdCalls) * c.call;
    const Stream stream = MakeStream(c.pattern);
    const long own = ProbeDown(LastChangeAlone(stream, false), c.call, EServe::AfterCalls,
                               holdCalls, LastProgram(stream));
    const long alone =
        ProbeDown(LastChangeAlone(stream, true), c.call, EServe::AfterCalls, holdCalls, Program(1));
    const long after = ProbeDown(stream, c.call, EServe::AfterCalls, holdCalls, 0);
    ASSERT_GE(own, 0) << "the probe never plays";
    ASSERT_GE(alone, 0) << "the probe never plays after the last change alone";
    ASSERT_GE(after, 0) << "the probe never plays after the stream";
    ASSERT_LE(alone - own, oneHold) << "a change alone moves the probe by more than its hold";
    if (c.pattern == EPattern::TwoChangesAFewMsApart) {
        EXPECT_LE(after - own, oneHold)
            << "the probe plays " << (after - own) << " frames late; one hold is " << oneHold;
    } else {
        EXPECT_LE(after - alone, oneHold)
            << "the probe plays " << (after - own) << " frames late after " << kChanges
            << " changes, " << (alone - own) << " after the last change alone; one hold is "
            << oneHold;
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, MovesBehindChanges, ::testing::ValuesIn(MoveCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.call);
                         });
