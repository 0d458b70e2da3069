// The wave recorder and wave importer.
// Minimal stand-in until the recorder lands: it records nothing.
#pragma once

class CWaveIO
{
public:
    CWaveIO() = default;
    virtual ~CWaveIO() = default;

    // Audio thread: offers one rendered block (interleaved stereo frames) to the recorder.
    void WriteBlock(const float* /*interleaved*/, int /*frames*/) {}
};
