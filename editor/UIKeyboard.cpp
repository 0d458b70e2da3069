// The on-screen keyboard.
#include "editor/UIKeyboard.h"

#include <algorithm>

#include "engine/PIBase.h"
#include "gui/GLBitmapCache.h"
#include "gui/UnifiedDC.h"

namespace {

// Left edges of the twelve keys within an octave, and which are white.
constexpr int32_t kEdges[12] = {0, 7, 11, 20, 22, 33, 40, 44, 52, 55, 65, 66};
// The seven true entries (indices 0, 2, 4, 5, 7, 9, 11) match the white keys listed in kLowerKeys.
constexpr bool kWhiteKey[12] = {true,  false, true,  false, true,  true,
                                false, true,  false, true,  false, true};
// Below this row only the white keys reach.
constexpr int32_t kBlackRows = 35;
// Right edges (inclusive) within the octave of the white keys' lower parts, and of every key
// above.
constexpr int32_t kLowerEnds[7] = {10, 21, 32, 43, 54, 65, 76};
// Each entry is the in-octave key for the kLowerEnds entry at the same position.
constexpr int32_t kLowerKeys[7] = {0, 2, 4, 5, 7, 9, 11};
// The upper row divides the 77-pixel octave among all 12 keys; since the last end is 76, every
// column 0..76 meets an end, so the fallback key 11 below is never used.
constexpr int32_t kUpperEnds[12] = {6, 12, 19, 26, 32, 39, 45, 51, 57, 63, 70, 76};

} // namespace

void CUIKeyboard::Init()
{
    GUIObject::Init();
    width = 540;
    height = 60;
    lowestNote = kLowestNote;
    heldNote = -1;
    std::fill(std::begin(shownDown), std::end(shownDown), uint8_t(0));
}

int32_t CUIKeyboard::KeyEdge(int32_t keyInOctave)
{
    return keyInOctave >= 0 && keyInOctave < 12 ? kEdges[keyInOctave] : 0;
}

bool CUIKeyboard::IsWhite(int32_t keyInOctave)
{
    return keyInOctave >= 0 && keyInOctave < 12 && kWhiteKey[keyInOctave];
}

int32_t CUIKeyboard::NoteAt(GUIPoint p)
{
    // A y of 59 is still on the keys; rows below it or above 0 are not.
    if (p.x < 0 || p.y < 0 || p.y > kWhiteHeight)
        return -1;
    // With 77 pixels per octave, x from 539 to 615 gives octave 7, which the test below lets
    // through.
    const int32_t octave = p.x / kOctaveWidth;
    if (octave > 7)
        return -1;
    const int32_t f = p.x % kOctaveWidth;
    int32_t key = 11;
    // For example x 80, y 40 falls in the lower row: octave 1, f 3, first end at or above 3 is 10,
    // so key 0 and note 24. At y 10 with f 8, the upper row's first end at or above 8 is 12, so
    // key 1 and note 25.
    if (p.y > kBlackRows) {
        for (int32_t i = 0; i < 7; ++i)
            if (f <= kLowerEnds[i]) {
                key = kLowerKeys[i];
                break;
            }
    } else {
        for (int32_t i = 0; i < 12; ++i)
            if (f <= kUpperEnds[i]) {
                key = i;
                break;
            }
    }
    return kLowestNote + 12 * octave + key;
}

bool CUIKeyboard::IsKeyShownDown(int32_t note) const
{
    // shownDown is indexed from lowestNote, the same way Draw fills it.
    const int32_t i = note - lowestNote;
    return i >= 0 && i < kKeys && shownDown[i] != 0;
}

bool CUIKeyboard::KeyDown(int32_t note)
{
    // The engine is asked per note through kParamTypeKeyHeld, and any positive answer counts as
    // sounding.
    return QueryEngine(kParamTypeKeyHeld, note) > 0.0f;
}

void CUIKeyboard::Release()
{
    // A release sends index 0 with note / 128, for example 0.46875 for note 60, and only when a
    // note is held.
    if (heldNote >= 0)
        SetParameter(kParamTypePage, 0, static_cast<float>(heldNote) / 128.0f);
    heldNote = -1;
}

void CUIKeyboard::Follow(GUIPoint point)
{
    // Converts the window point to coordinates relative to the keyboard's corner.
    const int32_t note = NoteAt(GUIPoint{point.x - x, point.y - y});
    if (note < 0) {
        Release();
    } else if (note < kLowestNote + kKeys && note != heldNote) {
        Release();
        SetParameter(kParamTypePage, 1, static_cast<float>(note) / 128.0f);
        heldNote = note;
    }
    Invalidate();
}

void CUIKeyboard::OnMouseDown(uint32_t /*flags*/, GUIPoint point)
{
    Follow(point);
}

void CUIKeyboard::OnDrag(uint32_t /*flags*/, GUIPoint point)
{
    Follow(point);
}

void CUIKeyboard::OnMouseUp(uint32_t /*flags*/, GUIPoint /*point*/)
{
    Release();
    Invalidate();
}

GUIRect CUIKeyboard::Draw()
{
    redrawPending = 0;
    if (renderer == nullptr || !IsVisible())
        return GUIRect{};
    CGLBitmapCache cache;
    // 84 keys make 7 octaves.
    const int32_t octaves = kKeys / 12;
    // This flag carries across octave boundaries and is set only at the start, so state 2 is
    // picked whenever the white key to the left is also down.
    bool previousWhiteDown = false;
    for (int32_t o = 0; o < octaves; ++o)
        for (int32_t k = 0; k < 12; ++k) {
            // White keys are drawn in a first pass so the black keys drawn in the second pass lie
            // over them.
            if (!kWhiteKey[k])
                continue;
            const int32_t note = lowestNote + 12 * o + k;
            const bool down = KeyDown(note);
            const int32_t state = !down ? 0 : previousWhiteDown ? 2 : 1;
            const int32_t left = x + kOctaveWidth * o + kEdges[k];
            renderer->DrawBitmap(CUnifiedDC::kBlitCopy,
                                 GUIRect{left, y, left + kWhiteWidth, y + kWhiteHeight},
                                 cache.GetKeyBitmap(note, state), 0, 0, 1.0f);
            // Records what was drawn so OnIdle can compare it with the engine.
            shownDown[12 * o + k] = down ? 1 : 0;
            previousWhiteDown = down;
        }
    for (int32_t o = 0; o < octaves; ++o)
        for (int32_t k = 0; k < 12; ++k) {
            if (kWhiteKey[k])
                continue;
            const int32_t note = lowestNote + 12 * o + k;
            const bool down = KeyDown(note);
            const int32_t left = x + kOctaveWidth * o + kEdges[k];
            renderer->DrawBitmap(CUnifiedDC::kBlitCopy,
                                 GUIRect{left, y, left + kBlackWidth, y + kBlackHeight},
                                 cache.GetKeyBitmap(note, down ? 1 : 0), 0, 0, 1.0f);
            shownDown[12 * o + k] = down ? 1 : 0;
        }
    return GetRect();
}

void CUIKeyboard::OnIdle(int32_t /*page*/)
{
    // The first difference found asks for one redraw and ends the scan, so a quiet keyboard costs
    // up to 84 engine queries per idle tick.
    for (int32_t i = 0; i < kKeys; ++i)
        if (KeyDown(lowestNote + i) != (shownDown[i] != 0)) {
            Invalidate();
            return;
        }
}
