// The one way a file is written over an older one: into a temporary file beside it, then renamed
// over it, so that a write that fails part-way never destroys the file it was to replace.
//
// Open creates a temporary file with a unique name in the target's folder
// (".<name>.tessaran-tmp.XXXXXX", hidden, and so that two writers, in this process or another,
// never share one), with the permissions a plain fopen would give: those of the file it replaces
// when there is one, otherwise 0666 less the umask. A target that exists but may not be written
// (a file made read-only) is refused, as fopen would refuse it. Write appends bytes; every write,
// the flush, the sync to disk and the close are checked. Commit renames the temporary file over
// the target. On any failure, and when the object is abandoned or destroyed before Commit, the
// temporary file is removed and the target is left exactly as it was; Failure() then says why, in
// the system's words, naming the file.
//
// Only a regular file (or a name not yet taken) is replaced so. A target that exists and is
// anything else (a device, a FIFO) is opened and written into directly, as fopen "wb" would:
// renaming a file over it would put a regular file in its place, as root even over /dev/null.
// Every write, the flush and the close are still checked and a failure reported, but what reached
// such a target before the failure stays there. A FIFO is opened as fopen opens it, so Open waits
// for a reader; a socket refuses to be opened, as it refuses fopen.
//
// The temporary file is locked (flock) for as long as its writer lives. A successful Commit
// removes the temporary files of this target that no live writer holds: those left by a writer
// that was killed before it could finish. Only regular files named exactly as this class names
// them are removed; every other file beside the target (a user's ".<name>.backup", another
// program's ".<name>.XXXXXX") stays.
//
// A target that is a symbolic link replaces the file the link points to, or writes into the
// device or FIFO it points to; the link stays. So does a link the system keeps for an open
// descriptor (/dev/fd/N, /proc/self/fd/N, /dev/stdout), also where it reads "pipe:[N]" rather than
// a path: the pipe is written into. A link to a name not yet taken (a dangling link)
// makes the file it names, as a shell's ">" would, and stays a link; where that file cannot be
// made (its folder is missing, the links form a loop) Open fails and says why.
// A write past a file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose default action ends the
// process; where that signal is ignored the write fails with EFBIG and is reported like any
// other failed write.
//
// One object is used by one thread at a time; objects on different threads are independent.
// Allocates (paths, the stream's buffer); file I/O, so never on the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include <sys/types.h>

namespace platform {

class CReplacingFile
{
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Starts a replacement of `target` (an earlier one not committed is abandoned first). False
    // when no temporary file could be created beside it (Failure() says why); nothing changed.
    bool Open(const std::string& target);
    bool IsOpen() const { return mStream != nullptr; }

    // Appends the bytes. False when they were not all written, or an earlier write failed or the
    // file is not open: a failure sticks until Commit, which then reports it.
    bool Write(const void* data, size_t size);
    bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }

    // Flushes, syncs and closes the temporary file and renames it over the target. False, with the
    // temporary file removed and the target untouched, when anything failed since Open.
    bool Commit();
    // Drops the replacement: the temporary file is removed, the target untouched.
    void Abandon();

    // Why the last Open, Write or Commit failed: "Could not write <file>: <system's reason>".
    // Empty while nothing failed. Reason() is the system's reason alone ("File too large").
    const std::string& Failure() const { return mFailure; }
    const std::string& Reason() const { return mReason; }
    // The file being replaced (after symbolic links), and the temporary file while open (empty
    // when the target is written into directly).
    const std::string& Target() const { return mTarget; }
    const std::string& TemporaryPath() const { return mTemporary; }

private:
    void Fail(int error);
    // Opens an existing target that is not a regular file for writing into it: 1 when it is
    // open, 0 when it is a regular file or gone after all (changed since it was looked at), -1
    // on failure.
    int OpenDirect();
    bool OpenTemporary(bool exists, mode_t mode);
    void ReleaseLock();

    std::string mTarget;
    std::string mTemporary;
    std::string mFailure;
    std::string mReason;
    std::FILE* mStream = nullptr;
    // A second descriptor of the temporary file, holding its lock (-1 when there is none).
    int mLockFd = -1;
    bool mFailed = false;
};

// Writes the bytes over the file at `target` through a CReplacingFile. False when the file was not
// replaced; *failure (when given) then says why.
bool ReplaceFile(const std::string& target, std::span<const uint8_t> bytes,
                 std::string* failure = nullptr);

} // namespace platform
