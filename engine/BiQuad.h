// Second-order recursive filter (the engine's equaliser shelves).
// Minimal stand-in: passes the signal through until the filter itself lands.
#pragma once

class CBiQuad
{
public:
    CBiQuad() = default;
    virtual ~CBiQuad() = default;

    void Design(int /*type*/, float /*gainDb*/, float /*frequency*/, float /*sampleRate*/, float /*bandwidth*/) {}
    float Process(float x) { return x; }
    void Clear() {}
    void CopyCoefficients(const CBiQuad& /*other*/) {}
};
