// File-size limits and read-only folders for the tests of failed writes.
#include "support/FileSizeLimit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes)
{
    // When the current limit cannot be read nothing is changed and Applied() stays false.
    if (::getrlimit(RLIMIT_FSIZE, &mOld) != 0)
        return;
    // SIGXFSZ is ignored before the limit is lowered, so no write in between can end the process;
    // the old handler comes back in the destructor even when setrlimit fails.
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    mSignalSet = true;
    rlimit limited = mOld;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    // setrlimit refuses a soft limit above the hard one, so the request is capped at the hard
    // limit unless that is unlimited.
    if (mOld.rlim_max != RLIM_INFINITY && limited.rlim_cur > mOld.rlim_max)
        limited.rlim_cur = mOld.rlim_max;
    mApplied = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    if (mApplied)
        ::setrlimit(RLIMIT_FSIZE, &mOld);
    // The handler is given back only if the constructor got as far as replacing it and signal did
    // not report an error.
    if (mOldHandler != SIG_ERR && mSignalSet)
        std::signal(SIGXFSZ, mOldHandler);
}

ScopedReadOnlyFolder::ScopedReadOnlyFolder(std::string folder) : mFolder(std::move(folder))
{
    struct stat st
    { };
    if (::stat(mFolder.c_str(), &st) != 0)
        return;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits of
    // st_mode.
    mOldMode = st.st_mode & 07777;
    mApplied = ::chmod(mFolder.c_str(), 0555) == 0;
}

ScopedReadOnlyFolder::~ScopedReadOnlyFolder()
{
    if (mApplied)
        ::chmod(mFolder.c_str(), mOldMode);
}

bool ReadOnlyFoldersRefuseWrites()
{
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tessaran-readonly-XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    if (folder == nullptr)
        return false;
    const std::string probe = std::string(folder) + "/probe";
    bool refused = false;
    // Write permission is given back before the cleanup so that unlink and rmdir can remove the
    // probe and the folder; when chmod fails the answer is false.
    if (::chmod(folder, 0555) == 0) {
        std::FILE* f = std::fopen(probe.c_str(), "wb");
        refused = f == nullptr;
        if (f != nullptr)
            std::fclose(f);
        ::chmod(folder, 0755);
    }
    ::unlink(probe.c_str());
    ::rmdir(folder);
    return refused;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // readdir returns names in no set order, hence the sort.
    std::sort(names.begin(), names.end());
    return names;
}
