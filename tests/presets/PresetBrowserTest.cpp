// The preset browser inside a plug-in instance: the list the editor walks, loading a row into the
// current program, category filters in browse mode and masks in edit mode, random presets from a
// seeded generator, "Save sound", and instances that outlive a rescan of the shared pool.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Random.h"
#include "engine/ParamNames.h"
#include "platform/Directory.h"
#include "common/sys/GlobalData.h"
#include "plugin/PresetBrowser.h"
#include "plugin/VSTEditor.h"
#include "tables/IParameter.h"
#include "presets/BrowserFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

using namespace browsertest;

namespace {

constexpr uint32_t Bit(int i)
{
    return 1u << i;
}

struct FixturePreset
{
    const char* file; // below the preset folder
    const char* name;
    const char* folderText;
    float param1; // tells the chunks apart
    uint32_t masks[5];
    const char* source;
};

// Written in this order; listed sorted by name, the two "Dup" in the order the scan meets them.
const FixturePreset kFixture[] = {
    {"lower.fxp", "lower", "", 60, {0, 0, 0, 0, 0}, "Other\\_init.ord"},
    {"Pads/alpha.fxp",
     "Alpha Pad",
     "Pads",
     10,
     {Bit(0) | Bit(17), 0, Bit(2), 0, 0},
     "Pads\\WarmPad.ord"},
    {"Bass/b1.fxp", "Bass One", "Bass", 20, {Bit(1), Bit(4), Bit(4), 0, 0}, "Bass\\DeepBass.ord"},
    {"Bells/Glass/bell.fxp",
     "Bell",
     "Bells/Glass",
     30,
     {Bit(6), 0, Bit(13), 0, 0},
     "Bells\\GlassBell.ord"},
    {"A/dup.fxp", "Dup", "A", 40, {Bit(12), 0, 0, 0, Bit(3)}, "Other\\Bright.ord"},
    {"B/dup.fxp", "Dup", "B", 50, {Bit(12), 0, 0, 0, 0}, "Noise\\Wind.ord"},
};
const std::vector<std::string> kListed = {"Alpha Pad", "Bass One", "Bell", "Dup", "Dup", "lower"};
const int kListedFixture[] = {1, 2, 3, 4, 5, 0}; // fixture entry of each listed row

class PresetBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is shared by the process and scanned only once by the constructors: point it
        // at this test's folder before the instance is built.
        mBase = BaseChunk();
        for (const FixturePreset& p : kFixture) {
            mChunks.push_back(DeriveChunk(mBase, p.name, p.param1, p.masks, p.source));
            ASSERT_TRUE(WriteProgramFile(PresetDir() + p.file, mChunks.back()));
        }
        PresetPool().Rescan();
        mHost = OpenInstance();
        ASSERT_TRUE(mHost->IsLoaded());
    }

    static std::string PresetDir() { return std::string(GlobalData().GetPresetPath()) + "/"; }
    // The program chunk of a freshly opened instance.
    static std::vector<uint8_t> BaseChunk()
    {
        auto h = OpenInstance();
        return h->GetChunk(true);
    }
    CVSTSynth& Synth() { return SynthOf(*mHost); }
    CPresetBrowser& Browser() { return Synth().GetPresetBrowser(); }
    std::vector<uint8_t> Program() { return mHost->GetChunk(true); }
    void SetProgramName(const std::string& name)
    {
        char text[32] = {};
        std::memcpy(text, name.data(), std::min<size_t>(name.size(), 31));
        mHost->Dispatch(effSetProgramName, 0, 0, text);
    }

    TempDataFolder mFolder;
    std::vector<uint8_t> mBase;
    std::vector<std::vector<uint8_t>> mChunks; // by fixture entry
    std::unique_ptr<CVstHost> mHost;
};

TEST_F(PresetBrowserTest, ListsEveryPoolEntryInPoolOrderWithItsFolderColumn)
{
    // A new instance lists the whole pool sorted by name, one flat level, with the folder text in
    // column 1 (100 pixels wide) and no row selected.
    std::vector<Row> want;
    for (int i : kListedFixture)
        want.push_back({kFixture[i].name, 0, false, kFixture[i].folderText});
    EXPECT_EQ(Walk(Browser()), want);
    EXPECT_EQ(Browser().ItemCount(), 6);
    EXPECT_EQ(Browser().GetIndex(), -1);
    EXPECT_FALSE(Browser().Found());

    const int widths[][2] = {{0, 0}, {1, 100}, {2, 0}, {-1, 0}};
    for (const auto& w : widths)
        EXPECT_EQ(Browser().GetColumnWidth(w[0]), w[1]) << w[0];
    Browser().First();
    EXPECT_STREQ(Browser().GetName(2), "");
    EXPECT_EQ(Browser().ChildCount(), 0);
    // Past the end the row questions answer empty instead of reading the tree's sentinel.
    while (!Browser().AtEnd())
        Browser().Next();
    EXPECT_STREQ(Browser().GetName(0), "");
    EXPECT_EQ(Browser().Depth(), 0);
    Browser().Next();
    EXPECT_TRUE(Browser().AtEnd());
}

