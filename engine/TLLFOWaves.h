// Lookup tables of the five voice-LFO wave shapes over one cycle of 2^24 phase units.
//
// One process-wide object, TLLFOWaves, filled once, by the first engine construction of the
// process; read-only after that.
#pragma once

#include "engine/TLBase.h"

class CTLLFOWaves : public CTLBase
{
public:
    static constexpr int kSegments = 256;
    static constexpr int kWaveCount = 5;
    static constexpr double kPhaseStep = 65536.0;

    // Wave numbers as the LFO wave selection numbers them.
    enum EWave
    {
        kSine = 0,
        kTriangle = 1,
        kSquare = 2,
        kSawUp = 3,
        kSawDown = 4
    };

    // Builds the five tables.
    void Init();

    // The value of wave w (0..4) at a 24-bit phase (0..0xFFFFFF).
    float Wave(int w, int phase) const
    {
        const TLSegment& s = Waves[w][(phase >> 16) & (kSegments - 1)];
        return static_cast<float>(phase) * s.slope + s.intercept;
    }

    TLSegment Waves[kWaveCount][kSegments] = {};
};

extern CTLLFOWaves TLLFOWaves;
