// The one way files are written over older ones: beside the target, then renamed over it. A
// replacement that completes gives the new bytes with the permissions fopen would have given; one
// that fails in any way leaves the target's bytes and its folder as they were and says why.
#include "platform/ReplacingFile.h"

#include "platform/Directory.h"
#include "platform/Paths.h"

#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/SpecialFiles.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

using platform::CReplacingFile;

namespace {

std::vector<uint8_t> ReplacingBytes(size_t n, uint8_t value)
{
    return std::vector<uint8_t>(n, value);
}

// Bytes that tell a lost or repeated stretch from the right one: 0, 1, ... 255, 0, 1, ...
std::vector<uint8_t> CountingBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// The file's bytes; none for anything that is not a regular file.
std::vector<uint8_t> ReplacedBytes(const std::string& path)
{
    return platform::IsRegularFile(path) ? ReadFileBytes(path) : std::vector<uint8_t>();
}

// Every name below the folder, of whatever kind, relative to it; symbolic links are not followed.
std::set<std::string> ReplacingTreeNames(const std::string& root)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.insert(entry.path().lexically_relative(root).string());
    return names;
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
    EXPECT_EQ(platform::FileNamePart(file.TemporaryPath()).rfind(".Pad.fxp.tessaran-tmp.", 0), 0u)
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

TEST(ReplacingFile, WritesIntoAFifoWhoseReaderGetsEveryByte)
{
    // A FIFO is written into, not replaced: its reader gets every byte, more than the pipe holds
    // at once, and the FIFO and its folder stay as they were.
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string fifo = folder + "/render.wav";
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.Ready()) << reader.Failure();
    const std::vector<uint8_t> bytes = CountingBytes(300000);
    CReplacingFile file;
    ASSERT_TRUE(file.Open(fifo)) << file.Failure();
    EXPECT_TRUE(file.TemporaryPath().empty());
    EXPECT_TRUE(file.Write(bytes));
    EXPECT_TRUE(file.Commit()) << file.Failure();
    EXPECT_EQ(reader.Finish(), bytes);
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"render.wav"});
}

TEST(ReplacingFile, WritesIntoACharacterDeviceWhichStaysOne)
{
    // A character device is written into, also through a symbolic link, and stays the device
    // it was; one that refuses the bytes (the full device) fails the write with the system's
    // reason. Nothing is made or removed beside them.
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string null = folder + "/null";
    const std::string full = folder + "/full";
    std::string whyNot;
    if (!MakeCharacterDevice(null, 1, 3, &whyNot) || !MakeCharacterDevice(full, 1, 7, &whyNot))
        GTEST_SKIP() << whyNot;
    const std::string link = folder + "/out.wav";
    ASSERT_EQ(::symlink(null.c_str(), link.c_str()), 0);
    const std::vector<std::string> names = FolderNames(folder);

    for (const std::string& target : {null, link}) {
        SCOPED_TRACE(target);
        std::string failure;
        EXPECT_TRUE(platform::ReplaceFile(target, CountingBytes(70000), &failure)) << failure;
        EXPECT_TRUE(IsCharacterDevice(target, 1, 3));
    }
    EXPECT_TRUE(IsSymbolicLink(link));

    CReplacingFile file;
    ASSERT_TRUE(file.Open(full)) << file.Failure();
    file.Write(CountingBytes(70000));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.Failure().find(full), std::string::npos) << file.Failure();
    EXPECT_EQ(file.Reason(), "No space left on device");
    EXPECT_TRUE(IsCharacterDevice(full, 1, 7));
    EXPECT_EQ(FolderNames(folder), names);
}

