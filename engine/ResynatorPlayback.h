// What voices read from a data set: playback positions, blended frames, the residual's bands and
// the spectral envelopes.
//
// Any thread; nothing here allocates or writes. Owned by the data set it reads.
#pragma once

#include <cstdint>

class CResynator;

class CResynatorPlayback
{
public:
    // Where a voice at `seconds` reads: rows A and B blended with weights w0 and w1.
    struct PlaybackPosition
    {
        std::int32_t frameA = 0;
        std::int32_t frameB = 0;
        float w0 = 1.0f;
        float w1 = 0.0f;
    };

    explicit CResynatorPlayback(const CResynator& set);
    CResynatorPlayback(const CResynatorPlayback&) = delete;
    CResynatorPlayback& operator=(const CResynatorPlayback&) = delete;

    PlaybackPosition GetPlaybackPosition(double seconds) const;
    // Blends slots 1..count-1 (count at most 511) at a playback position into pitch (relative to
    // the reference), level and pan; slot 0 is left alone.
    void BlendFrame(const PlaybackPosition& at, float* pitch, float* level, float* pan,
                    int count) const;
    float GetResidualBand(float scale, int bin, float w0, std::int32_t frameA, float w1) const;
    float GetBandEnvelope(std::int32_t frame, float logFreq) const;
    float GetGlobalEnvelope(float logFreq) const;

private:
    const CResynator& mSet;
};
