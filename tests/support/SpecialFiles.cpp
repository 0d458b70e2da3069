// A FIFO reader and a pipe reader on threads, and character devices in a test's folder.
#include "support/SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Reads until end of file; an EINTR retries, and any other error ends the loop with the bytes
// gathered so far.
void ReadToTheEnd(int fd, std::vector<uint8_t>& bytes)
{
    uint8_t buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        else if (n == 0 || errno != EINTR)
            break;
    }
}

} // namespace

FifoReader::FifoReader(std::string path) : mPath(std::move(path))
{
    // mkfifo fails when the path already exists, and then no thread is started.
    if (::mkfifo(mPath.c_str(), 0666) != 0) {
        mFailure = "mkfifo " + mPath + ": " + std::strerror(errno);
        return;
    }
    // Without a writer a non-blocking open for reading succeeds at once; with this reader there,
    // so does a non-blocking open for writing.
    mReadFd = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The keep descriptor is opened only after the read open succeeded, and it holds a writer on
    // the FIFO so the reader gets no early end of file.
    mKeepFd = mReadFd < 0 ? -1 : ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Clearing O_NONBLOCK makes the thread block in read; otherwise an empty FIFO would give
    // EAGAIN, which ReadToTheEnd treats as the end.
    if (mReadFd < 0 || mKeepFd < 0 ||
        ::fcntl(mReadFd, F_SETFL, ::fcntl(mReadFd, F_GETFL) & ~O_NONBLOCK) != 0) {
        mFailure = "open " + mPath + ": " + std::strerror(errno);
        return;
    }
    // Started last, so Ready, which checks joinable, is true only when every step above succeeded.
    mThread = std::thread([this] { ReadToTheEnd(mReadFd, mBytes); });
}

FifoReader::~FifoReader()
{
    // Finish joins the thread before the read descriptor is closed under it.
    Finish();
    if (mKeepFd >= 0)
        ::close(mKeepFd);
    if (mReadFd >= 0)
        ::close(mReadFd);
}

std::vector<uint8_t> FifoReader::Finish()
{
    // Once this writer is closed and the test's writers are gone, read returns 0 and the thread
    // ends; a second Finish returns the same bytes.
    if (mKeepFd >= 0) {
        ::close(mKeepFd);
        mKeepFd = -1;
    }
    if (mThread.joinable())
        mThread.join();
    return mBytes;
}

PipeReader::PipeReader()
{
    int fds[2] = {-1, -1};
    // Both ends start close-on-exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        mFailure = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    mReadFd = fds[0];
    mWriteFd = fds[1];
    // Clears close-on-exec on the write end only, so child programs inherit it and can open it as
    // /dev/fd/N.
    if (::fcntl(mWriteFd, F_SETFD, 0) != 0) {
        mFailure = std::string("fcntl: ") + std::strerror(errno);
        return;
    }
    mThread = std::thread([this] { ReadToTheEnd(mReadFd, mBytes); });
}

PipeReader::~PipeReader()
{
    // Finish first, so the thread is joined before the read end closes.
    Finish();
    if (mReadFd >= 0)
        ::close(mReadFd);
}

std::vector<uint8_t> PipeReader::Finish()
{
    // The reader sees the end only when every copy of the write end is closed, including those
    // held by children that are still running.
    if (mWriteFd >= 0) {
        ::close(mWriteFd);
        mWriteFd = -1;
    }
    if (mThread.joinable())
        mThread.join();
    return mBytes;
}

bool MakeCharacterDevice(const std::string& path, unsigned major, unsigned minor,
                         std::string* whyNot)
{
    // S_IFCHR with 0666 makes a character device that everyone may write.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) {
        *whyNot = "mknod " + path + " refused (" + std::strerror(errno) +
                  "): making a device needs root or CAP_MKNOD";
        return false;
    }
    // mknod can succeed where opening fails, so a write open checks that the device is usable, and
    // the node is removed when it is not.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *whyNot = "a device made at " + path + " cannot be opened (" + std::strerror(errno) +
                  "): its file system is mounted nodev";
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

bool IsCharacterDevice(const std::string& path, unsigned major, unsigned minor)
{
    struct stat st
    { };
    // stat follows symbolic links, so a link to a matching device counts; IsFifo and
    // IsSymbolicLink use lstat to look at the path itself.
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
           st.st_rdev == makedev(major, minor);
}

bool IsFifo(const std::string& path)
{
    struct stat st
    { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat st
    { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
