// Stereo look-ahead peak limiter.
#include "common/func/SimpleLimit.h"

#include "platform/Assert.h"

#include <cmath>

void SimpleLimit::FastEnvelope::setCoef()
{
    coef_ = std::pow(0.01, 1000.0 / (ms_ * sampleRate_));
}

SimpleLimit::SimpleLimit()
{
    setAttack(1.0);
}

void SimpleLimit::setThresh(double dB)
{
    threshdB_ = dB;
    thresh_ = std::exp(dB * 0.11512925464970228);
}

void SimpleLimit::setAttack(double ms)
{
    const double length = attack_.getSampleRate() * (ms * 0.001);
    // A length that is not below the buffer (or not a number) fails the check below.
    const uint32_t samp = length >= 0.0 && length < 4294967295.0 ? static_cast<uint32_t>(length)
                          : length < 0.0                         ? 0u
                                                                 : BUFFER_SIZE;
    TS_ASSERT(samp < BUFFER_SIZE);
    hold_ = samp;
    attack_.setTc(ms);
}

void SimpleLimit::setRelease(double ms)
{
    release_.setTc(ms);
}

void SimpleLimit::setSampleRate(double sampleRate)
{
    attack_.setSampleRate(sampleRate);
    release_.setSampleRate(sampleRate);
}

void SimpleLimit::initRuntime()
{
    heldPeak_ = thresh_;
    env_ = thresh_;
    timer_ = 0;
    cursor_ = 0;
    bufferL_.fill(0.0);
    bufferR_.fill(0.0);
}

void SimpleLimit::Process(float& left, float& right)
{
    const double l = left;
    const double r = right;

    double key = std::fabs(r) > std::fabs(l) ? std::fabs(r) : std::fabs(l);
    if (thresh_ > key)
        key = thresh_;

    ++timer_;
    if (timer_ >= hold_ || key > heldPeak_) {
        timer_ = 0;
        heldPeak_ = key;
    }

    const double coef = heldPeak_ > env_ ? attack_.getCoef() : release_.getCoef();
    env_ = heldPeak_ + coef * (env_ - heldPeak_) + 1e-9;
    const double gain = thresh_ / env_;

    const uint32_t readPos = (cursor_ - hold_) & mask_;
    const double delayedL = bufferL_[readPos];
    const double delayedR = bufferR_[readPos];
    bufferL_[cursor_] = l;
    bufferR_[cursor_] = r;
    cursor_ = (cursor_ + 1) & mask_;

    left = static_cast<float>(delayedL * gain);
    right = static_cast<float>(delayedR * gain);
}
