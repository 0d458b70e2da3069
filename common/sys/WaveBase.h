// Reader state of a wave file that is read in sliding windows: the open file, its format, the
// "data" chunk still to read, and the window buffer with its position and countdown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/sys/RiffReader.h"

// The format record of a wave file ("fmt " chunk): the 16 bytes every format has, and for a
// format other than PCM the size and bytes of its extra part.
struct WaveFormat
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Plain state, owned and driven by CWaveFile. No virtual operations.
class CWaveBase
{
protected:
    CRiffReader mRiff;           // the open import file
    uint32_t mDataRemaining = 0; // bytes of the "data" chunk not yet read
    bool mHasFormat = false;     // a format record has been read
    WaveFormat mFormat;
    std::vector<uint8_t> mFormatExtra;  // extra bytes of a non-PCM format
    std::unique_ptr<uint8_t[]> mWindow; // window frames x block align bytes, used as a ring
    // The ring's frames as samples, converted as they are read: each frame once, not once for
    // every window it is part of.
    std::unique_ptr<double[]> mRingLeft;
    std::unique_ptr<double[]> mRingRight;
    int32_t mWindowFrames = 0;
    int32_t mHopFrames = 0;
    int32_t mCountdown = 0;  // windows still to deliver
    int32_t mReadFrame = 0;  // ring position of the oldest frame, in frames
    double* mLeft = nullptr; // caller's output arrays, one window long each
    double* mRight = nullptr;
};
