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
    m_owner = owner;
}

CArpeggiator::CArpeggiator(CEngine* engine, CMIDI* midi)
    : m_engine(engine), m_midi(midi),
      m_samplesPerTick(static_cast<float>(SampleRate() * 60.0 / (kDefaultTempo * kTicksPerQuarter)))
{ }

double CArpeggiator::SampleRate() const
{
    return m_engine != nullptr ? m_engine->TLParameter.SampleRate()
                               : static_cast<double>(GlobalData().GetSampleRate());
}

int32_t CArpeggiator::PartValue(int slot) const
{
    return m_engine != nullptr ? m_engine->GetPartValue(kPart, slot).i : 0;
}

CKeyboard* CArpeggiator::Keyboard() const
{
    return m_midi != nullptr ? &m_midi->GetKeyboard() : nullptr;
}

void CArpeggiator::SetHostPosition(double quarterNotes)
{
    m_hostPosition = quarterNotes;
    m_hostMark = m_sampleCount;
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
    m_samplesPerTick = samplesPerTick;
    return m_samplesPerTick;
}

float CArpeggiator::GetTempo() const
{
    if (!(m_samplesPerTick > 0.0f))
        return 0.0f;
    return static_cast<float>(SampleRate() * 60.0 /
                              (static_cast<double>(m_samplesPerTick) * kTicksPerQuarter));
}

void CArpeggiator::ReleaseKept()
{
    if (CKeyboard* keyboard = Keyboard())
        keyboard->ClearReleased(kRow);
}

void CArpeggiator::Start()
{
    m_running = true;
    ReleaseKept();
}

void CArpeggiator::Stop()
{
    m_running = false;
    ReleaseKept();
}

bool CArpeggiator::IsActive(int part)
{
    if (part != kPart)
        return false;
    const bool on = (PartValue(kParamArpeggio) & 1) != 0;
    if (on && !m_wasOn)
        ReleaseKept();
    if (!m_hold)
        ReleaseKept();
    m_wasOn = on;
    return on;
}

int32_t CArpeggiator::KeyCount()
{
    m_hold = (PartValue(kParamArpeggio) & 2) != 0;
    const CKeyboard* keyboard = Keyboard();
    if (keyboard == nullptr)
        return 0;
    return m_hold ? keyboard->CountSounding(kRow) : keyboard->CountHeld(kRow);
}

bool CArpeggiator::GetKey(int n, int& key, int& velocity)
{
    const CKeyboard* keyboard = Keyboard();
    if (keyboard == nullptr)
        return false;
    return m_hold ? keyboard->GetSoundingKey(kRow, n, key, velocity)
                  : keyboard->GetHeldKey(kRow, n, key, velocity);
}

bool CArpeggiator::ClockTick()
{
    const double samplesPerTick = static_cast<double>(m_samplesPerTick);
    if (!m_running) {
        m_sampleCount += CGlobalData::EngineBlockSize;
        if (static_cast<double>(m_sampleCount) >= m_lastTickPosition + samplesPerTick) {
            ++m_tickCount;
            m_lastTickPosition += samplesPerTick;
            m_stepBase = m_tickCount;
            return true;
        }
        return false;
    }

    // The host's song position at the start of this block, in ticks.
    const double position = m_hostPosition + static_cast<double>(m_sampleCount - m_hostMark) /
                                                 (samplesPerTick * kTicksPerQuarter);
    const double ticks = std::floor(position * kTicksPerQuarter);
    m_sampleCount += CGlobalData::EngineBlockSize;
    // A position that is not a number or beyond any song (a broken host value) counts nothing.
    if (!(std::fabs(ticks) < kTickLimit))
        return false;
    const int64_t hostTick = static_cast<int64_t>(ticks);
    if (hostTick == m_lastHostTick)
        return false;
    m_lastHostTick = hostTick;
    // A tick must be at least 80 % of a tick length after the previous one: a host position
    // that jumps or runs fast never makes the clock count faster than the tempo.
    if (static_cast<double>(m_sampleCount) < m_lastTickPosition + 0.8 * samplesPerTick)
        return false;
    ++m_tickCount;
    m_lastTickPosition += samplesPerTick;
    m_stepBase = m_tickCount;
    if (m_midi != nullptr)
        m_midi->SetEngineTempo(m_samplesPerTick);
    return true;
}

