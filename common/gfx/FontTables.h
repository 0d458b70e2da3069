// Metrics of the four bitmap fonts, shared by the font code and the artwork generator that draws
// the glyphs to exactly these measures.
#pragma once

#include <cstdint>
#include <iterator>

namespace gui::fonts {

constexpr int32_t kFirstGlyph = 32;
constexpr int32_t kLastCellGlyph = 126;                               // fonts 0-2: 32..126
constexpr int32_t kCellGlyphCount = kLastCellGlyph - kFirstGlyph + 1; // 95
constexpr int32_t kProportionalGlyphCount = 224;                      // font 3: 32..255
constexpr int32_t kCellWidth = 10;                                    // pixels, fonts 0-2
constexpr int32_t kPhases = 4;                                        // quarter-pixel copies

// Glyph heights in pixels: font 0 is the small user-interface font the menus measure with,
// font 1 its bold companion, font 2 font 0 turned for upward text, font 3 a larger
// proportional font with the Latin-1 range.
constexpr int32_t kHeights[4] = {11, 11, 11, 16};

// Font 0 (and font 2): advance widths in quarter pixels of the characters 32..126, one row per
// eight characters. No glyph is wider than the 10-pixel cell (40).
// clang-format off
constexpr int16_t kFont0Widths[] = {
    //  ' '  '!'  '"'  '#'  '$'  '%'  '&'  '''
        12,   8,  14,  28,  24,  32,  28,   8,
    //  '('  ')'  '*'  '+'  ','  '-'  '.'  '/'
        12,  12,  20,  24,   8,  16,   8,  16,
    //  '0'  '1'  '2'  '3'  '4'  '5'  '6'  '7'
        22,  22,  22,  22,  22,  22,  22,  22,
    //  '8'  '9'  ':'  ';'  '<'  '='  '>'  '?'
        22,  22,   8,   8,  24,  24,  24,  20,
    //  '@'  'A'  'B'  'C'  'D'  'E'  'F'  'G'
        32,  24,  24,  24,  24,  22,  20,  26,
    //  'H'  'I'  'J'  'K'  'L'  'M'  'N'  'O'
        26,   8,  18,  24,  20,  30,  26,  26,
    //  'P'  'Q'  'R'  'S'  'T'  'U'  'V'  'W'
        22,  26,  24,  22,  22,  26,  24,  34,
    //  'X'  'Y'  'Z'  '['  '\'  ']'  '^'  '_'
        24,  24,  22,  12,  16,  12,  20,  24,
    //  '`'  'a'  'b'  'c'  'd'  'e'  'f'  'g'
        12,  20,  20,  18,  20,  20,  12,  20,
    //  'h'  'i'  'j'  'k'  'l'  'm'  'n'  'o'
        20,   8,   8,  18,   8,  30,  20,  20,
    //  'p'  'q'  'r'  's'  't'  'u'  'v'  'w'
        20,  20,  12,  18,  12,  20,  20,  28,
    //  'x'  'y'  'z'  '{'  '|'  '}'  '~'
        18,  20,  18,  14,   8,  14,  24,
};
static_assert(std::size(kFont0Widths) == kCellGlyphCount);

// Font 1, bold: advance widths in quarter pixels of the characters 32..126.
constexpr int16_t kFont1Widths[] = {
    //  ' '  '!'  '"'  '#'  '$'  '%'  '&'  '''
         9,  11,  16,  27,  23,  32,  28,  10,
    //  '('  ')'  '*'  '+'  ','  '-'  '.'  '/'
        15,  15,  17,  27,  12,  13,  12,  12,
    //  '0'  '1'  '2'  '3'  '4'  '5'  '6'  '7'
        23,  23,  23,  23,  23,  23,  23,  23,
    //  '8'  '9'  ':'  ';'  '<'  '='  '>'  '?'
        23,  23,  13,  13,  27,  27,  27,  19,
    //  '@'  'A'  'B'  'C'  'D'  'E'  'F'  'G'
        32,  25,  25,  24,  27,  22,  22,  27,
    //  'H'  'I'  'J'  'K'  'L'  'M'  'N'  'O'
        27,  12,  12,  25,  21,  32,  27,  28,
    //  'P'  'Q'  'R'  'S'  'T'  'U'  'V'  'W'
        24,  28,  25,  23,  22,  26,  25,  36,
    //  'X'  'Y'  'Z'  '['  '\'  ']'  '^'  '_'
        25,  23,  23,  15,  12,  15,  27,  16,
    //  '`'  'a'  'b'  'c'  'd'  'e'  'f'  'g'
        16,  22,  23,  19,  23,  22,  14,  23,
    //  'h'  'i'  'j'  'k'  'l'  'm'  'n'  'o'
        23,  11,  11,  22,  11,  34,  23,  22,
    //  'p'  'q'  'r'  's'  't'  'u'  'v'  'w'
        23,  23,  16,  19,  15,  23,  21,  30,
    //  'x'  'y'  'z'  '{'  '|'  '}'  '~'
        21,  21,  19,  23,  12,  23,  27,
};
static_assert(std::size(kFont1Widths) == kCellGlyphCount);

// Font 3: x of each glyph's slot in its image, p(k) for the characters 32 + k (Windows Latin-1
// codes 32..255), sixteen per row. A slot is the glyph's advance plus 3 pixels, so
// width(32 + k) = (p(k + 1) - p(k)) x 4 - 12 quarter pixels; the last glyph's slot ends at
// kFont3ImageWidth.
constexpr int16_t kFont3Positions[] = {
       0,    7,   15,   24,   37,   48,   62,   74,   80,   88,   96,  105,  118,  125,  132,  139,
     146,  157,  168,  179,  190,  201,  212,  223,  234,  245,  256,  263,  270,  283,  296,  309,
     318,  333,  344,  355,  366,  378,  389,  399,  411,  423,  430,  437,  448,  458,  471,  483,
     495,  505,  517,  528,  539,  549,  561,  572,  587,  598,  608,  619,  627,  634,  642,  655,
     664,  673,  683,  694,  704,  715,  725,  732,  743,  754,  760,  766,  776,  782,  797,  808,
     818,  829,  840,  848,  857,  865,  876,  886,  899,  909,  919,  928,  939,  946,  957,  970,
     977,  988,  995, 1002, 1009, 1018, 1033, 1042, 1051, 1060, 1079, 1090, 1098, 1114, 1121, 1132,
    1139, 1146, 1153, 1160, 1169, 1178, 1188, 1197, 1212, 1221, 1236, 1245, 1253, 1268, 1275, 1284,
    1294, 1301, 1309, 1320, 1331, 1342, 1353, 1360, 1369, 1378, 1393, 1402, 1412, 1425, 1432, 1447,
    1456, 1465, 1478, 1486, 1494, 1503, 1514, 1525, 1532, 1541, 1549, 1558, 1568, 1583, 1598, 1613,
    1622, 1633, 1644, 1655, 1666, 1677, 1688, 1703, 1714, 1725, 1736, 1747, 1758, 1765, 1772, 1779,
    1786, 1798, 1810, 1822, 1834, 1846, 1858, 1870, 1883, 1895, 1907, 1919, 1931, 1943, 1953, 1963,
    1974, 1984, 1994, 2004, 2014, 2024, 2034, 2049, 2059, 2069, 2079, 2089, 2099, 2105, 2111, 2117,
    2123, 2133, 2144, 2154, 2164, 2174, 2184, 2194, 2207, 2217, 2228, 2239, 2250, 2261, 2271, 2282,
};
// clang-format on
static_assert(std::size(kFont3Positions) == kProportionalGlyphCount);
constexpr int32_t kFont3ImageWidth = 2292;
constexpr int32_t kFont3SlotPadding = 3; // pixels of a slot beyond the glyph's advance

} // namespace gui::fonts
