// Lookup tables of the parameter curves that depend on the sample rate: pitch to phase step,
// modulation rate, level and envelope rate; and the log-frequency to Hz conversion.
//
// One process-wide object, TLParameter, at 44.1 kHz, filled by the first engine construction of
// the process; every engine also holds curves of its own, refilled at a change of its sample rate
// (Init, user-interface thread). The audio thread only evaluates them.
#pragma once

#include "engine/TLBase.h"

class CTLParameter : public CTLBase
{
public:
    static constexpr int kPitchSegments = 4096;
    static constexpr int kRateSegments = 4096;
    static constexpr int kLevelSegments = 1024;
    static constexpr int kEnvelopeRateSegments = 128;

    // Builds the four tables for a sample rate in Hz (the sample-rate change of the parameter
    // conversion calls this with the host's rate); an engine block lasts 128 * 1000 / sampleRate
    // milliseconds. Segment 0 of the pitch and rate tables is zeroed, so inputs below one grid
    // step give 0.
    void Init(double sampleRate);
    // Rebuilds the tables at the rate they were last built for (44,100 Hz at first). Engine
    // construction calls this, so a new instance never resets the curves of instances already
    // running at another rate.
    void Init() { Init(mSampleRate); }
    double SampleRate() const { return mSampleRate; }
    // The duration of one engine block at that rate, in milliseconds (a 32-bit float, as the
    // settings hold it).
    float MsPerBlock() const { return static_cast<float>(128.0 * 1000.0 / mSampleRate); }
    // A glide that covers `fraction` of the remaining distance per block at 44.1 kHz, as the
    // fraction per block at this rate that covers the same distance per second (fraction itself
    // at 44.1 kHz).
    float PerBlock(float fraction) const;

    // Pitch (log-frequency 0..1) to the phase step per sample relative to the Nyquist frequency.
    float Pitch(float x) const { return Evaluate(PitchTable, kPitchSegments, x * 4096.0f); }
    // Level unit (0..1) to a linear gain, 10^(-5 * (1 - x)).
    float Level(float x) const { return Evaluate(LevelTable, kLevelSegments, x * 1024.0f); }
    // The same two curves at four points, lane by lane.
    Float4 Pitch(Float4 x) const
    {
        return Evaluate(PitchTable, kPitchSegments, x * fvec::Set<Float4>(4096.0f));
    }
    Float4 Level(Float4 x) const
    {
        return Evaluate(LevelTable, kLevelSegments, x * fvec::Set<Float4>(1024.0f));
    }
    // Modulation rate (0..1) to a 24-bit LFO phase increment per block.
    float Rate(float r) const { return Evaluate(RateTable, kRateSegments, r * 4096.0f); }
    // Envelope time parameter (0..1) to the fraction of the remaining distance covered per block.
    float EnvelopeRate(float x) const
    {
        return Evaluate(EnvelopeRateTable, kEnvelopeRateSegments, x * 128.0f);
    }

    TLSegment PitchTable[kPitchSegments] = {};
    TLSegment RateTable[kRateSegments] = {};
    TLSegment LevelTable[kLevelSegments] = {};
    TLSegment EnvelopeRateTable[kEnvelopeRateSegments] = {};

private:
    static constexpr double kDefaultRate = 44100.0;
    // Computes the four tables for a sample rate.
    void Build(double sampleRate);

    double mSampleRate = kDefaultRate;
};

extern CTLParameter TLParameter;

// A pitch in the log-frequency unit to Hz: 2^(16x) * 44100 / 131072, formed in double precision.
float LogFreqToHz(float x);
