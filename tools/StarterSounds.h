// The starter sounds shared by the data tools: sixteen families of sounds, each on one of the
// starter spectra or on a recorded instrument's analysed spectrum with its own envelope and
// filter, and eight variations that each bring in one part of the engine. The factory bank and
// the starter presets are both built from these, so a preset and the bank program of the same
// name sound the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "engine/Resynator.h"
#include "plugin/VSTProgram.h"

namespace starter {

// Amplitude envelope (envelope 1) in stored units, 0..128.
struct Envelope
{
    float attack, decay, sustain, release;
};

struct Family
{
    const char* name;
    const char* source; // stored spectrum name below the Data folder
    // 52: root key + 60 of the spectrum's reference; 0 takes both from the spectrum file, as
    // analysed from its recording (the tools read it from the data they build)
    float sampleKey;
    float fineTune; // 53: fine tune + 50
    Envelope amp;
    float bright;    // 1: brightness
    float cutoff;    // 2: frequency-domain filter cutoff
    float resonance; // 4
    float noise;     // 7: residual noise level
    float semitone;  // 43: 48 = no transpose
    float partials;  // 45
    float volume;    // 12: 0.625 dB a step, 96 = 0 dB; brings the families to one loudness
    float position;  // 57: where in the spectrum a note starts, 0..128 of its length
};

// One row a family: the table reads as columns, so it keeps its own layout.
// clang-format off
inline constexpr Family kFamilies[16] = {
    {"Init", "Other\\_init.ord", 18, 98, {20, 0, 127, 20}, 64, 0, 0, 0, 48, 128, 97, 0},
    {"Bright Lead", "Other\\Bright.ord", 39, 50, {4, 40, 110, 24}, 96, 0, 20, 0, 48, 128, 96, 0},
    {"Nylon Guitar", "Recorded\\NylonGuitar.ord", 0, 0, {1, 0, 127, 30}, 64, 0, 0, 0, 48, 128, 100, 0},
    {"Warm Pad", "Pads\\WarmPad.ord", 48, 50, {70, 60, 110, 80}, 56, 0, 0, 10, 48, 128, 92, 0},
    {"Violin", "Recorded\\Violin.ord", 0, 0, {8, 0, 127, 40}, 64, 0, 0, 0, 48, 128, 97, 0},
    {"Glass Bell", "Bells\\GlassBell.ord", 63, 50, {1, 90, 0, 90}, 80, 0, 0, 0, 48, 128, 103, 0},
    {"Marimba", "Recorded\\Marimba.ord", 0, 0, {1, 0, 127, 30}, 64, 0, 0, 0, 48, 128, 106, 0},
    {"Deep Bass", "Bass\\DeepBass.ord", 24, 50, {2, 50, 100, 16}, 60, 0, 30, 0, 36, 64, 114, 0},
    {"Finger Bass", "Recorded\\FingerBass.ord", 0, 0, {1, 0, 127, 16}, 64, 0, 0, 0, 48, 128, 100, 0},
    {"Wind", "Noise\\Wind.ord", 60, 50, {70, 40, 120, 90}, 64, 0, 0, 90, 48, 128, 85, 0},
    {"Flute", "Recorded\\Flute.ord", 0, 0, {6, 0, 127, 30}, 64, 0, 0, 0, 48, 128, 95, 0},
    {"Trumpet", "Recorded\\Trumpet.ord", 0, 0, {4, 0, 127, 24}, 64, 0, 0, 0, 48, 128, 96, 0},
    {"Piano", "Recorded\\Piano.ord", 0, 0, {1, 0, 127, 30}, 64, 0, 0, 0, 48, 128, 100, 0},
    {"Choir", "Recorded\\Choir.ord", 0, 0, {30, 0, 127, 60}, 64, 0, 0, 0, 48, 128, 103, 0},
    {"Noise Hit", "Noise\\Wind.ord", 60, 50, {1, 50, 0, 40}, 64, 0, 0, 110, 48, 32, 88, 64},
    {"Dark Pad", "Pads\\WarmPad.ord", 48, 50, {60, 60, 100, 100}, 24, 0, 0, 20, 36, 128, 86, 0},
};
// clang-format on

inline constexpr const char* kVariations[8] = {"",     "Wide",  "Chorus", "Echo",
                                               "Hall", "Drive", "Slow",   "Motion"};

inline void ApplyFamily(float* v, const Family& f)
{
    v[52] = f.sampleKey;
    v[53] = f.fineTune;
    v[1] = f.bright;
    v[2] = f.cutoff;
    v[4] = f.resonance;
    v[7] = f.noise;
    v[43] = f.semitone;
    v[45] = f.partials;
    v[12] = f.volume;
    v[57] = f.position;
    v[118] = f.amp.attack;
    v[119] = f.amp.decay;
    v[120] = f.amp.sustain;
    v[121] = f.amp.release;
}

// What each variation adds to the family's volume (0.625 dB a step), so that unison copies,
// effect returns and the distortion's gain do not make the variations louder than their family.
inline constexpr float kVariationTrim[8] = {0, -10, -11, -8, -10, -26, 0, 0};

inline void ApplyVariation(float* v, int variation)
{
    v[12] = std::clamp(v[12] + kVariationTrim[variation], 0.0f, 128.0f);
    switch (variation) {
    case 1: // four unison copies a few cents apart (ensemble 12: at most about 10 cents)
        v[151] = 4;
        v[50] = 12;
        break;
    case 2: // chorus (modulation-effect type 2)
        v[89] = 1;
        v[65] = 2;
        v[67] = 30;
        v[68] = 80;
        v[69] = 40;
        v[70] = 64;
        v[71] = 64;
        v[72] = 90;
        break;
    case 3: // stereo delay
        v[88] = 1;
        v[73] = 1;
        v[74] = 70;
        v[75] = 84;
        v[76] = 84;
        v[77] = 60;
        v[78] = 80;
        break;
    case 4: // reverb hall
        v[90] = 1;
        v[92] = 20;
        v[93] = 64;
        v[94] = 100;
        v[95] = 70;
        v[96] = 80;
        v[97] = 40;
        v[98] = 100;
        break;
    case 5: // distortion with its tone filter
        v[87] = 1;
        v[80] = 1;
        v[82] = 90;
        v[83] = 64;
        v[84] = 56;
        v[85] = 80;
        break;
    case 6: // slow amplitude envelope and glide
        v[118] = 96;
        v[121] = 100;
        v[40] = 40;
        break;
    case 7: // LFO movement: LFO 1 as the first modulation source, the partial LFO deeper
        v[105] = 1;
        v[107] = 70;
        v[108] = 30;
        v[32] = 10;
        v[22] = 100;
        v[109] = 0;
        v[111] = 40;
        v[113] = 80;
        v[116] = 40;
        break;
    default: break;
    }
}

inline constexpr int kFamilyCount = 16;
inline constexpr int kVariationCount = 8;

// "<family>" or "<family> <variation>".
inline std::string SoundName(int family, int variation)
{
    std::string name = kFamilies[family].name;
    if (variation > 0)
        name += std::string(" ") + kVariations[variation];
    return name;
}

// The tuning a program stores for a spectrum file of the data folder: the root key + 60 and the
// fine tune + 50 that the plug-in's data set takes when it reads the file. False when the file
// does not read as a spectrum.
inline bool SpectrumTuning(const std::string& dataFolder, const char* source, float& sampleKey,
                           float& fineTune)
{
    std::string path = dataFolder + "/Data/" + source;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::uint8_t header[CResynator::kHeaderSize] = {};
    const bool accepted = std::fread(header, 1, sizeof header, file) == sizeof header &&
                          CResynator::AcceptHeader(std::span<const std::uint8_t>(header));
    auto spectrum = std::make_unique<CResynator>();
    CSpectrumFileReader in(file);
    const bool read = accepted && spectrum->ReadCurrent(in, source) && spectrum->HasData();
    std::fclose(file);
    if (!read)
        return false;
    sampleKey = static_cast<float>(spectrum->GetRootKey() + 60);
    fineTune = static_cast<float>(spectrum->GetFineTune() + 50);
    return true;
}

// Makes the bank's current program the sound: the given defaults, then the family and the
// variation, its name and its source spectrum. A family on a recorded spectrum takes the tuning
// of its file below dataFolder; false when that file does not read.
inline bool SetSound(CVSTProgram& bank, const float* defaults, int family, int variation,
                     const std::string& dataFolder)
{
    float* v = bank.GetParams(0);
    for (int i = 0; i < CVSTProgram::kParams; ++i)
        v[i] = defaults[i];
    Family f = kFamilies[family];
    if (f.sampleKey == 0 && !SpectrumTuning(dataFolder, f.source, f.sampleKey, f.fineTune))
        return false;
    ApplyFamily(v, f);
    ApplyVariation(v, variation);
    bank.SetProgramName(bank.GetCurrentProgram(), SoundName(family, variation).c_str());
    bank.SetSourceName(0, f.source);
    return true;
}

} // namespace starter
