// Files written beside their target and renamed over it.
#include "platform/ReplacingFile.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// A file name within the system's limit of 255 bytes once the dot and the suffix are added.
constexpr size_t kTemporaryStemLimit = 200;
constexpr int kNameAttempts = 100;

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
    // Written through a link, as fopen would: the link keeps pointing at the new file.
    struct stat link
    { };
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            mTarget = real;
            std::free(real);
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
    const std::string stem = "." + FileNamePart(mTarget).substr(0, kTemporaryStemLimit) + ".";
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
    }
    if (fd < 0) {
        Fail(EEXIST);
        return false;
    }
    // fopen over an existing file keeps that file's permissions; so does its replacement.
    if (exists)
        (void)::fchmod(fd, mode & 07777);
    mStream = ::fdopen(fd, "wb");
    if (mStream == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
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
