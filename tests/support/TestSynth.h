// The tests' one plug-in rig: an instance built in-process through its entry, answered by a scripted
// host, opened at a sample rate and switched on; shorthands for the host calls the tests make.
//
// Configure `host` (vendor, time information) before Open, which makes it the current host. The
// instance is closed by Close or the destructor. RenderBlock renders into buffers that grow only when
// a longer block is asked for, so repeated blocks of one size allocate nothing.
#pragma once

#include <vector>

#include "platform/vst/AudioEffectX.h"
#include "support/SpineTestHost.h"

class CVSTSynth;
class CEngine;

class TestSynth
{
public:
    TestSynth() = default;
    ~TestSynth() { Close(); }
    TestSynth(const TestSynth&) = delete;
    TestSynth& operator=(const TestSynth&) = delete;

    // Builds the instance, opens it, sets the sample rate (and the block size when one is given)
    // and switches it on. False when the entry gave no instance.
    bool Open(float sampleRate = 44100.0f, int blockSize = 0);
    // Closes the instance; the object and its record are gone afterwards.
    void Close();
    bool IsOpen() const { return m_effect != nullptr; }

    AEffect* Effect() const { return m_effect; }
    CVSTSynth& Synth() const { return *m_synth; }
    CEngine& Engine() const;

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const
    {
        return SpineTestHost::Dispatch(m_effect, opcode, index, value, ptr, opt);
    }
    void SetParameter(int index, float value) const
    {
        m_effect->setParameter(m_effect, index, value);
    }
    float GetParameter(int index) const { return m_effect->getParameter(m_effect, index); }
    void SetProgram(int program) const { Dispatch(effSetProgram, 0, program); }
    void Resume() const { Dispatch(effMainsChanged, 0, 1); }
    void Suspend() const { Dispatch(effMainsChanged, 0, 0); }

    // Renders one block of n frames into the first n samples of Left() and Right().
    void RenderBlock(int n = 128);
    const std::vector<float>& Left() const { return m_left; }
    const std::vector<float>& Right() const { return m_right; }

    SpineTestHost host;

private:
    AEffect* m_effect = nullptr;
    CVSTSynth* m_synth = nullptr;
    std::vector<float> m_left;
    std::vector<float> m_right;
};
