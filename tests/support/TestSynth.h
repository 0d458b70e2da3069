// The tests' one plug-in rig: an instance built in-process through its entry, answered by a scripted
// host, opened at a sample rate and switched on; shorthands for the host calls the tests make.
//
// Configure `host` (vendor, time information) before Open, which makes it the current host. The
// instance is closed by Close or the destructor. RenderBlock renders into buffers that grow only when
// a longer block is asked for, so repeated blocks of one size allocate nothing.
#pragma once

#include <initializer_list>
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
    // and switches it on. False when the entry gave no instance. A test that plays a host of its
    // own passes its callback; the instance then answers to that instead of `host`.
    bool Open(float sampleRate = 44100.0f, int blockSize = 0,
              audioMasterCallback callback = nullptr);
    // Closes the instance; the object and its record are gone afterwards.
    void Close();
    bool IsOpen() const { return mEffect != nullptr; }

    AEffect* Effect() const { return mEffect; }
    CVSTSynth& Synth() const { return *mSynth; }
    CEngine& Engine() const;

    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const
    {
        return SpineTestHost::Dispatch(mEffect, opcode, index, value, ptr, opt);
    }
    void SetParameter(int index, float value) const
    {
        mEffect->setParameter(mEffect, index, value);
    }
    float GetParameter(int index) const { return mEffect->getParameter(mEffect, index); }
    void SetProgram(int program) const { Dispatch(effSetProgram, 0, program); }
    void Resume() const { Dispatch(effMainsChanged, 0, 1); }
    void Suspend() const { Dispatch(effMainsChanged, 0, 0); }
    // Sends one MIDI message per key (status, key, velocity) on channel 1 as one event list at
    // the start of the next block; at most 16 keys. Allocates nothing.
    void SendNotes(int status, std::initializer_list<int> keys, int velocity = 100) const;

    // Renders one block of n frames into the first n samples of Left() and Right().
    void RenderBlock(int n = 128);
    const std::vector<float>& Left() const { return mLeft; }
    const std::vector<float>& Right() const { return mRight; }

    SpineTestHost host;

private:
    AEffect* mEffect = nullptr;
    CVSTSynth* mSynth = nullptr;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};
