// The pace of a stream of render calls, driven by a scripted wall clock: streams paced by an audio
// interface stay within the paced reach, also when they come late once and catch up, settle
// further ahead or pause, exports leave it, also right after a pause or a switch off and on, and
// a stream paced again after an export or a pause is judged paced again within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "plugin/StreamPace.h"

namespace {

using PaceClock = CStreamPace::Clock;
constexpr double kPaceRate = 44100.0;

PaceClock::duration PaceSeconds(double seconds)
{
    return std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(seconds));
}

// A stream of render calls on a scripted clock; each call renders its frames in `busy` of the
// wall clock's time. Answers the largest lead seen within the calls, each measured as the call
// ends (when it has rendered all its frames).
class ScriptedStream
{
public:
    double Call(int frames, double busy)
    {
        pace.BeginCall(now, frames, kPaceRate);
        now += PaceSeconds(busy);
        return pace.Lead(frames / kPaceRate, now);
    }
    // `periods` periods of `period` frames, each served in calls of `call` frames in a burst at
    // the period's start, each call rendering at `speed` times real time; the next period starts
    // one period later.
    double Paced(int periods, int period, int call, double speed = 20.0)
    {
        double most = 0.0;
        for (int p = 0; p < periods; ++p) {
            const PaceClock::time_point start = now;
            for (int k = 0; k < period / call; ++k)
                most = std::max(most, Call(call, call / kPaceRate / speed));
            now = start + PaceSeconds(period / kPaceRate);
        }
        return most;
    }
    // Calls of `call` frames back to back at `speed` times real time for `seconds` of audio.
    double Export(double seconds, int call, double speed)
    {
        double most = 0.0;
        for (double done = 0.0; done < seconds; done += call / kPaceRate)
            most = std::max(most, Call(call, call / kPaceRate / speed));
        return most;
    }
    // The same until a call runs beyond the paced reach (ten seconds of audio at most): the
    // seconds of audio rendered before that call.
    double ExportJudgedPaced(int call, double speed)
    {
        double done = 0.0;
        while (done < 10.0 && Call(call, call / kPaceRate / speed) <= pace.PacedReach())
            done += call / kPaceRate;
        return done;
    }
    // The plug-in switched off for `seconds`: the host calls every period, and the calls render
    // nothing.
    void SwitchedOff(double seconds, int period)
    {
        for (double done = 0.0; done < seconds; done += period / kPaceRate) {
            const PaceClock::time_point start = now;
            Call(0, 0.0001);
            now = start + PaceSeconds(period / kPaceRate);
        }
    }

    CStreamPace pace;
    PaceClock::time_point now = PaceClock::time_point{} + std::chrono::hours(1);
};

} // namespace

// Device periods from 64 to 8192 frames, served in one call or in bursts of smaller calls, stay
// within the paced reach for a minute of wall clock, however fast the calls render.
TEST(StreamPace, PacedStreamsStayWithinThePacedReach)
{
    struct Case
    {
        int period, call;
        double speed;
    };
    const Case cases[] = {{64, 64, 1.2},     {2048, 256, 50.0}, {2048, 64, 2.0},
                          {2048, 2048, 1.1}, {8192, 256, 40.0}, {8192, 8192, 1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << "-frame periods of " << c.call);
        ScriptedStream stream;
        const int periods = static_cast<int>(60.0 * kPaceRate / c.period);
        EXPECT_LE(stream.Paced(periods, c.period, c.call, c.speed), stream.pace.PacedReach());
    }
}