TEST_F(PresetBrowserTest, SelectingARowMakesItsPresetTheCurrentProgram)
{
    // Each row's preset arrives whole in the current program: the host sees its name and its
    // chunk byte for byte, and the changed flag is given once.
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        Browser().SetIndex(row);
        EXPECT_TRUE(Browser().SelectItem());
        EXPECT_TRUE(Browser().Found());
        EXPECT_TRUE(Browser().TakeChanged());
        EXPECT_FALSE(Browser().TakeChanged());
        const FixturePreset& p = kFixture[kListedFixture[row]];
        EXPECT_EQ(mHost->ProgramName(), p.name);
        EXPECT_EQ(Program(), mChunks[static_cast<size_t>(kListedFixture[row])]);
    }
    // No row, or a row past the end: nothing is loaded; only the latter reports a handled click.
    const std::vector<uint8_t> before = Program();
    const struct
    {
        int index;
        bool changed;
    } misses[] = {{-1, false}, {6, true}, {1000, true}};
    for (const auto& m : misses) {
        SCOPED_TRACE(m.index);
        Browser().SetIndex(m.index);
        EXPECT_FALSE(Browser().SelectItem());
        EXPECT_FALSE(Browser().Found());
        EXPECT_EQ(Browser().TakeChanged(), m.changed);
        EXPECT_EQ(Program(), before);
    }
}

TEST_F(PresetBrowserTest, BrowseModeFiltersListOnlyPresetsSharingABitInEveryFilter)
{
    // Filters of several vocabularies combine with AND, bits within one with OR; the selected
    // index stays through rebuilds that do not look for a name, even past the end.
    Browser().SetIndex(4);
    const struct
    {
        uint32_t f[5];
        std::vector<std::string> names;
    } cases[] = {
        {{Bit(17), 0, 0, 0, 0}, {"Alpha Pad"}},
        {{Bit(1) | Bit(6), 0, 0, 0, 0}, {"Bass One", "Bell"}},
        {{Bit(1) | Bit(6), 0, Bit(13), 0, 0}, {"Bell"}},
        {{0, Bit(4), 0, 0, 0}, {"Bass One"}},
        {{Bit(12), 0, 0, 0, Bit(3)}, {"Dup"}},
        {{0, 0, 0, Bit(20), 0}, {}},
        {{0, 0, 0, 0, 0}, kListed},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 5; ++k)
            Browser().SetCategoryFilter(k, c.f[k]);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Browser().GetCategoryFilter(k), c.f[k]);
        EXPECT_EQ(Names(Browser()), c.names);
        EXPECT_EQ(Browser().GetIndex(), 4);
    }
    // With the Style filter on, the remaining "Dup" is the first fixture's and loads as such.
    Browser().SetCategoryFilter(4, Bit(3));
    Browser().SetIndex(0);
    ASSERT_TRUE(Browser().SelectItem());
    EXPECT_EQ(Program(), mChunks[4]);

    // Switching browse mode on clears every filter, even when it already was on.
    Browser().SetCategoryFilter(0, Bit(1));
    ASSERT_TRUE(Browser().IsBrowseMode());
    Browser().SetBrowseMode(true);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Browser().GetCategoryFilter(k), 0u);
    EXPECT_EQ(Names(Browser()), kListed);
    // Vocabularies outside 0..4 are ignored.
    Browser().SetCategoryFilter(5, 1);
    Browser().SetCategoryFilter(-1, 1);
    EXPECT_EQ(Browser().GetCategoryFilter(5), 0u);
    EXPECT_EQ(Names(Browser()), kListed);
}

