// A stopwatch on a high-resolution performance counter.
#include "plugin/Clock.h"

#include "platform/Clock.h"

namespace {
class SystemCounter final : public IPerformanceCounter
{
public:
    double Frequency() const override
    {
        return static_cast<double>(platform::PerformanceFrequency());
    }
    double Count() const override { return static_cast<double>(platform::PerformanceCounter()); }
};
} // namespace

const IPerformanceCounter& SystemPerformanceCounter()
{
    // Built on first use and shared by every stopwatch that has no counter of its own.
    static const SystemCounter counter;
    return counter;
}

// mFrequency is read from mCounter, so mCounter must stay declared before it.
CClock::CClock(const IPerformanceCounter* counter)
    : mCounter(counter != nullptr ? counter : &SystemPerformanceCounter()),
      mFrequency(mCounter->Frequency())
{ }

CClock::~CClock() = default;

double CClock::Start()
{
    mStart = mCounter->Count();
    // Example: a count of 3,000,000 at 1,000,000 per second answers 3.0 seconds.
    return mFrequency > 0.0 ? mStart / mFrequency : 0.0;
}

double CClock::Stop()
{
    mStop = mCounter->Count();
    return mFrequency > 0.0 ? mStop / mFrequency : 0.0;
}

double CClock::Elapsed()
{
    // With a zero frequency the last computed value is kept; otherwise 500 counts at 1000 per
    // second give 0.5.
    if (mFrequency > 0.0)
        mElapsed = (mStop - mStart) / mFrequency;
    return mElapsed;
}

void CClock::SetCounter(const IPerformanceCounter* counter)
{
    mCounter = counter != nullptr ? counter : &SystemPerformanceCounter();
    // Start and stop counts are kept, so only a later Start and Stop pair measures on the new
    // counter.
    mFrequency = mCounter->Frequency();
}
