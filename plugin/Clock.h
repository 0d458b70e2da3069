// A stopwatch on a high-resolution performance counter.
//
// The counter is injectable so that tests can drive time; by default it is the system's monotonic
// clock. Start, Stop and Elapsed neither allocate nor block: the render loop calls them.
#pragma once

// The counter a stopwatch reads: counts per second and the current count.
class IPerformanceCounter
{
public:
    virtual ~IPerformanceCounter() = default;
    virtual double Frequency() const = 0;
    virtual double Count() const = 0;
};

// The system's performance counter (platform/Clock.h).
const IPerformanceCounter& SystemPerformanceCounter();

class CClock
{
public:
    // counter: null for the system counter; otherwise it must outlive the stopwatch.
    explicit CClock(const IPerformanceCounter* counter = nullptr);
    virtual ~CClock();

    // start = the count now; answers it in seconds (0 without a counter frequency).
    double Start();
    // stop = the count now; answers it in seconds (0 without a counter frequency).
    double Stop();
    // Seconds between the last Start and Stop.
    double Elapsed();
    // Reads another counter from now on (null: the system counter).
    void SetCounter(const IPerformanceCounter* counter);

protected:
    const IPerformanceCounter* mCounter;
    double mFrequency;
    double mStart = 0.0;
    double mStop = 0.0;
    double mElapsed = 0.0;
};
