// Data-folder file names, opening documents, and files of 16-bit little-endian words.
#include "common/sys/OSFile.h"
#include "common/sys/OSystem.h"

#include "common/sys/GlobalData.h"
#include "platform/Paths.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path)
{
    struct stat st
    { };
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// Names are joined to the data folder directly; stored '\' separators become '/'.
TEST(OSystem, MakePathJoinsDataFolderAndName)
{
    TempDataFolder temp;
    COSystem sys;
    EXPECT_EQ(std::string(sys.MakePath("FactoryBank.fxb")), temp.DataFolder() + "FactoryBank.fxb");
    EXPECT_EQ(std::string(sys.MakePath("Tuning\\Just.scl")), temp.DataFolder() + "Tuning/Just.scl");
    EXPECT_STREQ(sys.MakePath(nullptr), "");
    // A name that does not fit the 512-byte buffer gives "" instead of a cut path.
    EXPECT_STREQ(sys.MakePath(std::string(600, 'n').c_str()), "");
}

// A stored "User\Pad.ord" below the analysed-spectrum folder opens Data/User/Pad.ord; names that
// would leave the folder read nothing and write nothing.
TEST(OSystem, StoredNamesStayInsideTheDataFolder)
{
    TempDataFolder temp;
    std::ofstream(temp.DataFolder() + "Data/User/Pad.ord", std::ios::binary) << "ORD!";
    OSFile f;
    ASSERT_TRUE(f.Open(
        platform::PathInFolder(GlobalData().GetDataPath(), "User\\Pad.ord").value_or(""), "rb"));
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 4, 1), 4u);
    EXPECT_EQ(std::string(buf, 4), "ORD!");
    f.Close();
    ASSERT_TRUE(f.OpenInDataFolder("Data\\User\\Pad.ord", "rb"));
    EXPECT_EQ(f.GetPath(), temp.DataFolder() + "Data/User/Pad.ord");
    f.Close();

    // Targets that a refused name would reach if it were not refused.
    std::ofstream(temp.DataHome() + "/x", std::ios::binary) << "outside";
    const char* refused[] = {"..\\x",       "..\\..\\x", "Data\\..\\..\\x",
                             "/etc/passwd", "C:\\x",     "C:x"};
    for (const char* name : refused) {
        COSystem sys;
        EXPECT_STREQ(sys.MakePath(name), "") << name;
        EXPECT_FALSE(platform::PathInFolder(GlobalData().GetDataPath(), name).has_value()) << name;
        EXPECT_FALSE(f.OpenInDataFolder(name, "rb")) << name;
        EXPECT_FALSE(f.OpenInDataFolder(name, "wb")) << name;
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(ReadFile(temp.DataHome() + "/x"), "outside");
    EXPECT_FALSE(Exists(temp.DataFolder() + "x"));
}

// An existing document is handed to the shell as it is; a missing one, or a failed start, shows
// the message with the path and returns the message's answer.
TEST(OSystem, OpenDocumentAndWebPage)
{
    TempDataFolder temp;
    RecordingShell shell;
    RecordingMessageSink sink;
    sink.answer = 1;
    COSystem sys;
    const std::string manual = sys.MakePath(COSystem::kManualName);
    std::ofstream(manual) << "%PDF";

    EXPECT_EQ(sys.OpenDocument(manual.c_str()), COSystem::kOpenSucceeded);
    EXPECT_GT(COSystem::kOpenSucceeded, 32);
    ASSERT_EQ(shell.targets.size(), 1u);
    EXPECT_EQ(shell.targets[0], manual);
    EXPECT_TRUE(sink.messages.empty());

    const std::string missing = temp.DataFolder() + "Missing.pdf";
    EXPECT_EQ(sys.OpenDocument(missing.c_str()), 1);
    EXPECT_EQ(shell.targets.size(), 1u); // never started
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Document >" + missing + "< not found");
    EXPECT_EQ(sink.messages[0].caption, "Error");
    EXPECT_EQ(sink.messages[0].icon, platform::MessageIcon::Error);

    EXPECT_EQ(sys.OpenWebPage(COSystem::kHomePageAddress), COSystem::kOpenSucceeded);
    EXPECT_EQ(shell.targets.back(), COSystem::kHomePageAddress);
    shell.succeeds = false;
    sink.answer = 2;
    EXPECT_EQ(sys.OpenWebPage("https://x.example/"), 2);
    // Without a program to open them, the message names the one that is missing.
    EXPECT_EQ(sink.messages.back().text, "xdg-open is missing: cannot open >https://x.example/<");
    EXPECT_EQ(sys.OpenDocument(manual.c_str()), 2);
    EXPECT_EQ(sink.messages.back().text, "xdg-open is missing: cannot open >" + manual + "<");
}

