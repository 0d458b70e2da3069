// The three-section smoother: gains chosen from the poles' logarithms.
#include "engine/ParamFilter.h"

#include <cmath>

void CParamFilter::Setup(double a, double time)
{
    m_a = a;
    m_p = 1.0 - 2.4 / time;
    const double l1 = std::log(a);
    const double l2 = std::log(m_p);
    const double l3 = std::log(m_p * a);
    const double l4 = std::log(m_p * a * a);
    m_g1 = 1.0 / (2.0 / (l1 + l2) - 1.0 / (2.0 * l1 + l2) - 1.0 / l2);
    m_g3 = -((l2 - l3) / (l4 - l3)) * m_g1;
    m_g2 = (l4 * (l2 - l3) / ((l4 - l3) * l3) - l2 / l3) * m_g1;
    m_s1 = m_s2 = m_s3 = 0.0;
}

float CParamFilter::Step(double x)
{
    m_s1 = m_p * m_s1 + x;
    m_s2 = m_p * m_a * m_s2 + x;
    m_s3 = m_p * m_a * m_a * m_s3 + x;
    return static_cast<float>(m_g1 * m_s1 + m_g2 * m_s2 + m_g3 * m_s3);
}
