// Folder listing order and filters, and the file-status queries.
#include "platform/Directory.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using platform::PathKind;

// Entries come sorted ignoring case, without "." and "..", with folders marked and the pattern
// applied without regard to case.
TEST(Directory, ListsSortedFilteredEntries)
{
    TempDataFolder temp;
    const std::string dir = temp.Root() + "/list";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    for (const char* f : {"b.ord", "A.ORD", "c.txt", "a.ord"})
        std::ofstream(dir + "/" + f) << "x";
    ASSERT_EQ(::mkdir((dir + "/Sub.ord").c_str(), 0755), 0);
    // The link points at a folder and is listed as a folder ("link/"), so the folder mark follows
    // the link to its target.
    ASSERT_EQ(::symlink((dir + "/Sub.ord").c_str(), (dir + "/link").c_str()), 0);

    std::vector<platform::DirectoryEntry> all;
    ASSERT_TRUE(platform::ListFolder(dir, all));
    std::vector<std::string> names;
    for (const auto& e : all)
        names.push_back(e.name + (e.isFolder ? "/" : ""));
    // Ignoring case, "link" sorts before "Sub.ord"; "A.ORD" and "a.ord" differ only in case and
    // are both kept.
    EXPECT_EQ(names,
              (std::vector<std::string>{"A.ORD", "a.ord", "b.ord", "c.txt", "link/", "Sub.ord/"}));

    std::vector<platform::DirectoryEntry> ord;
    // A trailing slash on the folder is accepted. "*.ord" matches A.ORD, a.ord, b.ord and the
    // folder Sub.ord, which is last of the four; c.txt and link drop out.
    ASSERT_TRUE(platform::ListFolder(dir + "/", ord, "*.ord"));
    ASSERT_EQ(ord.size(), 4u);
    EXPECT_EQ(ord[3].name, "Sub.ord");
    EXPECT_TRUE(ord[3].isFolder);

    // The list starts with a stale entry to show that a failed listing empties it.
    std::vector<platform::DirectoryEntry> none{{"stale", false}};
    EXPECT_FALSE(platform::ListFolder(dir + "/missing", none));
    EXPECT_TRUE(none.empty());
    // A path that names a file, not a folder, also fails.
    EXPECT_FALSE(platform::ListFolder(dir + "/a.ord", none));
}

// Status tells missing paths, files and folders apart, and gives file sizes.
TEST(Directory, StatusOfPaths)
{
    TempDataFolder temp;
    const std::string file = temp.Root() + "/f.bin";
    std::ofstream(file, std::ios::binary) << "12345";
    // A path below a file, and the empty path, count as missing. /dev/null exists but is neither a
    // file nor a folder.
    const std::pair<std::string, PathKind> cases[] = {
        {file, PathKind::File},
        {temp.Root(), PathKind::Folder},
        {temp.Root() + "/", PathKind::Folder},
        {temp.Root() + "/nothing", PathKind::Missing},
        {file + "/below", PathKind::Missing},
        {"", PathKind::Missing},
        {"/dev/null", PathKind::Other},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(platform::StatPath(path), kind) << path;
    EXPECT_TRUE(platform::IsFolder(temp.Root()));
    EXPECT_FALSE(platform::IsFolder(file));
    EXPECT_TRUE(platform::IsRegularFile(file));
    EXPECT_EQ(platform::FileSize(file), 5);
    // FileSize answers -1 for a folder as well as for a missing path.
    EXPECT_EQ(platform::FileSize(temp.Root()), -1);
    EXPECT_EQ(platform::FileSize(temp.Root() + "/nothing"), -1);
}
