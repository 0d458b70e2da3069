// The key states of the parts.
#include "engine/Keyboard.h"

#include <cstring>

#include "engine/Engine.h"
#include "engine/ParamNames.h"

CKeyboard::CKeyboard(CEngine* engine) : mEngine(engine)
{
    Reset();
}

void CKeyboard::Reset()
{
    for (int row = 0; row < kRows; ++row)
        for (int key = 0; key < kSlots; ++key)
            SetState(row, key, kKeyUp);
    std::memset(mVelocity, 0, sizeof(mVelocity));
    std::memset(mSustain, 0, sizeof(mSustain));
}

bool CKeyboard::Accepts(int channel, int key) const
{
    if (mEngine == nullptr || key < 0 || key >= 128)
        return false;
    return channel == mEngine->Data.MixValues[0][kMixChannel].i && InKeyRange(0, key);
}

void CKeyboard::NoteOn(int channel, int key, int velocity)
{
    if (!Accepts(channel, key))
        return;
    // The first key pressed after every key was let go clears the kept keys.
    if (CountHeld(0) == 0)
        ClearReleased(0);
    SetState(0, key, kKeyHeld);
    // The velocity stays after release, so GetSoundingKey reports it for released keys as well.
    mVelocity[0][key] = velocity;
}

void CKeyboard::NoteOff(int channel, int key)
{
    if (!Accepts(channel, key))
        return;
    // The key becomes released, not up, even if it was up before; it stays released until
    // ClearReleased or Reset.
    SetState(0, key, kKeyReleased);
}

bool CKeyboard::IsHeld(int row, int key) const
{
    return ValidRow(row) && ValidSlot(key) && State(row, key) == kKeyHeld;
}

bool CKeyboard::IsKeyDown(int row, int key) const
{
    // Only key + 128 inside the 256 slots is checked: for key 200 the second test fails ValidSlot
    // and only slot 200 counts.
    return IsHeld(row, key) || IsHeld(row, key + 128);
}

int32_t CKeyboard::GetVelocity(int row, int key) const
{
    return ValidRow(row) && ValidSlot(key) ? mVelocity[row][key] : 0;
}

int32_t CKeyboard::GetKeyState(int row, int key) const
{
    return ValidRow(row) && ValidSlot(key) ? State(row, key) : kKeyUp;
}

int32_t CKeyboard::CountHeld(int row) const
{
    if (!ValidRow(row))
        return 0;
    int32_t n = 0;
    // Only slots 0..127 are counted; states stored in the upper slots are not included.
    for (int k = 0; k < 128; ++k)
        n += State(row, k) == kKeyHeld ? 1 : 0;
    return n;
}

int32_t CKeyboard::CountSounding(int row) const
{
    if (!ValidRow(row))
        return 0;
    int32_t n = 0;
    for (int k = 0; k < 128; ++k) {
        const int32_t s = State(row, k);
        n += (s == kKeyHeld || s == kKeyReleased) ? 1 : 0;
    }
    return n;
}

bool CKeyboard::GetHeldKey(int row, int n, int& key, int& velocity) const
{
    return FindKey(row, n, false, key, velocity);
}

bool CKeyboard::GetSoundingKey(int row, int n, int& key, int& velocity) const
{
    return FindKey(row, n, true, key, velocity);
}

// The n-th held key in ascending order (n from 1), released keys counted too when `released`.
bool CKeyboard::FindKey(int row, int n, bool released, int& key, int& velocity) const
{
    if (!ValidRow(row) || n < 1)
        return false;
    int count = 0;
    for (int k = 0; k < 128; ++k) {
        const int32_t s = State(row, k);
        // count only advances for a matching key, since && skips the increment otherwise: with
        // keys 60, 64 and 67 held, n = 2 gives key 64.
        if ((s == kKeyHeld || (released && s == kKeyReleased)) && ++count == n) {
            key = k;
            velocity = mVelocity[row][k];
            return true;
        }
    }
    return false;
}

void CKeyboard::ClearReleased(int row)
{
    if (!ValidRow(row))
        return;
    for (int k = 0; k < 128; ++k)
        if (State(row, k) == kKeyReleased)
            SetState(row, k, kKeyUp);
}

bool CKeyboard::InKeyRange(int part, int key) const
{
    if (mEngine == nullptr || part < 0 || part >= kEngineParts)
        return false;
    const int32_t low = mEngine->Data.MixValues[part][kMixKeyLow].i;
    const int32_t high = mEngine->Data.MixValues[part][kMixKeyHigh].i;
    // With low = 36 and high = 60, keys 37..60 pass and 36 does not; low = high = 0 lets every key
    // through.
    if (low >= high)
        return true;
    return low < key && key <= high;
}

uint8_t CKeyboard::GetSustain(int row) const
{
    // An invalid row reads as pedal up.
    return ValidRow(row) ? mSustain[row] : 0;
}

void CKeyboard::SetSustain(int row, uint8_t value)
{
    if (ValidRow(row))
        mSustain[row] = value;
}
