// The tests' one plug-in rig: an instance built in-process through its entry, answered by a scripted
// host, opened at a sample rate and switched on; shorthands for the host calls the tests make. It is
// also where the tests that drive the plug-in through our host library get their instance (OpenIn),
// so every instance a test makes comes from one entry.
//
// Configure `host` (vendor, time information) before Build or Open, which make it the current host.
// The instance is closed by Close or the destructor. RenderBlock renders into buffers that grow only
// when a longer block is asked for, so repeated blocks of one size allocate nothing.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/vst/AudioEffectX.h"
#include "support/SpineTestHost.h"

#include <string>

class CVSTSynth;
class CEngine;
class CVstHost;

// Routes a test signal into part 0's mix at full level and centre pan, with the equaliser's shelves
// flat (as the parameter conversion designs them for 0 dB at 44.1 kHz), so that what the signal adds
// reaches the output unchanged by the part's settings. Null removes the signal.
void FeedPartZero(CEngine& engine, void (*fill)(void* context, float* mix, int frames),
                  void* context);

class TestSynth
{
public:
    TestSynth() = default;
    ~TestSynth() { Close(); }
    TestSynth(const TestSynth&) = delete;
    TestSynth& operator=(const TestSynth&) = delete;

    // The plug-in's entry with the product's factory, for a host that calls entries itself.
    static AEffect* Entry(audioMasterCallback callback);
    // Loads an instance into our host library through that entry and opens it (the host sets its
    // sample rate and block size); switches it on unless `switchOn` is false. False with a message
    // in error when the host could not load it.
    static bool OpenIn(CVstHost& host, std::string& error, bool switchOn = true);
    // The same with the built plug-in library loaded from its file, as a host application meets
    // it (its exports, not this program's copy of the code).
    static bool OpenLibraryIn(CVstHost& host, std::string& error, bool switchOn = true);
    // The plug-in object behind an instance's effect record.
    static CVSTSynth& SynthOf(AEffect* effect);

    // Builds the instance through the entry only, as a host does before it opens it (closing any
    // instance held before). False when the entry gave no instance. A test that plays a host of
    // its own passes its callback; the instance then answers to that instead of `host`.
    bool Build(audioMasterCallback callback = nullptr);
    // Opens the built instance and sets the sample rate (and the block size when one is given),
    // leaving it switched off.
    void Start(float sampleRate = 44100.0f, int blockSize = 0) const;
    // Build, Start and Resume: the instance as a host has it before its first process call.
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
    // The current program's name as the host reads it.
    std::string ProgramName() const
    {
        char name[kVstMaxProgNameLen + 8] = {};
        Dispatch(effGetProgramName, 0, 0, name);
        return name;
    }
    void Resume() const { Dispatch(effMainsChanged, 0, 1); }
    void Suspend() const { Dispatch(effMainsChanged, 0, 0); }
    // Sends one MIDI message per key (status, key, velocity) on channel 1 as one event list at
    // the start of the next block; at most 16 keys. Allocates nothing.
    void SendNotes(int status, std::initializer_list<int> keys, int velocity = 100) const;
    // One MIDI message: status, two data bytes and its frame within the next block.
    struct Midi
    {
        int status, data1, data2;
        int delta = 0;
    };
    // Hands the messages to the event call as one list, as a host does before a render call.
    void SendMidi(const std::vector<Midi>& events) const;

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
