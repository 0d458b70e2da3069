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
    static const SystemCounter counter;
    return counter;
}

CClock::CClock(const IPerformanceCounter* counter)
    : m_counter(counter != nullptr ? counter : &SystemPerformanceCounter()),
      m_frequency(m_counter->Frequency())
{ }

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
