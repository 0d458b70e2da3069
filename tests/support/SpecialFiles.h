// Files that are not regular files, made in a test's own folder: a FIFO with a reader, an unnamed
// pipe with a reader, and character devices. Never anything of the machine's own /dev.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// Makes a FIFO at `path` and reads everything written into it, on a thread of its own.
//
// The reader is there before any writer comes, so a writer's open does not wait. The object
// itself also holds the FIFO open for writing until Finish, so the reader sees the end only then:
// a writer that never opens the FIFO (or opened something else in its place) leaves the reader
// with no bytes instead of waiting forever.
class FifoReader
{
public:
    explicit FifoReader(std::string path);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // False when the FIFO could not be made or opened (the reason is in Failure()).
    bool Ready() const { return mThread.joinable(); }
    const std::string& Failure() const { return mFailure; }
    // Call once the writer has closed the FIFO: waits for the reader to drain it and answers
    // every byte it read.
    std::vector<uint8_t> Finish();

private:
    std::string mPath;
    std::string mFailure;
    int mReadFd = -1;
    int mKeepFd = -1;
    std::thread mThread;
    std::vector<uint8_t> mBytes;
};

// An unnamed pipe (pipe(2)) whose read end is read to its end on a thread of its own, as a
// shell's >(command) or "| command" reads: the write end is reached by /dev/fd/N or
// /proc/self/fd/N, N being WriteFd(). The write end is inherited by child programs (so that one
// can be given that name); the read end is not.
class PipeReader
{
public:
    PipeReader();
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // False when the pipe could not be made (the reason is in Failure()).
    bool Ready() const { return mThread.joinable(); }
    const std::string& Failure() const { return mFailure; }
    int WriteFd() const { return mWriteFd; }
    // Closes this process's write end, waits for the reader to see the end (once every other
    // writer has closed it too) and answers every byte it read.
    std::vector<uint8_t> Finish();

private:
    std::string mFailure;
    int mReadFd = -1;
    int mWriteFd = -1;
    std::thread mThread;
    std::vector<uint8_t> mBytes;
};

// Makes a character device with the given numbers at `path` (1,3 is the null device, 1,7 the full
// device) that this process can write into. False, with the reason in *whyNot, where the system
// refuses: mknod needs root or CAP_MKNOD, and a file system mounted nodev refuses to open
// devices.
bool MakeCharacterDevice(const std::string& path, unsigned major, unsigned minor,
                         std::string* whyNot);

// True when the path is (after symbolic links) a character device with those numbers.
bool IsCharacterDevice(const std::string& path, unsigned major, unsigned minor);
// True when the path itself is a FIFO / a symbolic link.
bool IsFifo(const std::string& path);
bool IsSymbolicLink(const std::string& path);
