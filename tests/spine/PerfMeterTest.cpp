// The stopwatch and the CPU-load meter, driven by a scripted performance counter.
#include <gtest/gtest.h>

#include <string>

#include "plugin/Clock.h"
#include "plugin/PerfMeter.h"

namespace {
// A counter whose count the test sets (frequency given in counts per second).
class FakeCounter : public IPerformanceCounter
{
public:
    explicit FakeCounter(double frequency) : mFrequency(frequency) { }
    double Frequency() const override { return mFrequency; }
    double Count() const override { return now; }
    double now = 0.0;

private:
    double mFrequency;
};

// Measures `blocks` host blocks that each take `busy` of every `period` seconds.
void RunBlocks(CPerfMeter& meter, FakeCounter& counter, int blocks, double busy, double period)
{
    for (int i = 0; i < blocks; ++i) {
        const double start = counter.now;
        meter.BeginBlock();
        counter.now = start + busy * counter.Frequency();
        meter.EndBlock();
        counter.now = start + period * counter.Frequency();
    }
}
} // namespace

// The clock reads the counter in seconds at start and stop and measures between them; a counter
// without a frequency gives zero times.
TEST(Clock, MeasuresBetweenStartAndStopInSeconds)
{
    struct Case
    {
        double frequency;
        double startCount, stopCount;
        double start, stop, elapsed; // seconds
    };
    const Case cases[] = {{1000.0, 2000.0, 2500.0, 2.0, 2.5, 0.5}, {0.0, 10.0, 20.0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        FakeCounter counter(c.frequency);
        CClock clock(&counter);
        counter.now = c.startCount;
        EXPECT_DOUBLE_EQ(clock.Start(), c.start);
        counter.now = c.stopCount;
        EXPECT_DOUBLE_EQ(clock.Stop(), c.stop);
        EXPECT_DOUBLE_EQ(clock.Elapsed(), c.elapsed);
    }
}

TEST(Clock, TheSystemCounterMovesForward)
{
    CClock clock;
    const double a = clock.Start();
    const double b = clock.Stop();
    EXPECT_GE(b, a);
    EXPECT_GE(clock.Elapsed(), 0.0);
}

TEST(PerfMeter, ShowsUnknownUntilTheFirstWindowCloses)
{
    // The text changes only at the start of block 102: 101 measured blocks make a window.
    FakeCounter counter(1e6);
    CPerfMeter meter(&counter);
    EXPECT_STREQ(meter.LoadText(), "?? %");
    RunBlocks(meter, counter, 101, 0.001, 0.01);
    EXPECT_STREQ(meter.LoadText(), "?? %");
    RunBlocks(meter, counter, 1, 0.001, 0.01);
    EXPECT_STREQ(meter.LoadText(), "10 %");
    EXPECT_NEAR(meter.Load(), 0.1, 1e-9);
}

TEST(PerfMeter, FormatsTheLoadWithAtLeastTwoPlaces)
{
    struct Case
    {
        double busy;
        const char* text;
    };
    const Case cases[] = {
        {0.0005, " 5 %"}, {0.001, "10 %"}, {0.0, " 0 %"}, {0.0099, "99 %"}, {0.02, "200 %"}};
    for (const Case& c : cases) {
        FakeCounter counter(1e6);
        CPerfMeter meter(&counter);
        RunBlocks(meter, counter, 102, c.busy, 0.01);
        EXPECT_EQ(std::string(meter.LoadText()), c.text) << c.busy;
    }
}

TEST(PerfMeter, AWindowOfNoWallTimeGivesZeroLoad)
{
    FakeCounter counter(0.0);
    CPerfMeter meter(&counter);
    RunBlocks(meter, counter, 102, 0.0, 0.0);
    EXPECT_STREQ(meter.LoadText(), " 0 %");
    EXPECT_EQ(meter.Load(), 0.0);
}
