// The key states of the parts: which keys are held (or released and kept for the arpeggiator's
// hold), their last velocities and the sustain pedal.
//
// Threads: written on the audio thread only (MIDI dispatch, controller 64, all-notes-off carried
// out by the dispatch). The editor reads IsKeyDown from the user-interface thread while the
// audio thread writes: the key states are atomics read and written relaxed (no lock, no wait), so
// a stale answer only affects the drawing of one key until the next idle tick. Velocities and the
// sustain bytes are the audio thread's alone. Nothing here allocates.
#pragma once

#include <atomic>
#include <cstdint>

class CEngine;

class CKeyboard
{
public:
    static constexpr int kRows = 16;
    static constexpr int kSlots = 256; // MIDI keys occupy 0..127
    enum EKeyState : int32_t
    {
        kKeyUp = 0,
        kKeyHeld = 1,
        kKeyReleased = 2, // let go, still counted by the arpeggiator's hold
    };

    explicit CKeyboard(CEngine* engine);
    virtual ~CKeyboard() = default;

    // Every key state, velocity and sustain byte of all rows back to 0.
    void Reset();
    // Note messages of the MIDI dispatch: only the channel and key range of part 0 change row 0.
    void NoteOn(int channel, int key, int velocity);
    void NoteOff(int channel, int key);

    bool IsHeld(int row, int key) const;
    // Held at the key or at key + 128.
    bool IsKeyDown(int row, int key) const;
    int32_t GetVelocity(int row, int key) const;
    int32_t CountHeld(int row) const;
    int32_t CountSounding(int row) const;
    // The n-th key (n from 1) in state held (or held or released), in ascending key order.
    bool GetHeldKey(int row, int n, int& key, int& velocity) const;
    bool GetSoundingKey(int row, int n, int& key, int& velocity) const;
    // Released keys 0..127 of the row become up.
    void ClearReleased(int row);
    // Key range of a part: low < key <= high, or every key when low >= high.
    bool InKeyRange(int part, int key) const;
    uint8_t GetSustain(int row) const;
    void SetSustain(int row, uint8_t value);

    int32_t GetKeyState(int row, int key) const;

private:
    bool Accepts(int channel, int key) const;
    bool FindKey(int row, int n, bool released, int& key, int& velocity) const;
    int32_t State(int row, int key) const
    {
        return mKeyState[row][key].load(std::memory_order_relaxed);
    }
    void SetState(int row, int key, int32_t state)
    {
        mKeyState[row][key].store(state, std::memory_order_relaxed);
    }
    static bool ValidRow(int row) { return row >= 0 && row < kRows; }
    static bool ValidSlot(int key) { return key >= 0 && key < kSlots; }

    CEngine* mEngine;
    std::atomic<int32_t> mKeyState[kRows][kSlots];
    int32_t mVelocity[kRows][kSlots];
    uint8_t mSustain[kRows];
};
