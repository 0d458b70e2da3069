// A stopwatch on a high-resolution performance counter.
#include "plugin/Clock.h"

#include <chrono>

namespace
{
class SteadyCounter final : public IPerformanceCounter
{
public:
    double Frequency() const override { return 1e9; }
    double Count() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }
};
}  // namespace

const IPerformanceCounter& SystemPerformanceCounter()
{
    static const SteadyCounter counter;
    return counter;
}

CClock::CClock(const IPerformanceCounter* counter)
    : m_counter(counter != nullptr ? counter : &SystemPerformanceCounter()),
      m_frequency(m_counter->Frequency())
{
}

CClock::~CClock() = default;

double CClock::Start()
{
    m_start = m_counter->Count();
    return m_frequency > 0.0 ? m_start / m_frequency : 0.0;
}

double CClock::Stop()
{
    m_stop = m_counter->Count();
    return m_frequency > 0.0 ? m_stop / m_frequency : 0.0;
}

double CClock::Elapsed()
{
    if (m_frequency > 0.0)
        m_elapsed = (m_stop - m_start) / m_frequency;
    return m_elapsed;
}

void CClock::SetCounter(const IPerformanceCounter* counter)
{
    m_counter = counter != nullptr ? counter : &SystemPerformanceCounter();
    m_frequency = m_counter->Frequency();
}