TEST(ReplacingFile, ACommitRemovesTheTemporaryFilesWritersLeftBesideItsTarget)
{
    // Temporary files of the target that their writers left (killed before they could finish,
    // one of them by a writer really killed in a child process) go when the target is written
    // next; a live writer's temporary file stays and its commit still succeeds; names that only
    // look alike, and anything that is not a regular file, stay. A failed replacement removes
    // nothing.
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/Finger Bass.fxp";
    ASSERT_TRUE(WriteFileBytes(target, ReplacingBytes(600, 'o')));
    const char* const left[] = {".Finger Bass.fxp.tessaran-tmp.Zz9Yy8",
                                ".Finger Bass.fxp.tessaran-tmp.000000"};
    const char* const alike[] = {
        ".Finger Bass.fxp.tessaran-tmp.Zz9Yy",   ".Finger Bass.fxp.tessaran-tmp.Zz9Yy8x",
        ".Finger Bass.fxp.tessaran-tmp.Zz9-y8",  "Finger Bass.fxp.tessaran-tmp.Zz9Yy8",
        ".Finger Bass.fxpXtessaran-tmp.Zz9Yy8",  ".Finger Bass.fxp.tessaran-tmpXZz9Yy8",
        ".Finger Bass.fxp.tessaran-tmp.",        ".Finger Bas.fxp.tessaran-tmp.Zz9Yy8",
        ".Other.fxp.tessaran-tmp.Zz9Yy8",        ".Finger Bass.fxp",
        ".Finger Bass.fxp.tessaran-tmp.Zz9Yy8.", ".Finger Bass.fxp.TESSARAN-TMP.Zz9Yy8",
    };
    for (const char* name : left)
        ASSERT_TRUE(WriteFileBytes(folder + "/" + name, ReplacingBytes(600, 't')));
    for (const char* name : alike)
        ASSERT_TRUE(WriteFileBytes(folder + "/" + name, ReplacingBytes(600, 'a')));
    ASSERT_EQ(::mkdir((folder + "/.Finger Bass.fxp.tessaran-tmp.Folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/.Finger Bass.fxp.tessaran-tmp.Link01").c_str()),
              0);

    // A writer killed part-way: the child opens a replacement, writes into it and ends without
    // a word, so its temporary file stays, unlocked, under the name the writer gave it.
    const std::vector<std::string> beforeKilled = FolderNames(folder);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CReplacingFile killed;
        // _exit: no destructor runs, and nothing the parent buffered is written twice.
        ::_exit(killed.Open(target) && killed.Write(ReplacingBytes(600, 'k')) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FolderNames(folder).size(), beforeKilled.size() + 1);

    {
        // Abandoned: nothing was written, nothing is swept.
        CReplacingFile abandoned;
        ASSERT_TRUE(abandoned.Open(target));
        abandoned.Abandon();
        EXPECT_TRUE(platform::IsRegularFile(folder + "/" + left[0]));
        EXPECT_EQ(FolderNames(folder).size(), beforeKilled.size() + 1);
    }

    CReplacingFile live;
    ASSERT_TRUE(live.Open(target)) << live.Failure();
    ASSERT_TRUE(live.Write(ReplacingBytes(600, 'l')));
    const std::string liveName = platform::FileNamePart(live.TemporaryPath());

    ASSERT_TRUE(platform::ReplaceFile(target, ReplacingBytes(600, 'n')));
    std::vector<std::string> want(std::begin(alike), std::end(alike));
    want.insert(want.end(), {".Finger Bass.fxp.tessaran-tmp.Folder",
                             ".Finger Bass.fxp.tessaran-tmp.Link01", "Finger Bass.fxp", liveName});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FolderNames(folder), want);
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(600, 'n'));

    ASSERT_TRUE(live.Commit()) << live.Failure();
    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(600, 'l'));
    want.erase(std::find(want.begin(), want.end(), liveName));
    EXPECT_EQ(FolderNames(folder), want);
}

TEST(ReplacingFile, ACommitLeavesOtherHiddenFilesBesideItsTargetAsTheyWere)
{
    // Hidden files beside the target that this class did not make keep their names and bytes
    // when the target is written: a user's backups, and another program's temporary file (named
    // as mkstemp names them, unlocked) that it still holds open and goes on writing after the
    // commit, and whose bytes, all of them, are still found under its name afterwards.
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/renders";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/mix.wav";
    ASSERT_TRUE(WriteFileBytes(target, ReplacingBytes(100, 'o')));
    const char* const others[] = {".mix.wav.backup", ".mix.wav.before", ".mix.wav.123456",
                                  ".mix.wav.Zz9Yy8"};
    for (const char* name : others)
        ASSERT_TRUE(WriteFileBytes(folder + "/" + name, ReplacingBytes(100, 'u')));

    const std::string writing = folder + "/.mix.wav.a1B2c3";
    const int fd = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<uint8_t> bytes = CountingBytes(2000);
    const bool firstHalf = ::write(fd, bytes.data(), 1000) == 1000;
    std::string failure;
    const bool replaced = platform::ReplaceFile(target, ReplacingBytes(300, 'n'), &failure);
    const bool secondHalf = ::write(fd, bytes.data() + 1000, 1000) == 1000;
    ::close(fd);
    ASSERT_TRUE(firstHalf && secondHalf);
    ASSERT_TRUE(replaced) << failure;

    EXPECT_EQ(ReadFileBytes(target), ReplacingBytes(300, 'n'));
    for (const char* name : others) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFileBytes(folder + "/" + name), ReplacingBytes(100, 'u'));
    }
    EXPECT_EQ(ReadFileBytes(writing), bytes);
    std::vector<std::string> want(std::begin(others), std::end(others));
    want.insert(want.end(), {".mix.wav.a1B2c3", "mix.wav"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FolderNames(folder), want);
}

