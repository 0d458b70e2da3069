// One-pole envelope follower coefficient.
#include "common/func/SimpleEnvelope.h"

#include "platform/Assert.h"

#include <cmath>

EnvelopeDetector::EnvelopeDetector(double ms, double sampleRate)
    : mSampleRate(sampleRate), mS(ms), mCoef(0.0)
{
    TS_ASSERT(sampleRate > 0.0);
    TS_ASSERT(ms > 0.0);
    // During construction this is always the plain exponential form, also for derived classes.
    EnvelopeDetector::setCoef();
}

void EnvelopeDetector::setTc(double ms)
{
    TS_ASSERT(ms > 0.0);
    mS = ms;
    setCoef();
}

void EnvelopeDetector::setSampleRate(double sampleRate)
{
    TS_ASSERT(sampleRate > 0.0);
    mSampleRate = sampleRate;
    setCoef();
}

void EnvelopeDetector::setCoef()
{
    mCoef = std::exp(-1000.0 / (mS * mSampleRate));
}
