// The host's parameter calls through the effect record: names, clamping and snapping of stored
// values as the next read shows them, the host's display texts, and indexes out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ParamsFixture.h"
#include "engine/ParamNames.h"

namespace {
// The part parameters' names, written out from the parameter list (pole-zero names apart).
std::vector<std::string> ExpectedPartNames()
{
    std::vector<std::string> n(264, "n/a");
    const char* first[] = {"n/a",       "Bright",  "Cutoff", "Slope",  "Resonance",
                           "Bandwidth", "Level",   "RNoise", "EQ Low", "",
                           "EQ High",   "",        "Volume", "Pan",    "ADSR",
                           "Key",       "Control", "ADSR",   "Key",    "Control",
                           "Velocity",  "Depth",   "Amount", "Amount", "Amount"};
    for (int i = 0; i < 25; ++i)
        n[i] = first[i];
    n[30] = "";
    n[31] = "Pitchbend";
    for (int i = 32; i <= 37; ++i)
        n[i] = "";
    const std::pair<int, const char*> rest[] = {
        {40, "Glide"},     {41, "Bend"},      {43, "Semitone"},   {44, "Fine"},
        {45, "Partials"},  {46, "Phase"},     {47, ""},           {48, "Glide typ"},
        {49, "Priority"},  {50, "Ensemble"},  {51, "Spread"},     {54, "Legato"},
        {55, "R-Sync"},    {56, ""},          {57, "Position"},   {58, "Time"},
        {59, "Start pos"}, {60, "End pos"},   {61, "Loop start"}, {62, "Loop length"},
        {63, "Blur F"},    {64, "Blur A"},    {65, "Type"},       {67, "Rate"},
        {68, "Spread"},    {69, "Delay"},     {70, "Depth"},      {71, "Feedback"},
        {72, "Level"},     {73, ""},          {74, "Delay 1"},    {75, "Delay 2"},
        {76, "Feedback"},  {77, "Level"},     {78, "Cutoff"},     {79, "MIDI"},
        {80, ""},          {81, "Poly"},      {82, "Cutoff"},     {83, "Tone"},
        {84, "Level"},     {85, "Drive"},     {87, "On"},         {88, "On"},
        {89, "On"},        {90, "On"},        {91, "Presets"},    {92, "Predelay"},
        {93, "Time"},      {94, "Size"},      {95, "Structure"},  {96, "Fusion"},
        {97, "Damping"},   {98, "Level"},     {99, "Arpeggio"},   {100, "Range"},
        {101, "Clock"},    {102, "Mode"},     {103, "Time"},      {104, "Voices"},
        {105, "Wave"},     {106, "Sync"},     {107, "Rate"},      {108, "Level"},
        {109, "Wave"},     {110, "Sync"},     {111, "Rate"},      {112, "Level"},
        {113, "Freq"},     {114, "Freq var"}, {115, "Phase var"}, {116, "Depth"},
        {149, ""},         {150, "Lock"},     {151, "Unisono"},   {153, "R Key"},
        {218, "pz count"},
    };
    for (const auto& [i, name] : rest)
        n[i] = name;
    const char* envelope[] = {"Delay", "Attack", "Decay", "Sustain", "Release", "n/a", "Trigger"};
    for (int e = 0; e < 4; ++e)
        for (int s = 0; s < 7; ++s)
            n[117 + 7 * e + s] = envelope[s];
    const char* kinds[] = {"PoleA", "ZeroA", "PoleB", "ZeroB"};
    for (int i = 0; i < 64; ++i)
        n[154 + i] =
            std::string(kinds[i / 16]) + std::to_string((i % 16) / 2 + 1) + (i % 2 ? "R" : "F");
    return n;
}

// The host's buffer is promised 8 characters and a terminator.
std::string HostCut(const std::string& s)
{
    return s.substr(0, 8);
}
} // namespace

using HostParameter = ParamsFixture;

