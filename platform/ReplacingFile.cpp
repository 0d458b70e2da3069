// Files written beside their target and renamed over it.
#include "platform/ReplacingFile.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

// Six characters that differ between every call of this process and, through the process id and
// the clock, from those of other processes. O_EXCL still decides: a name taken is tried again.
std::string UniqueSuffix()
{
    static std::atomic<uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t v = (static_cast<uint64_t>(::getpid()) << 40) ^
                 (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull) ^
                 static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30);
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    for (int i = 0; i < 6; ++i) {
        out += kDigits[v % 62];
        v /= 62;
    }
    return out;
}

// A file name within the system's limit of 255 bytes once the dot, the mark and the suffix are
// added.
constexpr size_t kTemporaryStemLimit = 200;
constexpr size_t kSuffixLength = 6;
constexpr int kNameAttempts = 100;
// Links followed before a chain counts as a loop: the system's own limit when it opens a path.
constexpr int kLinkHops = 40;

// ".<name>.tessaran-tmp.": the temporary files of a target are this and a suffix from
// UniqueSuffix. The mark tells them from every other hidden file beside the target (a user's
// ".<name>.backup", another program's ".<name>.XXXXXX" from mkstemp): only files so named are
// ever removed by the sweep below.
std::string TemporaryStem(const std::string& target)
{
    return "." + FileNamePart(target).substr(0, kTemporaryStemLimit) + ".tessaran-tmp.";
}

bool IsTemporaryName(std::string_view name, std::string_view stem)
{
    if (name.size() != stem.size() + kSuffixLength || name.substr(0, stem.size()) != stem)
        return false;
    for (const char c : name.substr(stem.size())) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!digit && !letter)
            return false;
    }
    return true;
}

// Follows the symbolic links at `path` to the name the last one points to, as the system does
// when it opens the path: relative targets count from the link's folder. For a chain that ends at
// a name not yet taken, which realpath refuses. False, errno set, for a loop or an unreadable link.
bool FollowLinks(std::string& path)
{
    char to[PATH_MAX];
    for (int hop = 0; hop <= kLinkHops; ++hop) {
        struct stat st
        { };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hop == kLinkHops)
            break;
        const ssize_t length = ::readlink(path.c_str(), to, sizeof to);
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) >= sizeof to) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(to, static_cast<size_t>(length));
        path = !next.empty() && next.front() == '/' ? next : FolderPart(path) + next;
    }
    errno = ELOOP;
    return false;
}

// Locks a temporary file just made for its writer's life. False when a sweep (below) got to it
// first and removed it. Where the file system has no such locks the file goes unlocked, and no
// sweep can take it either.
bool HoldAsLive(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat st
    { };
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Removes one temporary file when it is a regular file no writer holds: its writer ended before
// renaming or removing it. A file another process is writing right now is locked and stays.
void RemoveIfLeft(const std::string& path)
{
    struct stat named
    { };
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened
    { };
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.c_str());
    ::close(fd);
}

// Removes the temporary files of `target` that writers killed before their end left beside it.
void RemoveLeftTemporaries(const std::string& target)
{
    const std::string folder = FolderPart(target);
    const std::string stem = TemporaryStem(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryName(entry->d_name, stem))
            RemoveIfLeft(folder + entry->d_name);
    ::closedir(dir);
}

} // namespace

CReplacingFile::~CReplacingFile()
{
    Abandon();
}

void CReplacingFile::Fail(int error)
{
    // The first failure is the one worth telling: later ones follow from it.
    if (mFailed)
        return;
    mFailed = true;
    mReason = std::system_category().message(error != 0 ? error : EIO);
    mFailure = "Could not write " +
               (mTarget.empty() ? std::string("a file without a name") : mTarget) + ": " + mReason;
}

bool CReplacingFile::Open(const std::string& target)
{
    Abandon();
    mFailed = false;
    mFailure.clear();
    mReason.clear();
    mTarget = target;
    if (target.empty()) {
        Fail(ENOENT);
        return false;
    }
    // Written through a link, as fopen would: the link keeps pointing at the new file. A link to
    // a name not yet taken makes the file it names, as fopen does, and stays a link. realpath also
    // fails for a name that opens but whose last link is no path: /dev/fd/N, /proc/self/fd/N and
    // /dev/stdout of a pipe or socket read "pipe:[N]", "socket:[N]". Only a name that does not
    // open is a dangling link; any other is written through the name as given.
    struct stat link
    { };
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        struct stat reached
        { };
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            mTarget = real;
            std::free(real);
        } else if (::stat(target.c_str(), &reached) != 0 && !FollowLinks(mTarget)) {
            Fail(errno);
            return false;
        }
    }
    struct stat old
    { };
    bool exists = ::stat(mTarget.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        Fail(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        const int direct = OpenDirect();
        if (direct != 0)
            return direct > 0;
        // A regular file (or none) took its place meanwhile: replaced like any other.
        exists = ::stat(mTarget.c_str(), &old) == 0;
    }
    // A file the user made read-only stays as it is, as it would for fopen; renaming over it would
    // otherwise succeed wherever its folder may be written.
    if (exists && ::access(mTarget.c_str(), W_OK) != 0) {
        Fail(errno);
        return false;
    }
    return OpenTemporary(exists, old.st_mode);
}

