// Second-order recursive filter (direct form I) with the seven cookbook designs.
//
// Design runs wherever the parameter conversion runs; Process, Clear and CopyCoefficients are
// allocation-free and run on the audio thread. Until the first Design (or copied coefficients) a
// filter passes its input through unchanged, so anything rendered before the parameters are
// converted stays finite.
#pragma once

class CBiQuad
{
public:
    enum EType
    {
        kLowPass = 0,
        kHighPass = 1,
        kBandPass = 2, // constant 0 dB peak gain
        kNotch = 3,
        kPeaking = 4,
        kLowShelf = 5,
        kHighShelf = 6
    };

    virtual ~CBiQuad() = default;

    // Computes the coefficients for a type (0..6), gain in dB (peaking and shelves), centre or
    // corner frequency and sample rate in Hz and bandwidth in octaves (types 0..4). The history
    // is left untouched; a type outside 0..6 changes nothing. A frequency above kHighestCorner
    // times the sample rate is designed at that corner.
    static constexpr float kHighestCorner = 0.49f;
    void Design(int type, float gainDb, float frequency, float sampleRate, float bandwidth);

    // One step of the recursion. The output carries an added 1e-11, which keeps the feedback
    // path away from denormal numbers when the input falls silent.
    float Process(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        const float out = static_cast<float>(static_cast<double>(y) + 1e-11);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = out;
        return out;
    }

    // Clears the history; the coefficients stay.
    void Clear() { x1 = x2 = y1 = y2 = 0.0f; }

    // Takes the other filter's coefficients; the history of neither filter changes.
    void CopyCoefficients(const CBiQuad& other)
    {
        b0 = other.b0;
        b1 = other.b1;
        b2 = other.b2;
        a1 = other.a1;
        a2 = other.a2;
    }

    float x1 = 0.0f, x2 = 0.0f;
    float y1 = 0.0f, y2 = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f;
    float a1 = 0.0f, a2 = 0.0f;
};