int32_t CArpeggiator::StepTicks(int32_t clock)
{
    if (clock >= 0 && clock < kNoteValueCount)
        return NoteValueTicks[clock];
    if (clock >= kNoteValueCount && clock < kNoteValueCount + kPatternCount) {
        const int32_t* pattern = ArpRhythmPatterns[clock - kNoteValueCount];
        if (m_rhythmStep < 0 || m_rhythmStep >= kPatternLength)
            m_rhythmStep = 0;
        const int32_t entry = pattern[m_rhythmStep];
        if (entry > 0) {
            m_rhythmStep = m_rhythmStep + 1 < kPatternLength ? m_rhythmStep + 1 : 0;
            return entry;
        }
        // The end of a shorter pattern: its first entry, and the second one next.
        m_rhythmStep = 1;
        return pattern[0];
    }
    return kDefaultStepTicks;
}

void CArpeggiator::AdvanceStep()
{
    const int32_t keyCount = KeyCount();
    int key = 0;
    int velocity = 0;
    if (GetKey(m_keyPosition, key, velocity)) {
        m_note = key + 12 * m_octave;
        while (m_note > 127)
            m_note -= 12;
        m_velocity = velocity;
    }

    const int32_t mode = PartValue(kParamArpMode);
    // The stored range is 1..8; anything else would walk octaves below the key.
    int32_t range = PartValue(kParamArpRange);
    if (range < 1)
        range = 1;
    else if (range > kMaxOctaves)
        range = kMaxOctaves;

    if (mode == kModeUp)
        m_upward = true;
    else if (mode == kModeDown)
        m_upward = false;

    if (m_upward) {
        ++m_keyPosition;
        if (m_keyPosition > keyCount) {
            ++m_octave;
            m_keyPosition = 1;
            if (m_octave >= range) {
                if (mode == kModeAlt) {
                    m_upward = false;
                    m_keyPosition = keyCount;
                    m_octave = range - 1;
                } else {
                    m_octave = 0;
                }
            }
        }
    } else {
        --m_keyPosition;
        if (m_keyPosition < 1) {
            m_keyPosition = keyCount;
            --m_octave;
            if (m_octave < 0) {
                if (mode == kModeAlt) {
                    m_upward = true;
                    m_keyPosition = 1;
                    m_octave = 0;
                } else {
                    m_octave = range - 1;
                }
            }
        }
    }

    if (mode == kModeRandom)
        m_upward = m_random.Next() < 16383;

    const int32_t step = StepTicks(PartValue(kParamArpClock));
    m_nextStep = m_tickCount + step;
    m_noteOff = m_tickCount + static_cast<int32_t>(0.75 * step);
}

void CArpeggiator::SendNoteOn()
{
    if (m_midi != nullptr)
        m_midi->ProcessEvent(kPart, 0x90, m_note & 0x7F, m_velocity, 0, -1, 0, 0);
    m_sounding = true;
}

void CArpeggiator::SendNoteOff()
{
    if (m_midi != nullptr)
        m_midi->ProcessEvent(kPart, 0x90, m_note & 0x7F, 0, 0, -1, 0, 0);
    m_sounding = false;
}

void CArpeggiator::Process()
{
    if (!ClockTick())
        return;

    if (!IsActive(kPart)) {
        if (m_sounding && m_noteOff == m_tickCount)
            SendNoteOff();
        m_previousKeyCount = 0;
        return;
    }

    const int32_t keys = KeyCount();
    if (keys == 0) {
        if (m_sounding)
            SendNoteOff();
        m_previousKeyCount = 0;
        return;
    }
    if (m_previousKeyCount == 0) {
        // A new run: from the lowest key, first octave, at once; LFOs synced to "MIDI" restart.
        m_keyPosition = 1;
        m_rhythmStep = 0;
        m_octave = 0;
        m_nextStep = m_stepBase;
        if (m_engine != nullptr)
            m_engine->SyncLfos(kPart);
    }
    if (m_sounding && m_noteOff <= m_tickCount)
        SendNoteOff();
    if (m_nextStep <= m_tickCount) {
        AdvanceStep();
        SendNoteOn();
    }
    m_previousKeyCount = KeyCount();
}
