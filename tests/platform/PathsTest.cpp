// Data and config folders from the environment, and stored names kept inside their folder.
#include "platform/Paths.h"

#include "support/ScopedEnv.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

struct ConfineCase
{
    const char* stored;
    const char* expected; // nullptr: refused
};

} // namespace

// Stored names become native relative paths; anything that could leave the folder is refused.
TEST(Paths, ConfineStoredNameKeepsNamesInsideTheirFolder)
{
    const ConfineCase cases[] = {
        {"User\\Pad.ord", "User/Pad.ord"},
        {"Pad.ord", "Pad.ord"},
        {"Other\\_init.ord", "Other/_init.ord"},
        {"Undo\\Pad03", "Undo/Pad03"},
        {"a/b\\c", "a/b/c"},
        {"a\\\\b", "a/b"},
        {".\\x", "x"},
        {"name with spaces.fxp", "name with spaces.fxp"},
        {"x..y", "x..y"},
        {"...", "..."},
        {"..\\x", nullptr},
        {"../x", nullptr},
        {"User\\..\\..\\x", nullptr},
        {"User\\..", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"C:\\x", nullptr},
        {"C:x", nullptr},
        {"c:/x", nullptr},
        {"User\\x:stream", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"\\", nullptr},
    };
    for (const ConfineCase& c : cases) {
        const std::optional<std::string> got = platform::ConfineStoredName(c.stored);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.stored;
            EXPECT_EQ(*got, c.expected) << c.stored;
        } else {
            EXPECT_FALSE(got.has_value()) << c.stored << " -> " << got.value_or("");
        }
    }
    EXPECT_FALSE(platform::ConfineStoredName(std::string_view("a\0b", 3)).has_value());
}

// Joining adds exactly one separator and refuses what confinement refuses or an empty folder.
TEST(Paths, PathInFolderJoinsConfinedNames)
{
    EXPECT_EQ(platform::PathInFolder("/d/Data", "User\\Pad.ord").value_or(""),
              "/d/Data/User/Pad.ord");
    EXPECT_EQ(platform::PathInFolder("/d/", "FactoryBank.fxb").value_or(""), "/d/FactoryBank.fxb");
    EXPECT_FALSE(platform::PathInFolder("/d/Data", "..\\x").has_value());
    EXPECT_FALSE(platform::PathInFolder("", "x").has_value());
    EXPECT_EQ(platform::ToNativeSeparators("a\\b\\c.ord"), "a/b/c.ord");
}

// XDG variables win when absolute; unset, empty or relative ones fall back to HOME.
TEST(Paths, FoldersFollowXdgRules)
{
    ScopedEnv home("HOME", "/users/tester");
    {
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data/");
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(platform::DataHome(), "/xdg/data");
        EXPECT_EQ(platform::ConfigHome(), "/xdg/config");
        EXPECT_EQ(platform::DataFolderFromEnvironment(),
                  "/xdg/data/Ombrel Software Synthesizer/TESSARAN/");
    }
    const char* fallbacks[] = {nullptr, "", "relative/data"};
    for (const char* v : fallbacks) {
        ScopedEnv data("XDG_DATA_HOME", v);
        ScopedEnv config("XDG_CONFIG_HOME", v);
        EXPECT_EQ(platform::DataHome(), "/users/tester/.local/share");
        EXPECT_EQ(platform::ConfigHome(), "/users/tester/.config");
    }
}

// Missing levels are created; a level that is a file stops it; the data sub-folders all appear.
TEST(Paths, EnsureFoldersCreatesMissingLevels)
{
    TempDataFolder temp;
    const std::string deep = temp.Root() + "/a/b/c";
    EXPECT_TRUE(platform::EnsureFolder(deep));
    EXPECT_TRUE(platform::EnsureFolder(deep));
    std::ofstream(temp.Root() + "/file") << "x";
    EXPECT_FALSE(platform::EnsureFolder(temp.Root() + "/file/sub"));

    const std::string data = temp.Root() + "/fresh/";
    EXPECT_TRUE(platform::EnsureDataFolders(data));
    for (const char* sub : platform::kDataSubFolders) {
        struct stat st
        { };
        EXPECT_EQ(::stat((data + sub).c_str(), &st), 0) << sub;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << sub;
    }
    EXPECT_FALSE(platform::EnsureDataFolders(temp.Root() + "/file/"));
    EXPECT_FALSE(platform::EnsureDataFolders(""));
}

// Folder and file parts split at the last separator; the folder keeps its trailing '/'.
TEST(Paths, FolderAndFileParts)
{
    EXPECT_EQ(platform::FolderPart("/w/Project/take.wav"), "/w/Project/");
    EXPECT_EQ(platform::FileNamePart("/w/Project/take.wav"), "take.wav");
    EXPECT_EQ(platform::FolderPart("take.wav"), "");
    EXPECT_EQ(platform::FileNamePart("take.wav"), "take.wav");
    EXPECT_EQ(platform::FolderPart("/w/"), "/w/");
    EXPECT_EQ(platform::FileNamePart("/w/"), "");
}
