// The arpeggiator of part 0: clock, key walk, step lengths and its notes.
#include "engine/Arpeggiator.h"

#include <cmath>

#include "common/sys/GlobalData.h"
#include "engine/ArpeggiatorOwner.h"
#include "engine/Engine.h"
#include "engine/Keyboard.h"
#include "engine/MIDI.h"
#include "engine/ParamNames.h"

namespace {
constexpr int kPart = 0;
constexpr int kRow = 0; // the keyboard row of part 0
constexpr int kModeUp = 0;
constexpr int kModeDown = 1;
constexpr int kModeAlt = 2;
constexpr int kModeRandom = 3;
constexpr int kMaxOctaves = 8;
constexpr int kDefaultStepTicks = 24;
constexpr double kDefaultTempo = 120.0;
// Host ticks beyond this are treated as no position at all (a broken or absurd host value).
constexpr double kTickLimit = 4.0e18;
} // namespace

const int32_t CArpeggiator::NoteValueTicks[kNoteValueCount] = {
    8,   12,  18,  // 1/32t 1/32 1/32-
    16,  24,  36,  // 1/16t 1/16 1/16-
    32,  48,  72,  // 1/8t  1/8  1/8-
    64,  96,  144, // 1/4t  1/4  1/4-
    128, 192, 288, // 1/2t  1/2  1/2-
    256, 384, 576, // 1/1t  1/1  1/1-
};

const int32_t CArpeggiator::ArpRhythmPatterns[kPatternCount][kPatternLength] = {
    {48, 24, 24, 48, 24, 24, 48, 24, 24, 48, 24, 24},
    {24, 24, 48, 24, 24, 48, 24, 24, 48, 24, 24, 48},
    {48, 48, 24, 48, 24, 48, 48, 24, 48, 24},
    {24, 48, 24, 48, 48, 24, 48, 24, 48, 48},
    {24, 24, 48, 48, 24, 24, 24, 48, 72, 48},
    {48, 24, 48, 24, 48, 24, 48, 48, 24, 48},
    {48, 48, 24, 48, 24, 48, 48, 24, 72},
    {32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16, 32, 16},
};

CArpeggiator::CArpeggiator(CArpeggiatorOwner* owner)
    : CArpeggiator(owner != nullptr ? &owner->GetEngine() : nullptr,
                   owner != nullptr ? owner->GetMIDI() : nullptr)
{
    mOwner = owner;
}

CArpeggiator::CArpeggiator(CEngine* engine, CMIDI* midi)
    : mEngine(engine), mMidi(midi),
      mSamplesPerTick(static_cast<float>(SampleRate() * 60.0 / (kDefaultTempo * kTicksPerQuarter)))
{ }

double CArpeggiator::SampleRate() const
{
    return mEngine != nullptr ? mEngine->TLParameter.SampleRate()
                              : static_cast<double>(GlobalData().GetSampleRate());
}

int32_t CArpeggiator::PartValue(int slot) const
{
    return mEngine != nullptr ? mEngine->GetPartValue(kPart, slot).i : 0;
}

CKeyboard* CArpeggiator::Keyboard() const
{
    return mMidi != nullptr ? &mMidi->GetKeyboard() : nullptr;
}

void CArpeggiator::SetHostPosition(double quarterNotes)
{
    mHostPosition = quarterNotes;
    mHostMark = mSampleCount;
}

float CArpeggiator::SetTempo(float tempo)
{
    if (!(tempo > 0.0f))
        return 0.0f;
    const double ticks = SampleRate() * 60.0 / (static_cast<double>(tempo) * kTicksPerQuarter);
    const float samplesPerTick = static_cast<float>(ticks);
    // An infinite tempo would give a tick length of 0 and a tiny one an infinite length: the
    // clock could not run on either, so such values are refused like a tempo of 0.
    if (!(samplesPerTick > 0.0f) || !std::isfinite(samplesPerTick))
        return 0.0f;
    mSamplesPerTick = samplesPerTick;
    return mSamplesPerTick;
}

float CArpeggiator::GetTempo() const
{
    if (!(mSamplesPerTick > 0.0f))
        return 0.0f;
    return static_cast<float>(SampleRate() * 60.0 /
                              (static_cast<double>(mSamplesPerTick) * kTicksPerQuarter));
}

void CArpeggiator::ReleaseKept()
{
    if (CKeyboard* keyboard = Keyboard())
        keyboard->ClearReleased(kRow);
}

void CArpeggiator::Start()
{
    mRunning = true;
    ReleaseKept();
}

void CArpeggiator::Stop()
{
    mRunning = false;
    ReleaseKept();
}

bool CArpeggiator::IsActive(int part)
{
    if (part != kPart)
        return false;
    const bool on = (PartValue(kParamArpeggio) & 1) != 0;
    if (on && !mWasOn)
        ReleaseKept();
    if (!mHold)
        ReleaseKept();
    mWasOn = on;
    return on;
}

int32_t CArpeggiator::KeyCount()
{
    mHold = (PartValue(kParamArpeggio) & 2) != 0;
    const CKeyboard* keyboard = Keyboard();
    if (keyboard == nullptr)
        return 0;
    return mHold ? keyboard->CountSounding(kRow) : keyboard->CountHeld(kRow);
}

bool CArpeggiator::GetKey(int n, int& key, int& velocity)
{
    const CKeyboard* keyboard = Keyboard();
    if (keyboard == nullptr)
        return false;
    return mHold ? keyboard->GetSoundingKey(kRow, n, key, velocity)
                 : keyboard->GetHeldKey(kRow, n, key, velocity);
}

