// Our starter presets as the build makes them: a fresh data folder with them installed has a
// browsable pool of categorised presets whose sounds name spectra the build also makes, and each
// one loads as the current program.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "common/sys/GlobalData.h"
#include "platform/Directory.h"
#include "plugin/PresetBrowser.h"
#include "presets/BrowserFixture.h"
#include "support/TempDataFolder.h"

using namespace browsertest;

namespace {

const std::string kStarterData = std::string(TESSARAN_DATA_BUILD_DIR);

TEST(StarterPresets, InstalledPresetsFormABrowsableCategorisedPool)
{
    // Installed like the data installer does, the presets list by name, each in its folder,
    // tagged in the "Category" vocabulary with only named entries, on a spectrum of the build,
    // and selecting any row makes it the current program under its own name.
    TempDataFolder temp;
    const std::string presets = std::string(GlobalData().GetPresetPath());
    std::filesystem::copy(kStarterData + "/Presets", presets,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    PresetPool().Rescan();
    const PresetSnapshot snapshot = PresetPool().Entries();
    const PresetList& entries = *snapshot;
    ASSERT_GE(entries.size(), 8u);
    EXPECT_TRUE(platform::IsFolder(presets + "/User"));

    std::set<std::string> folders;
    std::string previous;
    for (const CPreset& p : entries) {
        SCOPED_TRACE(p.GetPath());
        EXPECT_LE(previous, p.GetName());
        previous = p.GetName();
        EXPECT_EQ(platform::FileNamePart(p.GetPath()), p.GetName() + ".fxp");
        EXPECT_FALSE(p.GetFolderText().empty());
        folders.insert(p.GetFolderText());
        EXPECT_NE(p.GetMask(0), 0u);
        for (int k = 0; k < 5; ++k) {
            for (int bit = 0; bit < 32; ++bit) {
                if ((p.GetMask(k) >> bit) & 1u) {
                    EXPECT_STRNE(GetCategoryName(k, bit), "") << k << " " << bit;
                }
            }
        }
        const std::vector<uint8_t> chunk(p.GetChunk(), p.GetChunk() + kPresetChunkSize);
        std::string source = TextAt(chunk, kChunkSourceAt, 96);
        for (char& c : source)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(platform::IsRegularFile(kStarterData + "/Data/" + source)) << source;
    }
    EXPECT_GE(folders.size(), 4u);

    auto host = OpenInstance();
    ASSERT_TRUE(host->IsLoaded());
    CPresetBrowser& browser = SynthOf(*host).GetPresetBrowser();
    const int rows = browser.ItemCount();
    EXPECT_EQ(static_cast<size_t>(rows), entries.size());
    auto it = entries.begin();
    for (int row = 0; row < rows; ++row, ++it) {
        browser.SetIndex(row);
        ASSERT_TRUE(browser.SelectItem());
        EXPECT_EQ(host->ProgramName(), it->GetName());
    }
    // Favourites are there to be found.
    browser.SetCategoryFilter(0, 1u << 17);
    EXPECT_GE(browser.ItemCount(), 1);
}

} // namespace
