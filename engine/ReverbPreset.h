// The 24 reverb presets: a name (also the label of the preset menu, 276) and five values 0..127
// for predelay and time, size, structure, fusion and damping.
#pragma once

#include <cstdint>
#include <iterator>

// Name is a fixed 32-byte buffer. Values holds the five 0..127 settings in the order the file
// heading lists them.
struct ReverbPreset
{
    char Name[32];
    int32_t Values[5];
};

// Each entry fills all five values, and each name fits in Name with its terminator.
inline constexpr ReverbPreset ReverbPresets[] = {
    {"Mid-size", {57, 36, 104, 43, 91}},    {"Dark", {69, 64, 86, 28, 127}},
    {"Large", {66, 43, 67, 39, 95}},        {"Taj Mahal 1", {81, 70, 106, 88, 57}},
    {"Taj Mahal 2", {92, 70, 84, 30, 103}}, {"Concert", {65, 51, 97, 44, 57}},
    {"Small", {55, 35, 79, 39, 46}},        {"Bathroom", {39, 2, 86, 25, 126}},
    {"ShoeBox", {17, 0, 99, 6, 101}},       {"Forever", {86, 101, 91, 84, 35}},
    {"Room 1", {33, 10, 91, 25, 53}},       {"Room 2", {39, 27, 89, 9, 127}},
    {"Phased", {71, 54, 127, 63, 101}},     {"Hall 1", {65, 57, 84, 83, 73}},
    {"Hall 2", {52, 42, 84, 73, 127}},      {"Lex 1", {68, 47, 86, 33, 64}},
    {"Lex 2", {68, 56, 84, 76, 127}},       {"Bright", {64, 52, 83, 68, 0}},
    {"Small room", {23, 27, 89, 9, 127}},   {"Warehouse", {47, 27, 89, 13, 40}},
    {"QRS", {65, 57, 84, 83, 127}},         {"Empty", {55, 43, 55, 22, 25}},
    {"Great gate", {68, 43, 86, 52, 77}},   {"Shakey", {58, 12, 127, 39, 13}},
};
// The count comes from the array itself. The assertion stops the build if an entry is added or
// removed without updating the expected 24.
inline constexpr int kReverbPresetCount = static_cast<int>(std::size(ReverbPresets));
static_assert(kReverbPresetCount == 24);