TEST_F(PresetBrowserTest, EditModeSetsTheCurrentProgramsMasksAndKeepsTheList)
{
    // In edit mode the selectors read and write the current program's attribute words (24 bits)
    // and leave the list alone; back in browse mode they are the (cleared) filters again.
    Browser().SetCategoryFilter(0, Bit(1));
    EXPECT_EQ(Names(Browser()), std::vector<std::string>{"Bass One"});
    Browser().SetBrowseMode(false);
    EXPECT_FALSE(Browser().IsBrowseMode());
    EXPECT_EQ(Browser().GetCategoryFilter(0), 0u); // the program's own mask

    const struct
    {
        int k;
        uint32_t set;
        uint32_t read;
    } cases[] = {
        {0, 5, 5},
        {2, Bit(23), Bit(23)},
        {4, 0xFF000001u, 1},
        {1, 0, 0},
    };
    for (const auto& c : cases) {
        Browser().SetCategoryFilter(c.k, c.set);
        EXPECT_EQ(Browser().GetCategoryFilter(c.k), c.read);
        const std::vector<uint8_t> program = Program();
        uint32_t word = 0;
        std::memcpy(&word, &program[kChunkAttributesAt + 4 * static_cast<size_t>(c.k)], 4);
        EXPECT_EQ(word, c.read);
        EXPECT_EQ(Names(Browser()), std::vector<std::string>{"Bass One"});
    }
    Browser().SetBrowseMode(true);
    EXPECT_EQ(Browser().GetCategoryFilter(0), 0u);
    EXPECT_EQ(Names(Browser()), kListed);
    EXPECT_EQ(Synth().GetProgramBank().GetAttribute(0), 5u);
}

TEST_F(PresetBrowserTest, PickRandomTakesTheRowTheSeededGeneratorNames)
{
    // A pick is row (generator value mod rows) of the filtered list; the same seed repeats the
    // same picks, and an empty list gives nothing.
    auto pickNames = [&](uint32_t seed, int count) {
        Browser().SeedRandom(seed);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            const uint8_t* chunk = Browser().PickRandom();
            EXPECT_NE(chunk, nullptr);
            out.push_back(chunk != nullptr ? std::string(reinterpret_cast<const char*>(chunk + 4))
                                           : "");
            // The current item stays on the picked row.
            EXPECT_EQ(out.back(), Browser().GetName(0));
        }
        return out;
    };
    for (uint32_t seed : {1u, 7u, 12345u}) {
        const std::vector<std::string> picks = pickNames(seed, 40);
        CRandom reference(seed);
        for (const std::string& name : picks)
            EXPECT_EQ(name, kListed[static_cast<size_t>(reference.Next() % 6)]);
        EXPECT_EQ(pickNames(seed, 40), picks);
        EXPECT_GT(std::set<std::string>(picks.begin(), picks.end()).size(), 3u);
    }
    // Under a filter only matching rows come out.
    Browser().SetCategoryFilter(0, Bit(12));
    for (const std::string& name : pickNames(3, 10))
        EXPECT_EQ(name, "Dup");
    Browser().SetCategoryFilter(3, Bit(20));
    EXPECT_EQ(Browser().PickRandom(), nullptr);
}

TEST_F(PresetBrowserTest, RandomSoundTakesItsPartsFromTheBrowsersPresets)
{
    // The random-sound command merges parameter groups of presets the browser picks: with one
    // preset listed, the sound carries that preset's spectrum.
    Synth().setCommandValue(kCommandCategory2, static_cast<float>(Bit(13)));
    ASSERT_EQ(Names(Browser()), std::vector<std::string>{"Bell"});
    Synth().setCommandValue(kCommandRandomize, 1.0f); // "Randomize"
    EXPECT_EQ(TextAt(Program(), kChunkSourceAt, 96), "Bells\\GlassBell.ord");
}

TEST_F(PresetBrowserTest, SynthCommandsDriveFiltersModesAndSaveSound)
{
    // The category selectors write the raw mask (5 means bits 0 and 2, not 5 x 128), the mode
    // commands switch between filters and the program's masks, and "Save sound" stores.
    Synth().setCommandValue(kCommandCategory0, 5.0f);
    EXPECT_EQ(Browser().GetCategoryFilter(0), 5u);
    EXPECT_EQ(Names(Browser()), std::vector<std::string>{"Alpha Pad"});
    Synth().setCommandValue(kCommandSetCategories, 1.0f);
    EXPECT_FALSE(Browser().IsBrowseMode());
    Synth().setCommandValue(kCommandCategory1, 3.0f);
    EXPECT_EQ(Synth().GetProgramBank().GetAttribute(1), 3u);
    EXPECT_EQ(Names(Browser()), std::vector<std::string>{"Alpha Pad"});
    Synth().setCommandValue(kCommandBrowseSounds, 1.0f);
    EXPECT_TRUE(Browser().IsBrowseMode());
    EXPECT_EQ(Browser().GetCategoryFilter(0), 0u);
    EXPECT_EQ(Names(Browser()), kListed);

    SetProgramName("By Command");
    Synth().setCommandValue(kCommandStoreSound, 1.0f);
    EXPECT_TRUE(platform::IsRegularFile(PresetDir() + "User/By Command.fxp"));
    EXPECT_TRUE(Browser().Found());
    EXPECT_EQ(Browser().GetIndex(), 3);
}