bool CArpeggiator::ClockTick()
{
    const double samplesPerTick = static_cast<double>(mSamplesPerTick);
    if (!mRunning) {
        mSampleCount += CGlobalData::EngineBlockSize;
        if (static_cast<double>(mSampleCount) >= mLastTickPosition + samplesPerTick) {
            ++mTickCount;
            mLastTickPosition += samplesPerTick;
            mStepBase = mTickCount;
            return true;
        }
        return false;
    }

    // The host's song position at the start of this block, in ticks.
    const double position = mHostPosition + static_cast<double>(mSampleCount - mHostMark) /
                                                (samplesPerTick * kTicksPerQuarter);
    const double ticks = std::floor(position * kTicksPerQuarter);
    mSampleCount += CGlobalData::EngineBlockSize;
    // A position that is not a number or beyond any song (a broken host value) counts nothing.
    if (!(std::fabs(ticks) < kTickLimit))
        return false;
    const int64_t hostTick = static_cast<int64_t>(ticks);
    if (hostTick == mLastHostTick)
        return false;
    mLastHostTick = hostTick;
    // A tick must be at least 80 % of a tick length after the previous one: a host position
    // that jumps or runs fast never makes the clock count faster than the tempo.
    if (static_cast<double>(mSampleCount) < mLastTickPosition + 0.8 * samplesPerTick)
        return false;
    ++mTickCount;
    mLastTickPosition += samplesPerTick;
    mStepBase = mTickCount;
    if (mMidi != nullptr)
        mMidi->SetEngineTempo(mSamplesPerTick);
    return true;
}

int32_t CArpeggiator::StepTicks(int32_t clock)
{
    if (clock >= 0 && clock < kNoteValueCount)
        return NoteValueTicks[clock];
    if (clock >= kNoteValueCount && clock < kNoteValueCount + kPatternCount) {
        const int32_t* pattern = ArpRhythmPatterns[clock - kNoteValueCount];
        if (mRhythmStep < 0 || mRhythmStep >= kPatternLength)
            mRhythmStep = 0;
        const int32_t entry = pattern[mRhythmStep];
        if (entry > 0) {
            mRhythmStep = mRhythmStep + 1 < kPatternLength ? mRhythmStep + 1 : 0;
            return entry;
        }
        // The end of a shorter pattern: its first entry, and the second one next.
        mRhythmStep = 1;
        return pattern[0];
    }
    return kDefaultStepTicks;
}

void CArpeggiator::AdvanceStep()
{
    const int32_t keyCount = KeyCount();
    int key = 0;
    int velocity = 0;
    if (GetKey(mKeyPosition, key, velocity)) {
        mNote = key + 12 * mOctave;
        while (mNote > 127)
            mNote -= 12;
        mVelocity = velocity;
    }

    const int32_t mode = PartValue(kParamArpMode);
    // The stored range is 1..8; anything else would walk octaves below the key.
    int32_t range = PartValue(kParamArpRange);
    if (range < 1)
        range = 1;
    else if (range > kMaxOctaves)
        range = kMaxOctaves;

    if (mode == kModeUp)
        mUpward = true;
    else if (mode == kModeDown)
        mUpward = false;

    if (mUpward) {
        ++mKeyPosition;
        if (mKeyPosition > keyCount) {
            ++mOctave;
            mKeyPosition = 1;
            if (mOctave >= range) {
                if (mode == kModeAlt) {
                    mUpward = false;
                    mKeyPosition = keyCount;
                    mOctave = range - 1;
                } else {
                    mOctave = 0;
                }
            }
        }
    } else {
        --mKeyPosition;
        if (mKeyPosition < 1) {
            mKeyPosition = keyCount;
            --mOctave;
            if (mOctave < 0) {
                if (mode == kModeAlt) {
                    mUpward = true;
                    mKeyPosition = 1;
                    mOctave = 0;
                } else {
                    mOctave = range - 1;
                }
            }
        }
    }

    if (mode == kModeRandom)
        mUpward = mRandom.Next() < 16383;

    const int32_t step = StepTicks(PartValue(kParamArpClock));
    mNextStep = mTickCount + step;
    mNoteOff = mTickCount + static_cast<int32_t>(0.75 * step);
}

void CArpeggiator::SendNoteOn()
{
    if (mMidi != nullptr)
        mMidi->ProcessEvent(kPart, 0x90, mNote & 0x7F, mVelocity, 0, -1, 0, 0);
    mSounding = true;
}

void CArpeggiator::SendNoteOff()
{
    if (mMidi != nullptr)
        mMidi->ProcessEvent(kPart, 0x90, mNote & 0x7F, 0, 0, -1, 0, 0);
    mSounding = false;
}

void CArpeggiator::Process()
{
    if (!ClockTick())
        return;

    if (!IsActive(kPart)) {
        if (mSounding && mNoteOff == mTickCount)
            SendNoteOff();
        mPreviousKeyCount = 0;
        return;
    }

    const int32_t keys = KeyCount();
    if (keys == 0) {
        if (mSounding)
            SendNoteOff();
        mPreviousKeyCount = 0;
        return;
    }
    if (mPreviousKeyCount == 0) {
        // A new run: from the lowest key, first octave, at once; LFOs synced to "MIDI" restart.
        mKeyPosition = 1;
        mRhythmStep = 0;
        mOctave = 0;
        mNextStep = mStepBase;
        if (mEngine != nullptr)
            mEngine->SyncLfos(kPart);
    }
    if (mSounding && mNoteOff <= mTickCount)
        SendNoteOff();
    if (mNextStep <= mTickCount) {
        AdvanceStep();
        SendNoteOn();
    }
    mPreviousKeyCount = KeyCount();
}