// A path too long for the 128-character message is cut inside the message, never overrun.
TEST(OSystem, LongPathMessageIsBounded)
{
    TempDataFolder temp;
    RecordingShell shell;
    shell.succeeds = false;
    RecordingMessageSink sink;
    COSystem sys;
    const std::string longPath = "/" + std::string(400, 'p');
    sys.OpenDocument(longPath.c_str());
    sys.OpenWebPage(longPath.c_str());
    sys.OpenDocument(nullptr);
    ASSERT_EQ(sink.messages.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sink.messages[i].text.size(), 127u);
        EXPECT_EQ(sink.messages[i].text.rfind(
                      i == 0 ? "Document >/ppp" : "xdg-open is missing: cannot open >/ppp", 0),
                  0u);
    }
    EXPECT_EQ(sink.messages[2].text, "Document >< not found");
}

// Folders answer true, everything else false.
TEST(OSystem, IsDirectory)
{
    TempDataFolder temp;
    std::ofstream(temp.Root() + "/file") << "x";
    EXPECT_TRUE(IsDirectory(GlobalData().GetDataPath()));
    EXPECT_TRUE(IsDirectory(temp.Root().c_str()));
    EXPECT_FALSE(IsDirectory((temp.Root() + "/file").c_str()));
    EXPECT_FALSE(IsDirectory((temp.Root() + "/none").c_str()));
    EXPECT_FALSE(IsDirectory(""));
    EXPECT_FALSE(IsDirectory(nullptr));
}

// Words are read and written first byte low; a short read gives 0.
TEST(OSFile, WordsAreLittleEndian)
{
    TempDataFolder temp;
    const std::string path = temp.Root() + "/words.bin";
    std::ofstream(path, std::ios::binary) << std::string("\x34\x12\xff\x80\x07", 5);
    OSFile f;
    ASSERT_TRUE(f.Open(path, "rb"));
    EXPECT_EQ(f.ReadWord(), 0x1234);
    EXPECT_EQ(f.ReadWord(), 0x80ff);
    EXPECT_EQ(f.ReadWord(), 0); // one byte left
    EXPECT_EQ(f.ReadWord(), 0); // end of file
    f.Close();

    ASSERT_TRUE(f.Open(path, "wb"));
    f.WriteWord(0xbeef);
    f.WriteWord(0x0001);
    const uint16_t block[2] = {0x0102, 0x0304};
    EXPECT_EQ(f.Write(block, 2, sizeof block[0]), 2u);
    f.Close();
    const std::string bytes = ReadFile(path);
    EXPECT_EQ(bytes, std::string("\xef\xbe\x01\x00", 4) +
                         std::string(reinterpret_cast<const char*>(block), 4));
}

// Reads count whole elements; a closed file reads and writes nothing; the path of the last
// open is remembered even when it failed; a second open closes the first file.
TEST(OSFile, OpenReadWriteClose)
{
    TempDataFolder temp;
    const std::string path = temp.Root() + "/data.bin";
    std::ofstream(path, std::ios::binary) << "abcdefg";
    OSFile f;
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 1, 1), 0u);
    EXPECT_EQ(f.Write("x", 1, 1), 0u);
    f.WriteWord(1);
    EXPECT_EQ(f.ReadWord(), 0);

    ASSERT_TRUE(f.Open(path, "rb"));
    EXPECT_EQ(f.Read(buf, 3, 2), 3u); // six bytes as three elements of two
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(f.Read(buf, 3, 2), 0u); // one byte left: no whole element

    const std::string missing = temp.Root() + "/missing/file.bin";
    EXPECT_FALSE(f.Open(missing, "rb"));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetPath(), missing);
    EXPECT_FALSE(f.Open(path, nullptr));
    EXPECT_FALSE(f.Open(path, ""));
    EXPECT_FALSE(f.Open("", "rb"));

    {
        OSFile w;
        ASSERT_TRUE(w.Open(path, "wb"));
        EXPECT_EQ(w.Write("xyz", 3, 1), 3u);
        // Destruction closes the file still open, which flushes it.
    }
    EXPECT_EQ(ReadFile(path), "xyz");
    f.Close();
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}