TEST_F(PresetBrowserTest, SaveSoundWritesAUserPresetAndSelectsIt)
{
    // A new name goes to Presets/User/<name with everything but letters, digits and brackets as
    // blanks>.fxp holding the program chunk; the rebuilt list has it selected.
    SetProgramName("Pad/One #2 (x)");
    ASSERT_TRUE(Synth().storeCurrentSound());
    const std::string file = PresetDir() + "User/Pad One  2 (x).fxp";
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    ASSERT_EQ(bytes.size(), 1280u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 60, bytes.end()), Program());
    EXPECT_TRUE(Browser().Found());
    EXPECT_EQ(Names(Browser()), (std::vector<std::string>{"Alpha Pad", "Bass One", "Bell", "Dup",
                                                          "Dup", "Pad/One #2 (x)", "lower"}));
    EXPECT_EQ(Browser().GetIndex(), 5);
    Browser().First();
    for (int i = 0; i < 5; ++i)
        Browser().Next();
    EXPECT_STREQ(Browser().GetName(1), "User");
}

TEST_F(PresetBrowserTest, SaveSoundUnderAFullLengthNameFindsItsPresetAgain)
{
    // Program names keep 31 characters; the pool reads them whole, so storing the same sound
    // twice rewrites the one preset instead of adding a second under a cut name.
    const std::string name = "A Very Long Program Name of 31c";
    ASSERT_EQ(name.size(), 31u);
    SetProgramName(name);
    for (int store = 0; store < 2; ++store) {
        SCOPED_TRACE(store);
        ASSERT_TRUE(Synth().storeCurrentSound());
        EXPECT_TRUE(Browser().Found());
        int named = 0;
        for (const std::string& n : Names(Browser()))
            named += n == name ? 1 : 0;
        EXPECT_EQ(named, 1);
        EXPECT_EQ(Browser().ItemCount(), 7);
    }
    EXPECT_TRUE(platform::IsRegularFile(PresetDir() + "User/A Very Long Program Name of 31c.fxp"));
}

TEST_F(PresetBrowserTest, SaveSoundUnderAnExistingNameRewritesTheFirstAndSelectsTheLast)
{
    // Two presets are named "Dup": the first in list order is rewritten where it lies, nothing
    // new appears in "User", and the selection goes to the last row of that name.
    Browser().SetIndex(0);
    ASSERT_TRUE(Browser().SelectItem()); // "Alpha Pad" as the current sound
    SetProgramName("Dup");
    ASSERT_TRUE(Synth().storeCurrentSound());
    const std::vector<uint8_t> first = ReadFileBytes(PresetDir() + "A/dup.fxp");
    ASSERT_EQ(first.size(), 1280u);
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 60, first.end()), Program());
    const std::vector<uint8_t> second = ReadFileBytes(PresetDir() + "B/dup.fxp");
    EXPECT_EQ(std::vector<uint8_t>(second.begin() + 60, second.end()), mChunks[5]);
    EXPECT_FALSE(platform::IsRegularFile(PresetDir() + "User/Dup.fxp"));
    EXPECT_TRUE(Browser().Found());
    EXPECT_EQ(Browser().GetIndex(), 4);
}

