// Stereo look-ahead peak limiter: the output stage of the engine.
//
// The signal is delayed by the hold time and scaled by threshold / envelope, where the envelope
// follows the held peak of both channels (attack and release one-pole glides). The key never
// falls below the threshold, so the gain never exceeds 1. Set-up calls (setThresh, setAttack,
// setRelease, setSampleRate) run outside the audio path; initRuntime and Process are
// allocation-free and run on the audio thread. All storage is embedded.
#pragma once

#include "common/func/SimpleEnvelope.h"

#include <array>
#include <cstdint>

class SimpleLimit
{
public:
    static constexpr uint32_t BUFFER_SIZE = 1024;

    // Envelope follower whose time constant is the time to cover 99 % of a step.
    class FastEnvelope : public EnvelopeDetector
    {
    public:
        using EnvelopeDetector::EnvelopeDetector;

    protected:
        void setCoef() override;
    };

    SimpleLimit();
    virtual ~SimpleLimit() = default;

    virtual void setThresh(double dB);
    // Sets the look-ahead and hold length to trunc(sample rate * ms / 1000) samples (which must
    // stay below BUFFER_SIZE) and the attack time constant to ms.
    virtual void setAttack(double ms);
    virtual void setRelease(double ms);
    virtual double getThresh() const { return mThreshdB; }
    virtual double getAttack() const { return mAttack.getTc(); }
    virtual double getRelease() const { return mRelease.getTc(); }
    virtual uint32_t getLatency() const { return mHold; }
    // Sets the rate of both envelopes; the hold length is not recomputed.
    virtual void setSampleRate(double sampleRate);
    virtual double getSampleRate() const { return mAttack.getSampleRate(); }
    // Restarts the envelope at the threshold and clears the look-ahead buffers.
    virtual void initRuntime();

    // One stereo sample in, the limited sample from hold samples ago out (in place).
    void Process(float& left, float& right);

    double getThreshLinear() const { return mThresh; }

private:
    double mThreshdB = 0.0;
    double mThresh = 1.0;
    uint32_t mHold = 0;
    uint32_t mTimer = 0;
    double mHeldPeak = 1.0;
    FastEnvelope mAttack{1.0, 44100.0};
    FastEnvelope mRelease{10.0, 44100.0};
    double mEnv = 1.0;
    uint32_t mAsk = BUFFER_SIZE - 1;
    uint32_t mCursor = 0;
    std::array<double, BUFFER_SIZE> mBufferL{};
    std::array<double, BUFFER_SIZE> mBufferR{};
};
