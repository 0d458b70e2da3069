// Streams that keep events waiting from one MIDI program change to the next (a chord held to the
// bar line, polyphonic aftertouch, a legato line) through 32 changes, the changes left to the
// plug-in's worker and the host paced in real time: a note after the last change plays no later
// than the longest hold seen and one call (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <string>

#include "support/ChangeStreams.h"

namespace {

using changestreams::PatternCase;

class MovesBehindChangesInRealTime : public ::testing::TestWithParam<PatternCase>
{ };

} // namespace

TEST_P(MovesBehindChangesInRealTime, ANoteAfterTheLastChangeIsLateByOneHoldAtMost)
{
    // The plug-in's worker applies the changes while the host renders paced as an audio interface
    // paces it: the probe is no later than the longest hold seen (counted in calls from the one
    // that brought a change until none is pending) and one call.
    using namespace changestreams;
    const PatternCase& c = GetParam();
    const Stream stream = MakeStream(c.pattern);
    const long own = ProbeDown(LastChangeAlone(stream, false), c.call, EServe::AfterCalls, 1,
                               LastProgram(stream));
    long longestHold = 0;
    const long after = ProbeDown(stream, c.call, EServe::Worker, 0, 0, &longestHold);
    ASSERT_GE(own, 0) << "the probe never plays";
    ASSERT_GE(after, 0) << "the probe never plays after the stream";
    EXPECT_LE(after - own, longestHold + c.call)
        << "the probe plays " << (after - own) << " frames late after " << kChanges
        << " changes; the longest hold lasted " << longestHold << " frames";
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MovesBehindChangesInRealTime,
    ::testing::Values(
        PatternCase{"ChordToTheNextChange", changestreams::EPattern::ChordToTheNextChange, 256},
        PatternCase{"ChordToTheNextChange", changestreams::EPattern::ChordToTheNextChange, 2048},
        PatternCase{"PolyAftertouch", changestreams::EPattern::PolyAftertouch, 256},
        PatternCase{"LegatoLine", changestreams::EPattern::LegatoLine, 2048}),
    [](const ::testing::TestParamInfo<PatternCase>& info) {
        return std::string(info.param.name) + "_" + std::to_string(info.param.call);
    });
