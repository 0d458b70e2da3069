// One-pole envelope follower coefficient: the time constant and sample rate it is derived from.
//
// Construction and the setters run where the owner is set up (never per sample); a time constant
// or sample rate that is not positive is a broken invariant and ends the process with an
// assertion (active in release builds).
#pragma once

class EnvelopeDetector
{
public:
    // Requires ms > 0 and sampleRate > 0; coefficient = exp(-1000 / (ms * sampleRate)).
    EnvelopeDetector(double ms = 1.0, double sampleRate = 44100.0);
    virtual ~EnvelopeDetector() = default;

    virtual void setTc(double ms);
    virtual double getTc() const { return mS; }
    virtual void setSampleRate(double sampleRate);
    virtual double getSampleRate() const { return mSampleRate; }

    double getCoef() const { return mCoef; }

protected:
    // Recomputes the coefficient from the time constant and the sample rate.
    virtual void setCoef();

    double mSampleRate;
    double mS;
    double mCoef;
};
