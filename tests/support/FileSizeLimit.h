// Test helpers that make writes fail the two ways a user's system does: a file-size limit and a
// folder that may not be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

// Limits the files this process writes to `bytes` (RLIMIT_FSIZE, as `ulimit -f` does) for the
// scope, with SIGXFSZ ignored: past the limit the system would otherwise end the process; ignored,
// the write fails with EFBIG, which is what the code under test must notice. Restores both on
// destruction. Process-wide: only for tests whose process writes nothing else meanwhile.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool Applied() const { return mApplied; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
    bool mSignalSet = false;
    bool mApplied = false;
};

// Makes a folder read-only (mode 0555) for the scope and gives it back its mode afterwards.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(std::string folder);
    ~ScopedReadOnlyFolder();
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    bool Applied() const { return mApplied; }

private:
    std::string mFolder;
    mode_t mOldMode = 0;
    bool mApplied = false;
};

// False where a read-only folder does not stop a file from being created in it (a process with
// root's override of file permissions): tests of that failure have nothing to try there.
bool ReadOnlyFoldersRefuseWrites();

// The names in a folder (not "." and ".."), sorted; empty when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);