TEST_F(PresetBrowserTest, SaveSoundIntoAnUnwritableFolderReportsFailure)
{
    // With "User" replaced by a plain file (root may write anywhere else) the store fails, and
    // neither the pool nor the list claims the preset.
    ASSERT_TRUE(RemoveTree(PresetDir() + "User"));
    {
        std::FILE* f = std::fopen((PresetDir() + "User").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a folder", f);
        std::fclose(f);
    }
    SetProgramName("Nowhere");
    EXPECT_FALSE(Synth().storeCurrentSound());
    EXPECT_FALSE(Browser().Found());
    EXPECT_EQ(Names(Browser()), kListed);
    const PresetSnapshot entries = PresetPool().Entries();
    for (const CPreset& p : *entries)
        EXPECT_NE(p.GetName(), "Nowhere");
}

TEST_F(PresetBrowserTest, InstancesSurviveARescanOfTheSharedPoolByAnother)
{
    // A second instance stores a new sound, which rescans the pool and destroys every entry the
    // first instance's rows referred to. The first one notices before it reads a row: its walk
    // ends, and from then on it lists, names, loads and picks from the new pool.
    auto other = OpenInstance();
    ASSERT_TRUE(other->IsLoaded());
    Browser().SetCategoryFilter(0, Bit(12));
    Browser().SetIndex(1);
    Browser().First();
    Browser().Next(); // the current item stands on a row of the old pool
    ASSERT_STREQ(Browser().GetName(1), "B");

    SynthOf(*other).GetProgramBank().SetProgramName(
        SynthOf(*other).GetProgramBank().GetCurrentProgram(), "Zeta");
    ASSERT_TRUE(SynthOf(*other).storeCurrentSound()); // a new user preset: rescan
    EXPECT_TRUE(SynthOf(*other).GetPresetBrowser().Found());

    EXPECT_STREQ(Browser().GetName(1), ""); // the old row is gone, not read
    EXPECT_TRUE(Browser().AtEnd());
    EXPECT_EQ(Names(Browser()), (std::vector<std::string>{"Dup", "Dup"}));
    EXPECT_EQ(Browser().GetCategoryFilter(0), Bit(12));
    EXPECT_EQ(Browser().GetIndex(), 1);
    ASSERT_TRUE(Browser().SelectItem());
    EXPECT_EQ(Program(), mChunks[5]);

    PresetPool().Rescan(); // and once more, between a pick and a selection
    EXPECT_NE(Browser().PickRandom(), nullptr);
    PresetPool().Rescan();
    Browser().SetBrowseMode(true);
    EXPECT_EQ(Browser().ItemCount(), 7);
    Browser().SetIndex(6);
    ASSERT_TRUE(Browser().SelectItem());
    EXPECT_EQ(mHost->ProgramName(), "lower");
    Browser().SetIndex(5);
    ASSERT_TRUE(Browser().SelectItem());
    EXPECT_EQ(mHost->ProgramName(), "Zeta");
    other->Close();
}

TEST_F(PresetBrowserTest, AStoreUnderANameThePoolHoldsKeepsOtherWalksAndGivesTheNewSound)
{
    // A second instance stores its sound under "Bell", a name the pool holds: the same entries,
    // Bell's sound replaced, no rescan. The first instance's walk goes on from the row it stands
    // on, its selection stays, and loading Bell now gives the stored sound.
    auto other = OpenInstance();
    ASSERT_TRUE(other->IsLoaded());
    Browser().SetIndex(2);
    Browser().First();
    Browser().Next();
    Browser().Next();
    ASSERT_STREQ(Browser().GetName(0), "Bell");

    CVSTProgram& bank = SynthOf(*other).GetProgramBank();
    bank.SetProgramName(bank.GetCurrentProgram(), "Bell");
    ASSERT_TRUE(SynthOf(*other).storeCurrentSound());
    const std::vector<uint8_t> stored = other->GetChunk(true);
    ASSERT_NE(stored, mChunks[3]);

    EXPECT_STREQ(Browser().GetName(0), "Bell");
    EXPECT_STREQ(Browser().GetName(1), "Bells/Glass");
    Browser().Next();
    EXPECT_STREQ(Browser().GetName(0), "Dup");
    EXPECT_EQ(Browser().GetIndex(), 2);
    ASSERT_TRUE(Browser().SelectItem());
    EXPECT_EQ(Program(), stored);
    EXPECT_EQ(Names(Browser()), kListed);
    other->Close();
}

TEST_F(PresetBrowserTest, AStoreThatCannotBeWrittenPublishesNothing)
{
    // A second instance stores under "Bell" (a preset the pool holds) and under a new name while
    // files may not grow past 256 bytes (SIGXFSZ ignored, so the write fails with EFBIG): each
    // store answers false and says why; Bell's file keeps its bytes and no other file appears in
    // the preset folders; the pool publishes nothing (the same list, generation and revision),
    // so the first instance's walk is unchanged and loading Bell still gives Bell's sound.
    auto other = OpenInstance();
    ASSERT_TRUE(other->IsLoaded());
    const CPresetPool::Snapshot before = PresetPool().Current();
    const std::string bellFile = PresetDir() + "Bells/Glass/bell.fxp";
    const std::vector<uint8_t> bellBytes = ReadFileBytes(bellFile);
    CVSTProgram& bank = SynthOf(*other).GetProgramBank();
    for (const char* name : {"Bell", "Brand New"}) {
        SCOPED_TRACE(name);
        bank.SetProgramName(bank.GetCurrentProgram(), name);
        other->SetParameter(kParamVolume, 0.2f);
        RecordingMessageSink messages;
        {
            const ScopedFileSizeLimit limit(256);
            ASSERT_TRUE(limit.Applied());
            EXPECT_FALSE(SynthOf(*other).storeCurrentSound());
        }
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, "Save sound");
        EXPECT_NE(messages.messages[0].text.find("File too large"), std::string::npos)
            << messages.messages[0].text;

        const CPresetPool::Snapshot after = PresetPool().Current();
        EXPECT_EQ(after.entries, before.entries);
        EXPECT_EQ(after.generation, before.generation);
        EXPECT_EQ(after.revision, before.revision);
        EXPECT_EQ(ReadFileBytes(bellFile), bellBytes);
        EXPECT_EQ(FolderNames(PresetDir() + "Bells/Glass"), std::vector<std::string>{"bell.fxp"});
        EXPECT_TRUE(FolderNames(PresetDir() + "User").empty());

        EXPECT_EQ(Names(Browser()), kListed);
        Browser().SetIndex(2);
        ASSERT_TRUE(Browser().SelectItem());
        EXPECT_EQ(Program(), mChunks[3]);
    }
    other->Close();
}

