// The file-backed settings store: round trips, refusal of damaged files, atomic writes.
#include "platform/Registry.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using platform::RegistryKey;
using platform::RegistryType;

namespace {

constexpr const char* kKey = "SOFTWARE\\Maker\\Product\\Settings";

std::string ReadRegistryFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

int CountEntries(const std::string& folder)
{
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            n += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
        ::closedir(d);
    }
    return n;
}

} // namespace

// Every type survives a write and a read, byte for byte, in its file under the config folder.
TEST(Registry, ValuesRoundTrip)
{
    TempDataFolder temp;
    RegistryKey key = RegistryKey::Open(kKey);
    EXPECT_EQ(key.FilePath(), temp.ConfigHome() + "/Maker/Product/Settings.reg");
    EXPECT_TRUE(key.Values().empty());

    char path[512] = "/some/folder";
    path[300] = 'z'; // bytes after the terminator are kept as well
    const std::array<uint8_t, 5> blob{0, 255, 10, 13, 32};
    ASSERT_TRUE(key.SetStringBytes("ProjectPath", path, sizeof path));
    ASSERT_TRUE(key.SetNumber("KnobAnimation", 0xfffffffeu));
    ASSERT_TRUE(key.SetValue("Blob with space %", RegistryType::Binary, blob));
    ASSERT_TRUE(key.SetStringBytes("Empty", "", 0));
    ASSERT_TRUE(key.Flush());

    const RegistryKey again = RegistryKey::Open(kKey);
    ASSERT_EQ(again.Values().size(), 4u);
    const platform::RegistryValue* p = again.Find("ProjectPath");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, RegistryType::String);
    ASSERT_EQ(p->data.size(), 512u);
    EXPECT_EQ(std::memcmp(p->data.data(), path, 512), 0);
    uint32_t n = 0;
    EXPECT_TRUE(again.QueryNumber("KnobAnimation", n));
    EXPECT_EQ(n, 0xfffffffeu);
    const platform::RegistryValue* b = again.Find("Blob with space %");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, std::vector<uint8_t>(blob.begin(), blob.end()));
    ASSERT_NE(again.Find("Empty"), nullptr);
    EXPECT_TRUE(again.Find("Empty")->data.empty());
}

// Typed queries read only their own type; strings are cut to the buffer with a terminator.
TEST(Registry, TypedQueriesCheckTypeAndBounds)
{
    TempDataFolder temp;
    RegistryKey key = RegistryKey::Open(kKey);
    const std::string longText(100, 'a');
    key.SetStringBytes("Long", longText.c_str(), longText.size()); // no terminator stored
    key.SetNumber("Number", 7);
    const uint8_t four[4] = {1, 0, 0, 0};
    key.SetValue("BinaryFour", RegistryType::Binary, four);
    key.SetStringBytes("Short", "abc\0def", 8);

    char buf[64];
    std::memset(buf, '#', sizeof buf);
    EXPECT_TRUE(key.QueryString("Long", buf, sizeof buf));
    EXPECT_EQ(std::strlen(buf), 63u);
    EXPECT_TRUE(key.QueryString("Short", buf, sizeof buf));
    EXPECT_STREQ(buf, "abc");

    std::strcpy(buf, "default");
    EXPECT_FALSE(key.QueryString("Number", buf, sizeof buf));
    EXPECT_FALSE(key.QueryString("Missing", buf, sizeof buf));
    EXPECT_STREQ(buf, "default");

    uint32_t n = 99;
    EXPECT_FALSE(key.QueryNumber("BinaryFour", n));
    EXPECT_FALSE(key.QueryNumber("Short", n));
    EXPECT_EQ(n, 99u);
    EXPECT_FALSE(
        key.SetValue("BadNumber", RegistryType::Number, std::span<const uint8_t>(four, 3)));
    EXPECT_FALSE(key.SetNumber("", 1));
    EXPECT_FALSE(key.SetNumber("line\nbreak", 1));
    EXPECT_TRUE(key.Remove("Number"));
    EXPECT_FALSE(key.Has("Number"));
}

