// The arpeggiator of part 0: walks the held keys in ascending order (up, down, alternating or at
// random, over 1 to 8 octaves) on a clock of 96 ticks per quarter note, and plays its notes
// straight into the MIDI handler's event processing.
//
// Threads: every call comes from the audio thread: the render loop (host time, Start, Stop,
// Process once per engine block before the MIDI dispatch), the MIDI handler's event filter
// (IsActive) and its clock follower (SetTempo). The one exception is the sample-rate change on the
// user-interface thread, which reads the tempo and sets it again while the plug-in does not render.
// Nothing here allocates, locks or waits.
#pragma once

#include <cstdint>

#include "platform/Random.h"

class CEngine;
class CMIDI;
class CKeyboard;
class CArpeggiatorOwner;

class CArpeggiator
{
public:
    static constexpr int kTicksPerQuarter = 96;
    static constexpr int kPatternCount = 8;
    static constexpr int kPatternLength = 16;
    static constexpr int kNoteValueCount = 18;
    // Step lengths in ticks of the clock settings 0..17 (1/32t .. 1/1-).
    static const int32_t NoteValueTicks[kNoteValueCount];
    // The rhythm patterns R1..R8 (clock settings 18..25); a 0 ends a shorter pattern.
    static const int32_t ArpRhythmPatterns[kPatternCount][kPatternLength];

    // Reaches the engine and the MIDI handler through the plug-in object, which builds its MIDI
    // handler before the arpeggiator.
    explicit CArpeggiator(CArpeggiatorOwner* owner);
    // The same without a plug-in object (either may be null: then nothing is read or played).
    CArpeggiator(CEngine* engine, CMIDI* midi);
    virtual ~CArpeggiator() = default;

    CArpeggiator(const CArpeggiator&) = delete;
    CArpeggiator& operator=(const CArpeggiator&) = delete;

    // The host's song position in quarter notes, marked at the current sample count.
    void SetHostPosition(double quarterNotes);
    // Tempo in quarter notes per minute; answers the new samples per tick, or 0 when the tempo
    // was refused (not above 0, or giving no finite tick length) and nothing changed.
    float SetTempo(float tempo);
    // Quarter notes per minute at the current sample rate; 0 when there is no tick length.
    float GetTempo() const;
    // Host transport started / stopped: the clock follows the host's position while it plays;
    // both release the keys kept for hold.
    void Start();
    void Stop();
    // One engine block: the clock tick, a due note-off and the next step.
    void Process();
    // The on switch of the part (only part 0 has an arpeggiator); kept keys are released when it
    // is switched on, and at every check while hold is off.
    bool IsActive(int part);

    // The generator of the random mode, so a caller can make its choices repeatable.
    void SeedRandom(uint32_t seed) { mRandom.Seed(seed); }

    // Read-outs of the clock and the note (for the editor and for tests).
    int32_t GetTickCount() const { return mTickCount; }
    float GetSamplesPerTick() const { return mSamplesPerTick; }
    bool IsRunning() const { return mRunning; }
    bool IsSounding() const { return mSounding; }
    int32_t GetNote() const { return mNote; }

    // Step length in ticks of a clock setting; advances the rhythm position for patterns.
    int32_t StepTicks(int32_t clock);

private:
    bool ClockTick();
    void AdvanceStep();
    void SendNoteOn();
    void SendNoteOff();
    int32_t KeyCount();
    bool GetKey(int n, int& key, int& velocity);
    void ReleaseKept();
    int32_t PartValue(int slot) const;
    CKeyboard* Keyboard() const;
    double SampleRate() const; // the engine's sample rate

    CArpeggiatorOwner* mOwner = nullptr;
    CEngine* mEngine = nullptr;
    CMIDI* mMidi = nullptr;

    bool mRunning = false;
    bool mWasOn = false;
    bool mHold = false;
    double mHostPosition = 0.0;
    // The sample count and the tick position are kept in 64 bits: a 32-bit count wraps after
    // about 13 hours at 44.1 kHz (the clock would then stop), and a 32-bit float position loses
    // whole samples after a few minutes, which bends the tempo.
    int64_t mHostMark = 0;
    int64_t mLastHostTick = 0;
    int32_t mStepBase = 0;
    int64_t mSampleCount = 0;
    double mLastTickPosition = 0.0;
    int32_t mTickCount = 0;
    float mSamplesPerTick;
    bool mSounding = false;
    int32_t mNote = 0;
    int32_t mVelocity = 0;
    int32_t mKeyPosition = 0;
    int32_t mRhythmStep = 0;
    int32_t mOctave = 0;
    int32_t mNextStep = 0;
    int32_t mNoteOff = 0;
    int32_t mPreviousKeyCount = 0;
    bool mUpward = true;

    CRandom mRandom;
};
