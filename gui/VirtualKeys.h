// The virtual-key codes the editor's objects receive with a key press (OnKeyDown), whatever
// window system the key came from. Letters and digits are their upper-case ASCII codes.
#pragma once

#include <cstdint>

enum VirtualKey : uint32_t
{
    kVKBack = 8,
    kVKTab = 9,
    kVKReturn = 13,
    kVKShift = 16,
    kVKControl = 17,
    kVKMenu = 18, // Alt
    kVKEscape = 27,
    kVKSpace = 32,
    kVKPageUp = 33,
    kVKPageDown = 34,
    kVKEnd = 35,
    kVKHome = 36,
    kVKLeft = 37,
    kVKUp = 38,
    kVKRight = 39,
    kVKDown = 40,
    kVKInsert = 45,
    kVKDelete = 46,
    kVK0 = 48,       // '0'..'9' are 48..57
    kVKA = 65,       // 'A'..'Z' are 65..90
    kVKNumpad0 = 96, // numeric keypad 0..9 are 96..105
    kVKMultiply = 106,
    kVKAdd = 107,
    kVKSeparator = 108,
    kVKSubtract = 109,
    kVKDecimal = 110,
    kVKDivide = 111,
    kVKF1 = 112, // F1..F12 are 112..123
    kVKSemicolon = 186,
    kVKPlus = 187, // the = and + key
    kVKComma = 188,
    kVKMinus = 189,
    kVKPeriod = 190,
    kVKSlash = 191,
    kVKGrave = 192,
    kVKBracketLeft = 219,
    kVKBackslash = 220,
    kVKBracketRight = 221,
    kVKQuote = 222,
};