// A damaged or foreign file reads as a key with no values, whatever the damage.
TEST(Registry, DamagedFileReadsAsNoValues)
{
    TempDataFolder temp;
    RegistryKey key = RegistryKey::Open(kKey);
    key.SetNumber("A", 1);
    key.SetStringBytes("B", "xyz", 4);
    ASSERT_TRUE(key.Flush());
    const std::string good = ReadRegistryFile(key.FilePath());
    ASSERT_EQ(RegistryKey::Open(kKey).Values().size(), 2u);

    // The good file with the first `text` in it replaced by `with`.
    const auto edited = [&good](const std::string& text, const std::string& with) {
        std::string copy = good;
        return copy.replace(copy.find(text), text.size(), with);
    };
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"last line cut", good.substr(0, good.size() - 1)},
        {"no end line", good.substr(0, good.find("end "))},
        {"bad hex digit", edited("78797a00", "g8797a00")},
        {"odd hex length", edited("78797a00", "78797a0")},
        {"count does not match", edited("end 2", "end 3")},
        {"another key's file", edited("Settings", "Other123")},
        {"unknown type", edited("4 A ", "9 A ")},
        {"number of three bytes", edited("01000000", "010000")},
        {"same name twice", edited("end 2", "4 A 02000000\nend 3")},
        {"foreign text", "[Settings]\nKnobAnimation=1\n"},
        {"binary garbage", std::string("\0\xff\x01\n", 4)},
    };
    for (const auto& [what, text] : damaged) {
        WriteFile(key.FilePath(), text);
        EXPECT_TRUE(RegistryKey::Open(kKey).Values().empty()) << what;
    }

    // Oversized: refused without being read.
    WriteFile(key.FilePath(), good + std::string(RegistryKey::kMaxFileSize, '\n'));
    EXPECT_TRUE(RegistryKey::Open(kKey).Values().empty());
    // A folder where the file should be.
    ::unlink(key.FilePath().c_str());
    ASSERT_EQ(::mkdir(key.FilePath().c_str(), 0700), 0);
    EXPECT_TRUE(RegistryKey::Open(kKey).Values().empty());
}

// Flushing replaces the file whole and leaves no temporary files; a failed flush changes nothing.
TEST(Registry, FlushIsAtomicAndFailsCleanly)
{
    TempDataFolder temp;
    RegistryKey key = RegistryKey::Open(kKey);
    key.SetNumber("A", 1);
    ASSERT_TRUE(key.Flush());
    key.SetNumber("A", 2);
    ASSERT_TRUE(key.Flush());
    const std::string folder = temp.ConfigHome() + "/Maker/Product";
    EXPECT_EQ(CountEntries(folder), 1);
    uint32_t n = 0;
    EXPECT_TRUE(RegistryKey::Open(kKey).QueryNumber("A", n));
    EXPECT_EQ(n, 2u);

    // The config folder is a file: nothing can be created below it.
    const std::string blocked = temp.Root() + "/blocked";
    WriteFile(blocked, "not a folder");
    ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    RegistryKey k2 = RegistryKey::Open(kKey);
    k2.SetNumber("A", 3);
    EXPECT_FALSE(k2.Flush());
    EXPECT_EQ(ReadRegistryFile(blocked), "not a folder");

    // A read-only folder (only meaningful when not running as root).
    if (::geteuid() != 0) {
        ::setenv("XDG_CONFIG_HOME", temp.ConfigHome().c_str(), 1);
        const std::string before = ReadRegistryFile(key.FilePath());
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        RegistryKey k3 = RegistryKey::Open(kKey);
        k3.SetNumber("A", 4);
        EXPECT_FALSE(k3.Flush());
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(ReadRegistryFile(key.FilePath()), before);
        EXPECT_EQ(CountEntries(folder), 1);
    }
    ::setenv("XDG_CONFIG_HOME", temp.ConfigHome().c_str(), 1);
}

// Key paths that would leave the config folder never read or write anything.
TEST(Registry, RefusedKeyPathNeverStores)
{
    TempDataFolder temp;
    const char* keys[] = {"SOFTWARE\\..\\..\\evil", "/etc/evil", "C:\\evil", ""};
    for (const char* k : keys) {
        RegistryKey key = RegistryKey::Open(k);
        EXPECT_EQ(key.FilePath(), "") << k;
        key.SetNumber("A", 1);
        EXPECT_FALSE(key.Flush()) << k;
    }
    EXPECT_EQ(CountEntries(temp.ConfigHome()), 0);
}