// An export at twice real time or faster leaves the paced reach within its first second of audio
// and stays out of it as long as it goes on.
TEST(StreamPace, ExportsLeaveThePacedReach)
{
    struct Case
    {
        double speed;
        double within; // seconds of audio before the lead passes the reach
    };
    const Case cases[] = {{2.0, 1.0}, {10.0, 0.5}, {1000.0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ScriptedStream stream;
        stream.Paced(100, 2048, 256);
        stream.Export(c.within, 512, c.speed);
        const double reach = stream.pace.PacedReach();
        EXPECT_GT(stream.Call(512, 512 / kPaceRate / c.speed), reach);
        double least = 1e9;
        for (int k = 0; k < 4000; ++k)
            least = std::min(least, stream.Call(512, 512 / kPaceRate / c.speed));
        EXPECT_GT(least, reach);
    }
}

// A stream only a little faster than real time never runs far enough beyond its last moments to
// count as an export: it is rendered as a paced one.
TEST(StreamPace, SlowExportsCountAsPaced)
{
    ScriptedStream stream;
    EXPECT_LE(stream.Export(60.0, 512, 1.2), stream.pace.PacedReach());
}

// Paced streams that come late once and catch up (the periods due meanwhile rendered back to
// back), settle a period or two further ahead, or once rendered a very large call: none runs
// beyond the paced reach, from the moment it happens on.
TEST(StreamPace, PacedStreamsThatCatchUpOrSettleFurtherAheadStayPaced)
{
    struct Case
    {
        const char* name;
        int period, call;
        double late;   // seconds one period comes late, caught up at once
        int settle;    // periods the host renders ahead once, and keeps ahead
        int largeCall; // frames of one call rendered at once, before the paced periods
    };
    const Case cases[] = {
        {"4096-frame periods, one 200 ms late", 4096, 4096, 0.2, 0, 0},
        {"8192-frame periods of 256-frame calls, one 100 ms late", 8192, 256, 0.1, 0, 0},
        {"2048-frame periods of 64-frame calls, one 250 ms late", 2048, 64, 0.25, 0, 0},
        {"2048-frame periods of 256-frame calls, two periods further ahead", 2048, 256, 0.0, 2, 0},
        {"2048-frame periods, two periods further ahead", 2048, 2048, 0.0, 2, 0},
        {"4096-frame periods, two periods further ahead", 4096, 4096, 0.0, 2, 0},
        {"256-frame periods after one call of 32768 frames", 256, 256, 0.0, 0, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStream stream;
        if (c.largeCall > 0) {
            stream.Call(c.largeCall, 0.01);
            stream.now += PaceSeconds(c.largeCall / kPaceRate - 0.01);
        }
        double most = stream.Paced(static_cast<int>(2.0 * kPaceRate / c.period), c.period, c.call);
        if (c.late > 0.0) {
            stream.now += PaceSeconds(c.late);
            const int missed = static_cast<int>(c.late * kPaceRate / c.period);
            for (int k = 0; k < missed * (c.period / c.call); ++k)
                most = std::max(most, stream.Call(c.call, c.call / kPaceRate / 20.0));
        }
        if (c.settle > 0) {
            for (int k = 0; k < c.settle * (c.period / c.call); ++k)
                most = std::max(most, stream.Call(c.call, c.call / kPaceRate / 20.0));
        }
        most = std::max(
            most, stream.Paced(static_cast<int>(6.0 * kPaceRate / c.period), c.period, c.call));
        EXPECT_LE(most, stream.pace.PacedReach());
    }
}

// A pause in the calls, or the plug-in switched off (its calls render nothing) and on again,
// starts the judgement anew: an export that follows, by half a second to three and a half, leaves
// the paced reach within its first quarter second of audio, as an export does from the start.
TEST(StreamPace, ExportsAfterAPauseOrASwitchOffAndOnLeaveThePacedReachAtOnce)
{
    struct Case
    {
        double pause; // seconds without a call
        double off;   // seconds switched off, then switched on again
        double speed; // of the export, against real time
    };
    const Case cases[] = {{0.5, 0.0, 50.0}, {1.0, 0.0, 50.0}, {2.0, 0.0, 50.0}, {3.5, 0.0, 50.0},
                          {1.0, 0.0, 3.0},  {0.0, 0.5, 50.0}, {0.0, 2.0, 50.0}, {0.0, 3.5, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pause << " s pause, " << c.off << " s off, export at "
                                        << c.speed << " times real time");
        ScriptedStream stream;
        stream.Paced(static_cast<int>(4.0 * kPaceRate / 2048), 2048, 256);
        stream.now += PaceSeconds(c.pause);
        if (c.off > 0.0) {
            stream.SwitchedOff(c.off, 2048);
            stream.pace.Restart();
        }
        // Beyond the reach once the audio rendered runs ahead of the wall clock by a quarter
        // second: 0.25 / (1 - 1 / speed) seconds of audio.
        EXPECT_LE(stream.ExportJudgedPaced(256, c.speed), 0.25 / (1.0 - 1.0 / c.speed) + 1e-9);
    }
}

// A paced stream after a pause of half a second to three and a half, or after a switch off and on,
// stays within the paced reach from its first call, whatever its periods and calls; so does one
// that stopped calling for a second and then rendered the second it missed back to back, once it
// is paced again (its catch-up, after a pause, counts as faster than real time).
TEST(StreamPace, PacedStreamsAfterAPauseOrASwitchOffAndOnStayPaced)
{
    struct Shape
    {
        int period, call;
    };
    const Shape shapes[] = {{2048, 256}, {4096, 4096}, {8192, 256}, {256, 64}};
    for (const Shape& shape : shapes) {
        for (const double pause : {0.5, 1.0, 2.0, 3.5, -1.0}) {
            SCOPED_TRACE(testing::Message() << shape.period << "-frame periods of " << shape.call
                                            << (pause < 0.0 ? ", switched off for 2 s" : ", pause ")
                                            << (pause < 0.0 ? 0.0 : pause));
            ScriptedStream stream;
            stream.Paced(static_cast<int>(4.0 * kPaceRate / shape.period), shape.period,
                         shape.call);
            if (pause < 0.0) {
                stream.SwitchedOff(2.0, shape.period);
                stream.pace.Restart();
            } else {
                stream.now += PaceSeconds(pause);
            }
            EXPECT_LE(stream.Paced(static_cast<int>(6.0 * kPaceRate / shape.period), shape.period,
                                   shape.call),
                      stream.pace.PacedReach());
        }
    }

    ScriptedStream stream;
    stream.Paced(static_cast<int>(2.0 * kPaceRate / 2048), 2048, 64);
    stream.now += PaceSeconds(1.0);
    stream.Export(1.0, 64, 20.0);
    stream.Paced(static_cast<int>(1.0 * kPaceRate / 2048), 2048, 64);
    EXPECT_LE(stream.Paced(static_cast<int>(5.0 * kPaceRate / 2048), 2048, 64),
              stream.pace.PacedReach());
}

// A stream paced again after an export is judged paced within a second of wall clock, whether
// it goes on at once or after a pause; an export after a very large call long before shows its
// pace as soon as without it.
TEST(StreamPace, PacedAgainAfterAnExportOrAPause)
{
    for (const double pause : {0.0, 1.0}) {
        SCOPED_TRACE(pause);
        ScriptedStream stream;
        stream.Paced(200, 2048, 256);
        stream.Export(30.0, 2048, 20.0);
        stream.now += PaceSeconds(pause);
        stream.Paced(static_cast<int>(1.0 * kPaceRate / 2048), 2048, 256);
        EXPECT_LE(stream.Paced(400, 2048, 256), stream.pace.PacedReach());
    }

    ScriptedStream stream;
    stream.Call(32768, 0.01);
    stream.now += PaceSeconds(32768 / kPaceRate);
    stream.Paced(static_cast<int>(5.0 * kPaceRate / 2048), 2048, 256);
    stream.Export(0.5, 256, 20.0);
    EXPECT_GT(stream.Call(256, 256 / kPaceRate / 20.0), stream.pace.PacedReach());
}

// A call counts what it has rendered: the lead grows within a call by the audio it rendered.
TEST(StreamPace, LeadCountsWhatTheCallRendered)
{
    ScriptedStream stream;
    stream.Paced(50, 2048, 2048);
    const PaceClock::time_point start = stream.now;
    stream.pace.BeginCall(start, 2048, kPaceRate);
    EXPECT_NEAR(stream.pace.Lead(0.0, start), 0.0, 1e-6);
    EXPECT_NEAR(stream.pace.Lead(0.02, start + PaceSeconds(0.001)), 0.019, 1e-6);
    EXPECT_DOUBLE_EQ(stream.pace.PacedReach(), 0.25);
}