TEST_F(HostParameter, TheTwoHundredNamesMatchTheTable)
{
    // Every published name as the table gives it, cut to the host's eight characters.
    const std::vector<std::string> expected = ExpectedPartNames();
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(Name(i), HostCut(expected[static_cast<size_t>(i)])) << "parameter " << i;
    EXPECT_EQ(Name(9), "");
    EXPECT_EQ(Name(25), "n/a");
    EXPECT_EQ(Name(43), "Semitone");
    EXPECT_EQ(Name(154), "PoleA1F");
    EXPECT_EQ(Name(185), "ZeroA8R");
    EXPECT_EQ(Name(199), "PoleB7R");
    // The unpublished part parameters keep their names in the interface.
    for (int i = 0; i < 264; ++i)
        EXPECT_EQ(Params().GetParameterName(kParamTypePart, i), expected[static_cast<size_t>(i)])
            << i;
}

TEST_F(HostParameter, NameIndexesOutsideTheTableAnswerNotAvailable)
{
    // The host index is taken modulo 1024: 264..1023 have no descriptor; 1024 + 43 is 43.
    // The SDK dispatcher passes only 0..199; the object itself answers every index.
    for (int i : {264, 300, 512, 1000, 1023})
        EXPECT_EQ(NameDirect(i), "n/a") << i;
    EXPECT_EQ(NameDirect(1024 + 43), "Semitone");
    EXPECT_EQ(NameDirect(-1), "n/a"); // low bits 1023
    EXPECT_EQ(NameDirect(-1024 + 154), "PoleA1F");
    EXPECT_EQ(NameDirect(218), "pz count");
}

