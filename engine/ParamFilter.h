// A smoother of three parallel one-pole sections (poles p, p*a, p*a^2) in double precision, used
// to smooth the own partial tracker's series before they become a data set.
#pragma once

class CParamFilter
{
public:
    CParamFilter() = default;
    virtual ~CParamFilter() = default;

    // p := 1 - 2.4 / time; the three gains from the logarithms of a and the poles; states cleared.
    void Setup(double a, double time);
    // One step with input x: each state := pole * state + x; the gains' weighted sum.
    float Step(double x);

    double Gain(int section) const { return section == 0 ? m_g1 : section == 1 ? m_g2 : m_g3; }
    double Pole() const { return m_p; }

private:
    double m_a = 0.99;
    double m_p = 0.0;
    double m_g1 = 0.0, m_g2 = 0.0, m_g3 = 0.0;
    double m_s1 = 0.0, m_s2 = 0.0, m_s3 = 0.0;
};
