// The analysis-file browser inside a plug-in instance, on a fixture tree in a temporary Data
// folder: the top level listed once per scan without hidden entries, folders opened and closed by
// clicks with their depths, relative paths handed to the plug-in object, overlong paths refused,
// and a chosen analysed spectrum heard at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/sys/GlobalData.h"
#include "plugin/AnalysisBrowser.h"
#include "presets/BrowserFixture.h"
#include "support/AudioMeasure.h"
#include "support/TempDataFolder.h"

using namespace browsertest;

namespace {

const std::string kBuiltData = std::string(TESSARAN_DATA_BUILD_DIR) + "/Data/";

void WriteText(const std::string& path, const std::string& text)
{
    platform::EnsureFolder(platform::FolderPart(path));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

void CopyFile(const std::string& from, const std::string& to)
{
    platform::EnsureFolder(platform::FolderPart(to));
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class AnalysisBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Data/Bells/Deep/Glass.ord, Data/Bells/readme.txt, Data/Top.ord, Data/User/Mine.ord and
        // hidden entries that must not show, in sub-folders too (the temporary file a killed
        // analysis write left beside its spectrum).
        CopyFile(kBuiltData + "Bells/GlassBell.ord", DataDir() + "Bells/Deep/Glass.ord");
        WriteText(DataDir() + "Bells/readme.txt", "not a spectrum");
        CopyFile(kBuiltData + "Other/_init.ord", DataDir() + "Top.ord");
        CopyFile(kBuiltData + "Other/Bright.ord", DataDir() + "User/Mine.ord");
        WriteText(DataDir() + ".hidden.ord", "x");
        WriteText(DataDir() + ".cache/inside.ord", "x");
        WriteText(DataDir() + "User/.n60.wav.ord.psEwcq", "x");
        mHost = OpenInstance();
        ASSERT_TRUE(mHost->IsLoaded());
    }

    static std::string DataDir() { return std::string(GlobalData().GetDataPath()) + "/"; }
    CVSTSynth& Synth() { return SynthOf(*mHost); }
    ofile::CAnalysisBrowser& Browser() { return Synth().GetAnalysisBrowser(); }
    std::vector<uint8_t> Program() { return mHost->GetChunk(true); }
    std::string CurrentPath()
    {
        std::string path;
        Browser().RelativePath(path);
        return path;
    }

    TempDataFolder mFolder;
    std::unique_ptr<CVstHost> mHost;
};

TEST_F(AnalysisBrowserTest, ScanListsEveryTopEntryOnceWithoutHiddenOnes)
{
    // The tree starts empty; each scan (an editor opened twice) lists the top level afresh.
    EXPECT_EQ(Browser().ItemCount(), 0);
    Browser().First();
    EXPECT_TRUE(Browser().AtEnd());
    const std::vector<Row> want = {
        {"Bells", 0, false, ""}, {"Top.ord", 0, true, ""}, {"User", 0, false, ""}};
    for (int scan = 0; scan < 2; ++scan) {
        Browser().Scan();
        EXPECT_EQ(Walk(Browser()), want);
        EXPECT_EQ(Browser().ItemCount(), 3);
    }
    EXPECT_EQ(Browser().GetIndex(), 0);
    EXPECT_EQ(Browser().GetColumnWidth(0), 0);
}

TEST_F(AnalysisBrowserTest, ClicksOpenAndCloseFoldersAndAScanClosesThemAll)
{
    // A click on a closed folder lists its entries as children one level deeper; a click on an
    // open one removes them; a file's relative path joins the folder names with backslashes.
    Browser().Scan();
    EXPECT_FALSE(Click(Browser(), 2)); // "User": a folder loads nothing
    EXPECT_EQ(Walk(Browser()), (std::vector<Row>{{"Bells", 0, false, ""},
                                                 {"Top.ord", 0, true, ""},
                                                 {"User", 0, false, ""},
                                                 {"Mine.ord", 1, true, ""}}));
    EXPECT_FALSE(Click(Browser(), 0)); // "Bells"
    EXPECT_FALSE(Click(Browser(), 1)); // "Bells\Deep"
    EXPECT_EQ(Walk(Browser()), (std::vector<Row>{{"Bells", 0, false, ""},
                                                 {"Deep", 1, false, ""},
                                                 {"Glass.ord", 2, true, ""},
                                                 {"readme.txt", 1, true, ""},
                                                 {"Top.ord", 0, true, ""},
                                                 {"User", 0, false, ""},
                                                 {"Mine.ord", 1, true, ""}}));
    EXPECT_EQ(Browser().ItemCount(), 7);

    const struct
    {
        int row;
        const char* path;
        int depth;
    } files[] = {
        {2, "Bells\\Deep\\Glass.ord", 2},
        {3, "Bells\\readme.txt", 1},
        {4, "Top.ord", 0},
        {6, "User\\Mine.ord", 1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        Browser().SetIndex(f.row);
        EXPECT_TRUE(Browser().SelectItem());
        EXPECT_TRUE(Browser().TakeChanged());
        EXPECT_EQ(CurrentPath(), f.path);
        EXPECT_EQ(Browser().Depth(), f.depth);
        EXPECT_TRUE(Browser().IsFile());
        EXPECT_EQ(Browser().Expand(), 0); // a file has nothing to open
        EXPECT_EQ(Browser().ChildCount(), 0);
    }

    EXPECT_FALSE(Click(Browser(), 0)); // close "Bells" with everything below it
    EXPECT_EQ(Walk(Browser()), (std::vector<Row>{{"Bells", 0, false, ""},
                                                 {"Top.ord", 0, true, ""},
                                                 {"User", 0, false, ""},
                                                 {"Mine.ord", 1, true, ""}}));
    Browser().SetIndex(2);
    Browser().SelectItem();
    Browser().Expand(); // opening an open folder does not list it twice
    EXPECT_EQ(Browser().ChildCount(), 1);
    Browser().Scan();
    EXPECT_EQ(Browser().ItemCount(), 3);
}

TEST_F(AnalysisBrowserTest, RowsPastTheEndLoadNothingAndLeaveTheTreeAlone)
{
    // An index past the last row or below 0 loads nothing; the row questions past the end answer
    // empty, and opening or closing there does nothing.
    Browser().Scan();
    const std::vector<uint8_t> before = Program();
    for (int index : {3, 100, -1}) {
        SCOPED_TRACE(index);
        Browser().SetIndex(index);
        EXPECT_FALSE(Browser().SelectItem());
        EXPECT_TRUE(Browser().TakeChanged());
        EXPECT_TRUE(Browser().AtEnd());
        EXPECT_STREQ(Browser().GetName(0), "");
        EXPECT_EQ(Browser().Depth(), 0);
        EXPECT_FALSE(Browser().IsFile());
        EXPECT_EQ(Browser().Expand(), 0);
        Browser().Collapse();
        Browser().Next();
        EXPECT_TRUE(Browser().AtEnd());
        EXPECT_EQ(Browser().ItemCount(), 3);
    }
    EXPECT_EQ(Program(), before);
}

TEST_F(AnalysisBrowserTest, MissingDataFolderGivesAnEmptyList)
{
    ASSERT_TRUE(RemoveTree(DataDir()));
    Browser().Scan();
    EXPECT_EQ(Browser().ItemCount(), 0);
    Browser().SetIndex(0);
    EXPECT_FALSE(Browser().SelectItem());
}

TEST_F(AnalysisBrowserTest, RelativePathsLongerThanTheBufferAreRefused)
{
    // Paths of up to 127 characters are formed and loaded; a longer one is neither loaded nor
    // opened, and nothing is written past a buffer.
    const struct
    {
        size_t folderLength;
        size_t fileLength;
        bool formed;
    } cases[] = {
        {60, 127 - 61, true}, // "F...F\g...g" of exactly 127
        {60, 128 - 61, false},
        {200, 4, false}, // the folder's own path is already too long to open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderLength + 1 + c.fileLength);
        const std::string dir(c.folderLength, 'F');
        const std::string file(c.fileLength, 'g');
        ASSERT_TRUE(RemoveTree(DataDir()));
        CopyFile(kBuiltData + "Other/_init.ord", DataDir() + dir + "/" + file);
        Browser().Scan();
        ASSERT_EQ(Browser().ItemCount(), 1);
        Browser().SetIndex(0);
        EXPECT_FALSE(Browser().SelectItem());
        Browser().Expand();
        const bool folderOpened = Browser().ChildCount() == 1;
        EXPECT_EQ(folderOpened, c.folderLength <= 127);
        if (!folderOpened)
            continue;
        Browser().SetIndex(1);
        EXPECT_EQ(Browser().SelectItem(), c.formed);
        EXPECT_EQ(CurrentPath(), c.formed ? dir + "\\" + file : "");
    }
}

TEST_F(AnalysisBrowserTest, ChosenSpectrumBecomesTheSourceAndANoteSounds)
{
    // Loading a nested analysed spectrum names it as the current program's source and the next
    // note plays it; a file that is not an analysed spectrum changes nothing.
    if (Synth().GetParameterInterface().GetResynator(0) == nullptr)
        GTEST_SKIP() << "the parameter interface has no data set to load into yet";
    Browser().Scan();
    Click(Browser(), 0); // Bells
    Click(Browser(), 1); // Bells\Deep
    const std::vector<uint8_t> before = Program();
    Browser().SetIndex(3); // Bells\readme.txt
    EXPECT_TRUE(Browser().SelectItem());
    EXPECT_EQ(Program(), before);

    Browser().SetIndex(2); // Bells\Deep\Glass.ord
    EXPECT_TRUE(Browser().SelectItem());
    EXPECT_EQ(TextAt(Program(), kChunkSourceAt, 96), "Bells\\Deep\\Glass.ord");

    mHost->SendMidiNow(0x90, 60, 100);
    std::vector<float> left, right;
    mHost->Render(22050, {512}, left, right);
    EXPECT_TRUE(AllFinite(left));
    EXPECT_GT(RmsLevel(Slice(left, 4096, 8192)), 1e-3);
}

} // namespace