TEST(ReplacingFile, ADanglingLinkStaysALinkAndTheFileItNamesIsWritten)
{
    // A symbolic link to a name not yet taken is written through, as a shell's ">" writes
    // through it: the file it names is made with the bytes (through a chain of links too) and
    // the link stays the link it was. Where that file cannot be made (its folder is missing,
    // the links go round in a loop) the write fails, says why, and nothing changes.
    struct Case
    {
        const char* name;
        const char* linkTo;  // what "files/out.wav" points to ("@" is the temporary folder)
        const char* written; // the file that then holds the bytes, below "@"; null: a failure
        const char* says;    // the system's words on failure
    };
    const Case cases[] = {
        {"beside it", "mix.wav", "files/mix.wav", ""},
        {"in a folder below", "renders/mix.wav", "files/renders/mix.wav", ""},
        {"in a folder above", "../mix.wav", "mix.wav", ""},
        {"by its full path", "@/files/renders/full.wav", "files/renders/full.wav", ""},
        {"through a second link", "second.wav", "files/renders/chained.wav", ""},
        {"into a missing folder", "missing/mix.wav", nullptr, "No such file or directory"},
        {"in a loop", "loop.wav", nullptr, "Too many levels of symbolic links"},
    };
    const ScopedUmask mask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder temp;
        const std::string root = temp.Root();
        const std::string folder = root + "/files";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((folder + "/renders").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("renders/chained.wav", (folder + "/second.wav").c_str()), 0);
        ASSERT_EQ(::symlink("out.wav", (folder + "/loop.wav").c_str()), 0);
        std::string linkTo = c.linkTo;
        if (linkTo[0] == '@')
            linkTo = root + linkTo.substr(1);
        const std::string link = folder + "/out.wav";
        ASSERT_EQ(::symlink(linkTo.c_str(), link.c_str()), 0);
        const std::set<std::string> names = ReplacingTreeNames(root);

        CReplacingFile file;
        const bool written = file.Open(link) && file.Write(CountingBytes(5000)) && file.Commit();
        EXPECT_EQ(written, c.written != nullptr) << file.Failure();
        EXPECT_TRUE(IsSymbolicLink(link));
        std::vector<char> now(linkTo.size() + 2);
        EXPECT_EQ(::readlink(link.c_str(), now.data(), now.size()),
                  static_cast<ssize_t>(linkTo.size()));
        EXPECT_EQ(std::string(now.data(), linkTo.size()), linkTo);
        std::set<std::string> want = names;
        if (c.written != nullptr) {
            EXPECT_EQ(ReadFileBytes(root + "/" + c.written), CountingBytes(5000));
            EXPECT_EQ(ReplacingMode(root + "/" + c.written), 0644u);
            EXPECT_EQ(ReadFileBytes(link), CountingBytes(5000));
            want.insert(c.written);
        } else {
            EXPECT_NE(file.Failure().find(c.says), std::string::npos) << file.Failure();
        }
        EXPECT_EQ(ReplacingTreeNames(root), want);
    }
}

TEST(ReplacingFile, WritesThroughADescriptorsLinkIntoWhatTheDescriptorOpens)
{
    // /dev/fd/N and /proc/self/fd/N are links the system keeps for an open descriptor, and for a
    // pipe their text ("pipe:[N]") is no path; so is a link of the user's to them. Through each
    // name a pipe (as a shell's >(command) opens it) gets every byte, more than it holds at once,
    // and the write succeeds; a regular file open in the descriptor is replaced whole through a
    // temporary file beside it. Nothing else is made, and the user's link stays a link.

    // The three names of the descriptor: the system's two and "files/out.wav", (re)made to point
    // at one of them.
    const auto namesOf = [](const std::string& folder, int fd) {
        const std::string link = folder + "/out.wav";
        ::unlink(link.c_str());
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        EXPECT_EQ(::symlink(proc.c_str(), link.c_str()), 0);
        return std::vector<std::string>{"/dev/fd/" + std::to_string(fd), proc, link};
    };
    TempDataFolder temp;
    const std::string folder = temp.Root() + "/files";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/take.wav";
    ASSERT_TRUE(WriteFileBytes(target, ReplacingBytes(100, 'o')));
    const std::string realFolder = std::filesystem::canonical(folder).string();

    for (int way = 0; way < 3; ++way) {
        PipeReader reader;
        ASSERT_TRUE(reader.Ready()) << reader.Failure();
        const std::string name = namesOf(folder, reader.WriteFd())[way];
        SCOPED_TRACE("a pipe through " + name);
        const std::vector<uint8_t> bytes = CountingBytes(300000);
        CReplacingFile file;
        const bool opened = file.Open(name);
        EXPECT_TRUE(opened) << file.Failure();
        EXPECT_TRUE(file.TemporaryPath().empty());
        EXPECT_TRUE(opened && file.Write(bytes) && file.Commit()) << file.Failure();
        EXPECT_EQ(reader.Finish(), bytes);
        EXPECT_TRUE(IsSymbolicLink(folder + "/out.wav"));
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"out.wav", "take.wav"}));
    }
    for (int way = 0; way < 3; ++way) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string name = namesOf(folder, fd)[way];
        SCOPED_TRACE("a regular file through " + name);
        const std::vector<uint8_t> bytes = CountingBytes(70000 + way);
        CReplacingFile file;
        const bool opened = file.Open(name);
        EXPECT_TRUE(opened) << file.Failure();
        EXPECT_EQ(platform::FolderPart(file.TemporaryPath()), realFolder + "/");
        EXPECT_TRUE(opened && file.Write(bytes) && file.Commit()) << file.Failure();
        ::close(fd);
        EXPECT_EQ(ReadFileBytes(target), bytes);
        EXPECT_TRUE(IsSymbolicLink(folder + "/out.wav"));
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"out.wav", "take.wav"}));
    }
}