TEST(Browser, BaseModelAnswersTheDefaults)
{
    // The base of the list models: an empty list that handles nothing, with the fixed answers of
    // the reserved slots, and a changed flag that is given once.
    struct Probe : CBrowser
    {
        void Mark() { changed = 1; }
    } b;
    b.Scan();
    b.First();
    b.Next();
    b.SetIndex(3);
    b.Collapse();
    b.SetItemText(0, "x");
    EXPECT_FALSE(b.SelectItem());
    EXPECT_TRUE(b.AtEnd());
    EXPECT_EQ(b.Expand(), 0);
    EXPECT_EQ(b.GetIndex(), 0);
    EXPECT_EQ(b.Depth(), 0);
    EXPECT_FALSE(b.IsFile());
    EXPECT_EQ(b.ItemCount(), 0);
    EXPECT_EQ(b.ChildCount(), 0);
    EXPECT_FALSE(b.ReservedFalse());
    EXPECT_EQ(b.ReservedOne(), 1);
    EXPECT_EQ(b.GetColumnWidth(1), 0);
    EXPECT_STREQ(b.GetName(0), "");
    EXPECT_FALSE(b.IsEditable());
    EXPECT_EQ(b.GetDragData(), 0);
    EXPECT_EQ(b.GetTargetPage(), 0);
    EXPECT_FALSE(b.OnMenuCommand(1));
    EXPECT_EQ(b.GetContextMenu(0), 0);
    EXPECT_FALSE(b.TakeChanged());
    b.Mark();
    EXPECT_TRUE(b.TakeChanged());
    EXPECT_FALSE(b.TakeChanged());
}

} // namespace

namespace {

TEST_F(PresetBrowserTest, EditorHostHandsOutTheModelOfABrowserControl)
{
    // A control bound to a synthesizer value of the browser group gets the preset browser for
    // index 1 and the analysis-file browser for index 2; anything else gets none.
    CVSTEditor* editor = Synth().GetEditorHost();
    ASSERT_NE(editor, nullptr);
    const struct
    {
        int32_t kind, group, index;
        CBrowser* want;
    } cases[] = {
        {0, kParamGroupBrowser, 1, &Synth().GetPresetBrowser()},
        {0, kParamGroupBrowser, 2, &Synth().GetAnalysisBrowser()},
        {0, kParamGroupBrowser, 0, nullptr},
        {0, kParamGroupBrowser, 3, nullptr},
        {1, kParamGroupBrowser, 1, nullptr},
        {0, kParamGroupSystem, 1, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editor->getBrowser(CIParameter(c.kind, c.group, c.index, 0)), c.want)
            << c.kind << " " << c.group << " " << c.index;
}

} // namespace
