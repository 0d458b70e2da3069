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

    double Gain(int section) const { return section == 0 ? mG1 : section == 1 ? mG2 : mG3; }
    double Pole() const { return mP; }

private:
    double mA = 0.99;
    double mP = 0.0;
    double mG1 = 0.0, mG2 = 0.0, mG3 = 0.0;
    double mS1 = 0.0, mS2 = 0.0, mS3 = 0.0;
};