int CReplacingFile::OpenDirect()
{
    // Neither O_CREAT nor O_TRUNC (which devices and FIFOs ignore): should a regular file have
    // taken the target's place since it was looked at, it is neither made nor emptied here but
    // replaced through a temporary file. O_NOCTTY: a terminal written to does not become the
    // process's controlling terminal.
    const int fd = ::open(mTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return 0;
        Fail(errno);
        return -1;
    }
    struct stat st
    { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    mStream = ::fdopen(fd, "wb");
    if (mStream == nullptr) {
        const int error = errno;
        ::close(fd);
        Fail(error);
        return -1;
    }
    return 1;
}

bool CReplacingFile::OpenTemporary(bool exists, mode_t mode)
{
    const std::string folder = FolderPart(mTarget);
    const std::string stem = TemporaryStem(mTarget);
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = folder + stem + UniqueSuffix();
        // 0666 less the umask (and any default ACL of the folder): what fopen would create.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            Fail(errno);
            return false;
        }
        if (fd >= 0 && !HoldAsLive(fd)) {
            // Another writer's sweep took the file in the moment before it was locked.
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        Fail(EEXIST);
        return false;
    }
    // fopen over an existing file keeps that file's permissions; so does its replacement.
    if (exists)
        (void)::fchmod(fd, mode & 07777);
    // The lock belongs to the open file, which this second descriptor keeps open past the
    // stream's close until the file has been renamed or removed: a temporary file is never
    // unlocked while it has its temporary name.
    mLockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    mStream = mLockFd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (mStream == nullptr) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        if (mLockFd >= 0)
            ::close(mLockFd);
        mLockFd = -1;
        Fail(error);
        return false;
    }
    mTemporary = temporary;
    return true;
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    if (mStream == nullptr) {
        Fail(EBADF);
        return false;
    }
    if (mFailed)
        return false;
    if (size == 0)
        return true;
    if (data == nullptr) {
        Fail(EFAULT);
        return false;
    }
    errno = 0;
    if (std::fwrite(data, 1, size, mStream) != size) {
        Fail(errno);
        return false;
    }
    return true;
}

bool CReplacingFile::Commit()
{
    if (mStream == nullptr) {
        Fail(EBADF);
        Abandon();
        return false;
    }
    errno = 0;
    if (!mFailed && std::fflush(mStream) != 0)
        Fail(errno);
    // File systems that cannot sync (some network and FUSE ones) answer EINVAL, and so do FIFOs
    // and most devices: the data has been handed to the system all the same.
    if (!mFailed && ::fsync(::fileno(mStream)) != 0 && errno != EINVAL && errno != EOPNOTSUPP)
        Fail(errno);
    errno = 0;
    const int closed = std::fclose(mStream);
    mStream = nullptr;
    if (closed != 0)
        Fail(errno);
    const bool replacing = !mTemporary.empty();
    if (!mFailed && replacing && ::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
        Fail(errno);
    if (mFailed) {
        Abandon();
        return false;
    }
    mTemporary.clear();
    ReleaseLock();
    if (replacing)
        RemoveLeftTemporaries(mTarget);
    return true;
}

void CReplacingFile::Abandon()
{
    if (mStream != nullptr) {
        std::fclose(mStream);
        mStream = nullptr;
    }
    if (!mTemporary.empty()) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
    }
    ReleaseLock();
}

void CReplacingFile::ReleaseLock()
{
    if (mLockFd >= 0)
        ::close(mLockFd);
    mLockFd = -1;
}

bool ReplaceFile(const std::string& target, std::span<const uint8_t> bytes, std::string* failure)
{
    CReplacingFile file;
    const bool ok = file.Open(target) && file.Write(bytes) && file.Commit();
    if (!ok && failure != nullptr)
        *failure = file.Failure();
    return ok;
}

} // namespace platform
