// Tests of scripts/check-includes, run on a temporary copy of the source folders: it passes on the
// tree as it stands and fails, naming the file and line, on each planted forbidden include, on a
// circle in its table and on a folder it has no row for.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/TempDataFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

int LineCount(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// One copy of the source folders (not the tests, benchmarks, tools or build folders) for all
// tests of the suite; each test leaves it as it found it.
class IncludeCheck : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_root = new std::string(MakeCopy()); }
    static void TearDownTestSuite()
    {
        RemoveTree(*s_root);
        delete s_root;
        s_root = nullptr;
    }

    static std::string MakeCopy()
    {
        char pattern[] = "/tmp/tessaran-includes-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            return {};
        const fs::path source(TESSARAN_SOURCE_DIR);
        for (const auto& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build") ||
                name == "tests" || name == "bench" || name == "tools")
                continue;
            fs::copy(entry.path(), fs::path(made) / name, fs::copy_options::recursive);
        }
        return made;
    }

    // Runs the script of the copy on the copy; answers its exit status and keeps its output.
    int Run()
    {
        const fs::path out = fs::path(Root()) / "check.out";
        const std::string command = "bash '" + Root() + "/scripts/check-includes' '" + Root() +
                                    "' > '" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        mOutput = ReadFile(out);
        fs::remove(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static const std::string& Root() { return *s_root; }
    const std::string& Output() const { return mOutput; }

private:
    static std::string* s_root;
    std::string mOutput;
};

std::string* IncludeCheck::s_root = nullptr;

TEST_F(IncludeCheck, PassesOnTheTree)
{
    ASSERT_FALSE(Root().empty());
    EXPECT_EQ(Run(), 0) << Output();
    EXPECT_EQ(Output(), "");
}

TEST_F(IncludeCheck, FailsOnEachPlantedForbiddenInclude)
{
    struct Case
    {
        const char* file;    // planted at its end
        const char* include; // the planted line
        const char* message; // what the script says after "file:line: "
    };
    const Case cases[] = {
        {"engine/BiQuad.cpp", "#include \"plugin/VSTSynth.h\"",
         "engine may not include plugin/VSTSynth.h"},
        {"engine/MIDI.cpp", "#include \"platform/vst/AudioEffectX.h\"",
         "engine may not include platform/vst/AudioEffectX.h"},
        {"engine/PIBase.cpp", "#include \"gui/GUIHead.h\"", "engine may not include gui/GUIHead.h"},
        {"engine/Engine.h", "#  include \"editor/UIResynth.h\"",
         "engine may not include editor/UIResynth.h"},
        {"odsp/Audio.cpp", "#include <analysis/FFT_rfftw.h>",
         "odsp may not include analysis/FFT_rfftw.h"},
        {"common/sys/GlobalData.cpp", "#include \"engine/Engine.h\"",
         "common may not include engine/Engine.h"},
        {"tables/IParameter.cpp", "#include \"plugin/VSTSynth.h\"",
         "tables may not include plugin/VSTSynth.h"},
        {"gui/GUIHead.cpp", "#include \"plugin/VSTSynth.h\"",
         "gui may not include plugin/VSTSynth.h"},
        {"gui/GUIHead.h", "#include \"editor/UIResynth.h\"",
         "gui may not include editor/UIResynth.h"},
        {"platform/Clock.cpp", "#include \"platform/vst/VstInterface.h\"",
         "platform may not include platform/vst/VstInterface.h"},
    };
    for (const Case& c : cases) {
        const fs::path file = fs::path(Root()) / c.file;
        const std::string original = ReadFile(file);
        ASSERT_FALSE(original.empty()) << c.file;
        const std::string planted =
            original + (original.back() == '\n' ? "" : "\n") + c.include + "\n";
        WriteFile(file, planted);
        EXPECT_EQ(Run(), 1) << c.file;
        const std::string expected =
            std::string(c.file) + ":" + std::to_string(LineCount(planted)) + ": " + c.message;
        EXPECT_NE(Output().find(expected), std::string::npos)
            << "expected: " << expected << "\ngot: " << Output();
        WriteFile(file, original);
    }
    EXPECT_EQ(Run(), 0) << Output();
}

TEST_F(IncludeCheck, FailsOnACircleInItsTable)
{
    // Letting the engine see the editor's view manager would close a circle through the tables
    // and the plug-in layer above the engine.
    const fs::path script = fs::path(Root()) / "scripts/check-includes";
    const std::string original = ReadFile(script);
    const std::string row = "engine        | common odsp platform\n";
    const size_t at = original.find(row);
    ASSERT_NE(at, std::string::npos);
    std::string circled = original;
    circled.replace(at, row.size(), "engine        | common odsp platform gui\n");
    WriteFile(script, circled);
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(Output().find("the table has a circle"), std::string::npos) << Output();
    WriteFile(script, original);
    EXPECT_EQ(Run(), 0) << Output();
}

TEST_F(IncludeCheck, FailsOnAFolderWithoutARow)
{
    const fs::path folder = fs::path(Root()) / "newlayer";
    fs::create_directory(folder);
    WriteFile(folder / "Thing.cpp", "#include \"plugin/VSTSynth.h\"\n");
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(Output().find("folder newlayer has sources but no row in the table"),
              std::string::npos)
        << Output();
    fs::remove_all(folder);
    EXPECT_EQ(Run(), 0) << Output();
}

} // namespace
