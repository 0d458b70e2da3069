// Stereo look-ahead peak limiter.
#include "common/func/SimpleLimit.h"

#include "platform/Assert.h"

#include <cmath>

void SimpleLimit::FastEnvelope::setCoef()
{
    // After ms milliseconds (ms * rate / 1000 samples), coef to that power is 0.01, so 99 % of a
    // step is covered. For example, 1 ms at 44100 Hz is 44.1 samples and gives a coefficient of
    // about 0.901.
    mCoef = std::pow(0.01, 1000.0 / (mS * mSampleRate));
}

SimpleLimit::SimpleLimit()
{
    setAttack(1.0);
}

void SimpleLimit::setThresh(double dB)
{
    mThreshdB = dB;
    // Multiplying by ln(10) / 20 makes this 10^(dB / 20); -6 dB gives about 0.501.
    mThresh = std::exp(dB * 0.11512925464970228);
}

void SimpleLimit::setAttack(double ms)
{
    const double length = mAttack.getSampleRate() * (ms * 0.001);
    // A length that is not below the buffer (or not a number) fails the check below.
    const uint32_t samp = length >= 0.0 && length < 4294967295.0 ? static_cast<uint32_t>(length)
                          : length < 0.0                         ? 0u
                                                                 : BUFFER_SIZE;
    // At 44100 Hz, 1 ms is 44 samples, so the attack must stay below about 23.2 ms.
    TS_ASSERT(samp < BUFFER_SIZE);
    mHold = samp;
    mAttack.setTc(ms);
}

void SimpleLimit::setRelease(double ms)
{
    mRelease.setTc(ms);
}

void SimpleLimit::setSampleRate(double sampleRate)
{
    mAttack.setSampleRate(sampleRate);
    mRelease.setSampleRate(sampleRate);
}

void SimpleLimit::initRuntime()
{
    mHeldPeak = mThresh;
    mEnv = mThresh;
    mTimer = 0;
    mCursor = 0;
    mBufferL.fill(0.0);
    mBufferR.fill(0.0);
}

void SimpleLimit::Process(float& left, float& right)
{
    const double l = left;
    const double r = right;

    double key = std::fabs(r) > std::fabs(l) ? std::fabs(r) : std::fabs(l);
    // Flooring the key at the threshold keeps the envelope at or above it, so the gain stays at
    // most 1.
    if (mThresh > key)
        key = mThresh;

    ++mTimer;
    // A peak is held for mHold samples unless a larger key replaces it first.
    if (mTimer >= mHold || key > mHeldPeak) {
        mTimer = 0;
        mHeldPeak = key;
    }

    const double coef = mHeldPeak > mEnv ? mAttack.getCoef() : mRelease.getCoef();
    mEnv = mHeldPeak + coef * (mEnv - mHeldPeak) + 1e-9;
    const double gain = mThresh / mEnv;

    // The mask wraps the unsigned difference, so cursor 10 with hold 44 reads slot 990.
    const uint32_t readPos = (mCursor - mHold) & mAsk;
    const double delayedL = mBufferL[readPos];
    const double delayedR = mBufferR[readPos];
    mBufferL[mCursor] = l;
    mBufferR[mCursor] = r;
    mCursor = (mCursor + 1) & mAsk;

    left = static_cast<float>(delayedL * gain);
    right = static_cast<float>(delayedR * gain);
}