TEST_F(HostParameter, NextReadShowsClampingAndSnapping)
{
    // (parameter, host value) -> the value the host reads back.
    struct Case
    {
        int index;
        float value;
        float expected;
    };
    const Case cases[] = {
        {104, 1.0f, 0.25f},         // Voices: menu maximum 32
        {104, 0.0f, 8.0f / 128.0f}, // no voices: the fallback 8
        {104, 40.0f / 128.0f, 0.25f},
        {45, 1.0f, 1.0f},          // Partials: 128 stays 128
        {45, 1.5f, 1.0f},          // clamped at the maximum
        {32, 7.0f / 128.0f, 0.0f}, // a modulation source value without a source
        {33, 15.0f / 128.0f, 0.0f},
        {34, 10.4f / 128.0f, 10.0f / 128.0f},
        {35, 1.0f, 43.0f / 128.0f},   // clamped at the menu's largest value, a source
        {12, 1.2f, 1.0f},             // Volume: maximum 128
        {12, 0.3f, 0.3f},             // continuous values stay as they are
        {6, 0.506f, 0.5f},            // Level snaps to whole decibels (scale 80)
        {43, 0.5f, 0.5f},             // Semitone 48
        {43, 0.51f, 49.0f / 96.0f},   // 48.96 snaps to the nearest semitone
        {149, 1.0f, 100.0f / 128.0f}, // filter type: menu maximum 100
        {151, 0.0f, 1.0f / 128.0f},   // Unisono: 0 is not a count, 1 instead
        {151, 1.0f, 35.0f / 128.0f},  // menu maximum 35
        {123, 1.0f, 2.0f / 128.0f},   // Trigger: menu maximum 2
        {46, 0.7f, 1.0f},             // Phase switch snaps to 1
        {46, 0.4f, 0.0f},
        {93, 0.6f, 0.6f},   // reverb time: continuous
        {25, 0.37f, 0.37f}, // undefined: scale 1, no clamp
        {25, 3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        Set(c.index, c.value);
        EXPECT_FLOAT_EQ(Get(c.index), c.expected)
            << "parameter " << c.index << " value " << c.value;
    }
}

TEST_F(HostParameter, DisplayTexts)
{
    // (parameter, stored value) -> the host's text, menu-linked parameters as numbers.
    struct Case
    {
        int index;
        float stored;
        const char* text;
    };
    const Case cases[] = {
        {12, 0, "-100 dB"},     {12, 96, " +0 dB"},    {12, 127, "+20 dB"},  {13, 64, "+0"},
        {13, 0, "-64"},         {13, 128, "+64"},      {45, 0, "1"},         {45, 1, "4"},
        {45, 128, "512"},       {45, 200, "512"},      {93, 127, "endless"}, {93, 80, " 12.80 s"},
        {32, 10, "10"},         {104, 16, "16"},       {149, 8, "8"},        {44, 45, "-0.50 c"},
        {44, 20, "-18.0 c"},    {44, 50, "+0.00 c"},   {44, 100, "+50.0 c"}, {43, 48, " +0"},
        {43, 60, "+12"},        {41, 7, "+/-7"},       {1, 64, "+0.00 dB"},  {1, 128, "+9.00 dB"},
        {6, 40, " +0 dB"},      {6, 0, "-40 dB"},      {9, 64, "110.0"},     {11, 64, "10.0 k"},
        {84, 127, " +0 dB"},    {84, 0, "-20 dB"},     {85, 0, "-12 dB"},    {94, 0, "  1.0 m"},
        {95, 64, " 0.50"},      {98, 0, "-40 dB"},     {58, 0, "0"},         {58, 64, " 1.00"},
        {108, 0.1f, "0.000 s"}, {108, 64, "10.000 s"}, {118, 0, " 0.0 ms"},  {118, 50, "0.152 s"},
        {40, 0, " 0.0 ms"},     {113, 0, "  0.01"},    {113, 128, " 50.00"}, {25, 3.4f, "3"},
        {46, 1, "1"},           {219, 0.6f, "1"},
    };
    for (const Case& c : cases) {
        Stored()[c.index] = c.stored;
        EXPECT_EQ(DisplayDirect(c.index), HostCut(c.text))
            << "parameter " << c.index << " stored " << c.stored;
    }
}

TEST_F(HostParameter, TempoSyncedTextsFollowTheirSwitch)
{
    // Delay times become note values when the delay's MIDI switch is on; LFO rates when the
    // LFO's sync is 1 or 4; the modulation-effect rate when its sync switch is on.
    Stored()[kParamDelay1] = 64;
    Stored()[kParamDelayMIDI] = 0;
    EXPECT_EQ(Display(74), " 182 ms");
    Stored()[kParamDelayMIDI] = 1;
    EXPECT_EQ(Display(74), "1/16-  "); // index 5
    Stored()[kParamLFO1Rate] = 64;
    Stored()[kParamLFO1Sync] = 1;
    EXPECT_EQ(Display(107), "1/4-   "); // index 11.5 -> 11
    Stored()[kParamLFO1Sync] = 4;
    EXPECT_EQ(Display(107), "1/4-   ");
    Stored()[kParamMFxRate] = 128;
    Stored()[kParamMFxSync] = 1;
    EXPECT_EQ(Display(67), "4/1-   ");
}

TEST_F(HostParameter, OutOfRangeIndexesAndExtremeValuesAreAnsweredSafely)
{
    // Indexes outside the table store nothing and read 0; extreme stored values give bounded
    // texts and saturated conversions (the sanitizer build checks for undefined behaviour).
    for (int i : {-1, 264, 1000, 1 << 30}) {
        mSynth->setParameter(i, 0.5f);
        EXPECT_EQ(mSynth->getParameter(i), 0.0f) << i;
        EXPECT_EQ(DisplayDirect(i), "n/a") << i;
    }
    const float extremes[] = {std::nanf(""), 1e30f, -1e30f, INFINITY, -INFINITY, 3.4e38f, -0.0f};
    for (float x : extremes) {
        for (int i = 0; i < 264; ++i)
            Stored()[i] = x;
        for (int i = 0; i < 264; ++i) {
            const std::string text = Params().GetParameterDisplay(Stored(), 0, i, true);
            EXPECT_LE(text.size(), 60u) << i;
            EXPECT_LE(DisplayDirect(i).size(), 8u) << i;
        }
        // The SDK base drops non-finite host values; internal callers reach the object directly.
        for (int i = 0; i < 264; ++i)
            mSynth->setParameter(i, x);
        for (int i = 0; i < 264; ++i)
            EXPECT_FALSE(std::isnan(mSynth->getParameter(i)))
                << "parameter " << i << " after " << x;
        // The program is applied again from whatever is stored.
        SpineTestHost::Dispatch(mEffect, effSetProgram, 0, 0);
    }
}
