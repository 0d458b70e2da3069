// The editor side of the parameter interface: names by value type, context menus, descriptors
// before and after the menus are built, menu labels in value texts, mix, global and sample-tune
// texts, note values, note names and cents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "ParamsFixture.h"
#include "engine/ParamNames.h"

// Each case names a value type and an index, on a fresh interface whose menus are not built. Mix
// names wrap at 1024, since 2 + 1024 reads as 2, and index 16 answers "error" either way. The
// one-name types 13, 37 and 42 answer that name for any index, even a negative one, and types 24
// and 55 answer "undef".
TEST(ParameterNames, EditorNameTableAcrossValueTypes)
{
    // (value type, index) -> name, including indexes out of each family's range.
    auto pi = std::make_unique<CPIBase>();
    struct Case
    {
        uint32_t type;
        int32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, 43, "Semitone"},     {0, 25, "n/a"},       {0, 264, "n/a"},
        {0, -1, "n/a"},          {1, 2, "Level"},      {1, 2 + 1024, "Level"},
        {1, 16 + 1024, "error"}, {1, 16, "error"},     {1, 15, ""},
        {1, 7, "n/a"},           {1, 9, "Mute"},       {1, 11, "Solo"},
        {2, 2, "Master"},        {2, 4, "Reverb"},     {2, 0, "n/a"},
        {2, 16, "n/a"},          {3, 1, "Key"},        {3, 2, "Fine"},
        {3, 3, "undef"},         {9, 1, "MIDI input"}, {9, 99, "Smplrate"},
        {9, 180, "Edit"},        {9, 7, "n/a"},        {9, 256, "n/a"},
        {13, 0, "bpm"},          {13, 12345, "bpm"},   {37, 0, "Shf."},
        {42, 0, "ext.Sync"},     {42, -7, "ext.Sync"}, {50, 5, "Edit"},
        {50, 9, "FX"},           {50, 10, "Partial"},  {50, 15, "Pan"},
        {50, 17, "n/a"},         {50, 20, "Setup"},    {50, 24, "Wave"},
        {50, 25, "n/a"},         {50, 4, "n/a"},       {54, 0, ""},
        {54, 3, "Stop"},         {24, 60, "undef"},    {55, 0, "undef"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(pi->GetParameterName(c.type, c.index), c.name) << c.type << ", " << c.index;
}

// Only value type 0 ever gets a nonzero menu id. Index 30 has none, 264 lies past the 264 part
// entries, and the mix index 2 + 1024 gets 0 even though its name resolves to "Level".
TEST(ParameterNames, ContextMenusOnlyForPartDescriptors)
{
    auto pi = std::make_unique<CPIBase>();
    EXPECT_EQ(pi->GetContextMenuId(0, 1), 2);
    EXPECT_EQ(pi->GetContextMenuId(0, 40), 4);
    EXPECT_EQ(pi->GetContextMenuId(0, 154), 4);
    EXPECT_EQ(pi->GetContextMenuId(0, 30), 0);
    EXPECT_EQ(pi->GetContextMenuId(0, 264), 0);
    EXPECT_EQ(pi->GetContextMenuId(1, 2 + 1024), 0);
    EXPECT_EQ(pi->GetContextMenuId(1, 2000), 0);
    EXPECT_EQ(pi->GetContextMenuId(2, 99), 0);
    EXPECT_EQ(pi->GetContextMenuId(9, 1), 0);
    EXPECT_EQ(pi->GetContextMenuId(13, 1), 0);
}

// A maximum of 0 means no clamp. The menu-linked maxima appear only after BuildMenus and then
// PrepareTables have run on this interface.
TEST(ParameterDescriptors, MenuLinkedMaximaComeFromTheBuiltMenus)
{
    auto pi = std::make_unique<CPIBase>();
    // Before the menus are built a menu-linked entry has no clamp.
    for (int k : {32, 104, 149, 151})
        EXPECT_EQ(pi->GetPartInfo(k)->maximum, 0.0f) << k;
    EXPECT_EQ(pi->GetMixInfo(10)->maximum, 0.0f);
    pi->GetMenuResource().BuildMenus();
    pi->PrepareTables();
    // These are the menu-linked part maxima. The host side divides by 128, so Voices at 32 is why
    // a host value of 1.0 reads back as 32 / 128 = 0.25.
    const std::pair<int, float> part[] = {{32, 43}, {37, 43},  {47, 1},    {48, 1},   {49, 2},
                                          {56, 4},  {65, 2},   {73, 2},    {80, 3},   {99, 3},
                                          {100, 8}, {101, 25}, {102, 3},   {104, 32}, {105, 6},
                                          {106, 4}, {123, 2},  {149, 100}, {151, 35}};
    for (const auto& [k, max] : part)
        EXPECT_EQ(pi->GetPartInfo(k)->maximum, max) << k;
    EXPECT_EQ(pi->GetMixInfo(4)->maximum, 15.0f);
    EXPECT_EQ(pi->GetMixInfo(10)->maximum, 32.0f);
    EXPECT_EQ(pi->GetMixInfo(14)->maximum, 7.0f);
    EXPECT_EQ(pi->GetSystemInfo(99)->maximum, 5.0f);
    EXPECT_EQ(pi->GetSystemInfo(100)->maximum, 23.0f);
    EXPECT_EQ(pi->GetSystemInfo(108)->maximum, 16.0f);
    // Undefined entries: scale 1, no clamp; the program number's mix entry is unscaled.
    EXPECT_EQ(pi->GetPartInfo(25)->scale, 1.0f);
    EXPECT_EQ(pi->GetPartInfo(25)->maximum, 0.0f);
    EXPECT_EQ(pi->GetMixInfo(15)->scale, 1.0f);
    EXPECT_EQ(pi->GetMixInfo(15)->step, 0.0f);
    EXPECT_EQ(pi->GetPartInfo(43)->step, 0.1251f);
    // Scale 80 with maximum 80 makes Level snap to whole decibels. A host value of 0.506 gives
    // 0.506 x 80 = 40.48, which becomes 40 and reads back as 40 / 80 = 0.5.
    EXPECT_EQ(pi->GetPartInfo(6)->scale, 80.0f);
    EXPECT_EQ(pi->GetPartInfo(6)->maximum, 80.0f);
    EXPECT_EQ(pi->GetPartInfo(13)->bipolar, 1);
    EXPECT_EQ(pi->GetSystemInfo(6)->scale, 128.0f);
    EXPECT_EQ(pi->GetGlobalInfo(7)->maximum, 0.0f);
    // Definitions out of range are ignored.
    pi->DefineMixParam(16, "x", false, 1, 0, 0, 0);
    pi->DefineSystemParam(-1, "x", false, 1, 0, 0, 0);
    pi->DefineSystemParam(256, "x", false, 1, 0, 0, 0);
    EXPECT_EQ(pi->GetMixInfo(16), nullptr);
}

// FormatNoteValue both writes the label and returns its length in ticks.
TEST(ValueTextFormats, NoteValuesNoteNamesAndCents)
{
    char text[64];
    struct NoteCase
    {
        float x;
        const char* text;
        float ticks;
    };
    // 1/4 lasts 96 ticks, and 1/4- lasts 144, one and a half times that. NaN, huge values and the
    // positions just outside the list (23.6 and -0.5) all fall back to 1/16 at 24 ticks.
    const NoteCase notes[] = {
        {23.4f, "4/1-   ", 2304}, {23.6f, "1/16   ", 24},         {0.0f, "1/32t  ", 8},
        {-0.3f, "1/32t  ", 8},    {-0.5f, "1/16   ", 24},         {10.0f, "1/4    ", 96},
        {11.5f, "1/4-   ", 144},  {std::nanf(""), "1/16   ", 24}, {1e30f, "1/16   ", 24},
        {-1e30f, "1/16   ", 24},
    };
    for (const NoteCase& c : notes) {
        EXPECT_EQ(CPIBase::FormatNoteValue(c.x, text, sizeof(text)), c.ticks) << c.x;
        EXPECT_STREQ(text, c.text) << c.x;
    }
    // Note 60 is C3 and 69 is A3. Notes below 0 are held at C-2, and notes above 127 are held at
    // G8.
    const std::pair<int, const char*> names[] = {{0, "C-2"}, {12, "C-1"}, {24, "C0"},  {60, "C3"},
                                                 {69, "A3"}, {127, "G8"}, {200, "G8"}, {-5, "C-2"}};
    for (const auto& [note, name] : names) {
        CPIBase::FormatNoteName(note, text, sizeof(text));
        EXPECT_STREQ(text, name) << note;
    }
    // The cents curve is not linear around the centre value 50. 45 is only -0.50 c, yet 20 is
    // already -18.0 c. Small offsets get two decimals, larger ones get one.
    const std::pair<float, const char*> cents[] = {
        {45, "-0.50 c"}, {20, "-18.0 c"}, {60, "+2.00 c"}, {0, "-50.0 c"}, {100, "+50.0 c"}};
    for (const auto& [v, expected] : cents) {
        CPIBase::FormatCents(v, text, sizeof(text));
        EXPECT_STREQ(text, expected) << v;
    }
    // Bounded: a huge value still fits the buffer it is given.
    char small[8];
    // Even 1e30 cents must leave room for the terminator inside the 8 bytes it is given.
    CPIBase::FormatCents(1e30f, small, sizeof(small));
    EXPECT_LT(std::strlen(small), sizeof(small));
}

using EditorTexts = ParamsFixture;

// The flag true asks for the editor's text and false for the host's. Menu-linked values outside
// their menu show "error" in the editor, while the host still gets the number.
TEST_F(EditorTexts, MenuLinkedParametersShowLabelsInTheEditorAndNumbersToTheHost)
{
    float* values = Stored();
    struct Case
    {
        int index;
        float stored;
        const char* editor;
        const char* host;
    };
    const Case cases[] = {
        {32, 10, "LFO1", "10"},       {33, 0, "off", "0"},
        {34, 7, "error", "7"},        {37, 42, "EG2*V", "42"},
        {104, 1, "1 voice", "1"},     {104, 40, "error", "40"},
        {105, 6, "Random", "6"},      {149, 100, "no Filter", "100"},
        {12, 96, " +0 dB", " +0 dB"}, // not menu-linked: the same text
    };
    for (const Case& c : cases) {
        values[c.index] = c.stored;
        EXPECT_STREQ(Params().GetParameterDisplay(values, 0, c.index, true), c.editor) << c.index;
        EXPECT_STREQ(Params().GetParameterDisplay(values, 0, c.index, false), c.host) << c.index;
    }
    // A second argument of 1 and a null value array both answer "n/a".
    EXPECT_STREQ(Params().GetParameterDisplay(values, 1, 12, true), "n/a");
    EXPECT_STREQ(Params().GetParameterDisplay(nullptr, 0, 12, true), "n/a");
}

// The mix type indexes the stored mix values directly.
TEST_F(EditorTexts, MixTexts)
{
    float* mix = StoredMix();
    struct Case
    {
        uint32_t type;
        float stored;
        const char* text;
    };
    // The channel is shown one-based, so stored 9 reads "ch 10". Fractional menu or count values
    // are cut toward zero, so 3.7 shows as "3".
    const Case cases[] = {
        {0, 64, "   64.000"}, {1, 64, "   0.500"}, {2, 0, " off"},  {2, 128, " +12 dB"},
        {3, 64, "+0"},        {3, 0, "-64"},       {4, 9, "ch 10"}, {4, 30, "error"},
        {10, 1, "1 voice"},   {14, 0, "Master"},   {7, 3.7f, "3"},  {15, 12, "12"},
    };
    for (const Case& c : cases) {
        mix[c.type] = c.stored;
        EXPECT_STREQ(Params().GetMixDisplay(c.type, 0), c.text) << c.type;
    }
    // Mute and solo write no text: the previous one stays.
    Params().GetMixDisplay(3, 0);
    EXPECT_STREQ(Params().GetMixDisplay(9, 0), "-64");
    EXPECT_STREQ(Params().GetMixDisplay(11, 0), "-64");
}

TEST_F(EditorTexts, GlobalTexts)
{
    float* global = StoredGlobal();
    struct Case
    {
        uint32_t index;
        float stored;
        const char* text;
    };
    // Global 7 follows the reverb-time scale: 80 gives 12.80 s, 127 is "endless", and 128 goes
    // past that to 356.6 s.
    const Case cases[] = {
        {2, 0, " off"},       {2, 128, " +12 dB"}, {3, 64, " +0"},      {3, 0, "-64"},
        {4, 64, "   0.500"},  {6, 0, " 0.000 s"},  {7, 127, "endless"}, {7, 80, " 12.80 s"},
        {7, 128, " 356.6 s"}, {8, 0, "  1.0 m"},   {9, 64, " 0.50"},    {5, 12, "12"},
        {0, 3.9f, "3"},
    };
    for (const Case& c : cases) {
        global[c.index] = c.stored;
        EXPECT_STREQ(Params().GetGlobalDisplay(c.index), c.text) << c.index;
    }
}

TEST_F(EditorTexts, SampleKeyAndFineTune)
{
    char text[64];
    struct Case
    {
        float key;
        const char* name;
    };
    // The stored sample key is shown 9 notes higher. Stored 60 names A3, that is note 69, and
    // stored 51 names C3. Out-of-range keys are held at C-2 and G8.
    for (const Case& c :
         {Case{60, "A3"}, Case{51, "C3"}, Case{120, "G8"}, Case{-100, "C-2"}, Case{1e30f, "G8"}}) {
        Stored()[kParamSampleKey] = c.key;
        Params().GetSampleTuneText(1, text, sizeof(text));
        EXPECT_STREQ(text, c.name) << c.key;
    }
    // Fine tune here is linear and centred on 50, so stored 60 shows +10 cents and stored 0 shows
    // -50.
    Stored()[kParamSampleFine] = 60;
    Params().GetSampleTuneText(2, text, sizeof(text));
    EXPECT_STREQ(text, " +10 cnt");
    Stored()[kParamSampleFine] = 0;
    Params().GetSampleTuneText(2, text, sizeof(text));
    EXPECT_STREQ(text, " -50 cnt");
    // Selector 3 writes nothing, so the text put in beforehand must survive the call.
    std::strcpy(text, "kept");
    Params().GetSampleTuneText(3, text, sizeof(text));
    EXPECT_STREQ(text, "kept");
}
