// The one way files are written over older ones: beside the target, then renamed over it. A
// replacement that completes gives the new bytes with the permissions fopen would have given; one
// that fails in any way leaves the target's bytes and its folder as they were and says why.
#include "platform/ReplacingFile.h"

#include "platform/Directory.h"
#include "platform/Paths.h"

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using platform::CReplacingFile;

namespace {

std::vector<uint8_t> ReplacingBytes(size_t n, uint8_t value)
{
    return std::vector<uint8_t>(n, value);
}

// The file's bytes; none for anything that is not a regular file.
std::vector<uint8_t> ReplacedBytes(const std::string& path)
{
    return platform::IsRegularFile(path) ? ReadFileBytes(path) : std::vector<uint8_t>();
}

mode_t ReplacingMode(const std::string& path)
{
    struct stat st
    { };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process's umask for a scope (it is process-wide; these tests create no threads).
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : mOld(::umask(mask)) { }
    ~ScopedUmask() { ::umask(mOld); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t mOld;
};

} // namespace

TEST(ReplacingFile, ReplacesOnlyAtCommitAndKeepsWhatFopenWouldKeep)
{
    // Until Commit the target holds its old bytes and the new ones sit in a hidden file beside
    // it; after it the target holds the new bytes, nothing else is left, and the permissions are
    // the old file's (0640), or for a new file 0666 less the umask. Through a symbolic link the
    // file it points to is replaced and the link stays.
    TempDataFolder temp;
    const ScopedUmask mask(022);
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/Pad.fxp";
    ASSERT_TRUE(WriteFileBytes(target, ReplacingBytes(10, 'o')));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    CReplacingFile file;
    ASSERT_TRUE(file.Open(target)) << file.Failure();
    EXPECT_EQ(platform::FolderPart(file.TemporaryPath()), folder + "/");
    EXPECT_EQ(platform::FileNamePart(file.TemporaryPath()).rfind(".Pad.fxp.", 0), 0u)
        << file.TemporaryPath();
    ASSERT_TRUE(file.Write(ReplacingBytes(70000, 'n')));
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(10, 'o'));
    ASSERT_TRUE(file.Commit()) << file.Failure();
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(70000, 'n'));
    EXPECT_EQ(ReplacingMode(target), 0640u);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"Pad.fxp"});
    EXPECT_TRUE(file.Failure().empty());

    const std::string fresh = folder + "/New.fxp";
    EXPECT_TRUE(platform::ReplaceFile(fresh, ReplacingBytes(5, 'f')));
    EXPECT_EQ(ReadFileBytes(fresh), ReplacingBytes(5, 'f'));
    EXPECT_EQ(ReplacingMode(fresh), 0644u);

    const std::string link = temp.Root() + "/link.fxp";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(platform::ReplaceFile(link, ReplacingBytes(3, 'l')));
    struct stat st
    { };
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(3, 'l'));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"New.fxp", "Pad.fxp"}));
}

TEST(ReplacingFile, AFailedReplacementLeavesTheTargetAndItsFolderAsTheyWere)
{
    // Each way a replacement fails answers false, keeps the target's bytes and the folder's
    // names, and says which file and what the system said.
    struct Case
    {
        const char* name;
        const char* says;      // the system's words
        bool needsPermissions; // meaningless where permissions do not bind (root)
        std::function<void(const std::string& target)> before; // before the replacement opens
        std::function<bool(CReplacingFile& file)> write;       // false: the failure is expected
    };
    const auto writeMuch = [](CReplacingFile& file) {
        return file.Write(ReplacingBytes(64 << 10, 'n')) && file.Commit();
    };
    const Case cases[] = {
        {"a file-size limit", "File too large", false, nullptr,
         [](CReplacingFile& file) {
             // SIGXFSZ is ignored in the scope: the write, or the flush at Commit, fails.
             const ScopedFileSizeLimit limit(4096);
             return file.Write(ReplacingBytes(64 << 10, 'n')) && file.Commit();
         }},
        {"a read-only folder", "Permission denied", true,
         [](const std::string& target) { ::chmod(platform::FolderPart(target).c_str(), 0555); },
         writeMuch},
        {"a read-only file", "Permission denied", true,
         [](const std::string& target) { ::chmod(target.c_str(), 0444); }, writeMuch},
        {"a folder in its place", "Is a directory", false,
         [](const std::string& target) {
             ::unlink(target.c_str());
             ::mkdir(target.c_str(), 0755);
         },
         writeMuch},
        {"a folder that is not there", "No such file or directory", false,
         [](const std::string& target) {
             ::unlink(target.c_str());
             ::rmdir(platform::FolderPart(target).c_str());
         },
         writeMuch},
        {"abandoned before Commit", "", false, nullptr,
         [](CReplacingFile& file) {
             EXPECT_TRUE(file.Write(ReplacingBytes(100, 'n')));
             return false; // destroyed without a Commit
         }},
    };
    const bool permissionsBind = ReadOnlyFoldersRefuseWrites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && !permissionsBind)
            continue; // running as root: the size limit covers a failed write
        TempDataFolder temp;
        const std::string folder = temp.Root() + "/files";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string target = folder + "/Bank.fxb";
        ASSERT_TRUE(WriteFileBytes(target, ReplacingBytes(100, 'o')));
        if (c.before)
            c.before(target);
        const std::vector<uint8_t> old = ReplacedBytes(target);
        const std::vector<std::string> names = FolderNames(folder);
        std::string failure;
        {
            CReplacingFile file;
            if (file.Open(target)) {
                EXPECT_FALSE(c.write(file));
            }
            failure = file.Failure();
        }
        ::chmod(folder.c_str(), 0755);
        ::chmod(target.c_str(), 0644);
        EXPECT_EQ(ReplacedBytes(target), old);
        EXPECT_EQ(platform::StatPath(target) == platform::PathKind::Folder,
                  std::string(c.says) == "Is a directory");
        EXPECT_EQ(FolderNames(folder), names);
        if (*c.says != '\0') {
            EXPECT_NE(failure.find(target), std::string::npos) << failure;
            EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
        }
    }
}

TEST(ReplacingFile, WritersOfOneFileNeverShareATemporaryFile)
{
    // Two replacements of one file open at once (two instances saving the same preset) write
    // separate files; each commit puts a whole file in place, and the last one stays.
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/OBMIDI.obm";
    CReplacingFile first, second;
    ASSERT_TRUE(first.Open(target));
    ASSERT_TRUE(second.Open(target));
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    ASSERT_TRUE(first.Write(ReplacingBytes(512, 1)));
    ASSERT_TRUE(second.Write(ReplacingBytes(512, 2)));
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(512, 1));
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(512, 2));
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"OBMIDI.obm"});
}
