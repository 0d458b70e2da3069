// Temporary data and config folders for tests.
#include "TempDataFolder.h"

#include "common/sys/GlobalData.h"
#include "platform/Paths.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Keeps "unset" apart from "set to empty", so the restore can unset a variable that was absent.
std::optional<std::string> GetEnv(const char* name)
{
    if (const char* v = std::getenv(name))
        return std::string(v);
    return std::nullopt;
}

void RestoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Runs depth-first (FTW_DEPTH), so a folder's contents go before the folder itself. Returning -1
// on any failure stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    // Folders made read-only by a test must become writable again to be emptied.
    ::chmod(path, 0700);
    return ::remove(path) == 0 ? 0 : -1;
}

// A pre-order pass that makes folders, including unreadable ones (FTW_DNR), searchable again so
// the removal pass can descend. It always returns 0, so one failed chmod does not stop the walk.
int MakeWritable(const char* path, const struct stat* st, int type, FTW*)
{
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, 0700);
    else if (st && S_ISREG(st->st_mode))
        ::chmod(path, 0600);
    return 0;
}

} // namespace

// FTW_PHYS removes symbolic links as links instead of following them, and 16 caps the descriptors
// nftw holds open. Only the removal walk decides the result, so a missing path gives false.
bool RemoveTree(const std::string& path)
{
    ::nftw(path.c_str(), MakeWritable, 16, FTW_PHYS);
    return ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

TempDataFolder::TempDataFolder()
    : mOldDataHome(GetEnv("XDG_DATA_HOME")), mOldConfigHome(GetEnv("XDG_CONFIG_HOME"))
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path. mkdtemp replaces the XXXXXX in place, so
    // pattern then names the created folder.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tessaran-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // mRoot must be set before DataHome and ConfigHome are called, since both are built from it.
    mRoot = pattern;
    ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    GlobalData().ReloadFromEnvironment();
}

TempDataFolder::~TempDataFolder()
{
    // Both variables are restored before the reload, so the global settings read the old
    // environment. The tree is removed last, and its result is ignored.
    RestoreEnv("XDG_DATA_HOME", mOldDataHome);
    RestoreEnv("XDG_CONFIG_HOME", mOldConfigHome);
    GlobalData().ReloadFromEnvironment(false);
    RemoveTree(mRoot);
}

std::string TempDataFolder::DataFolder() const
{
    return DataHome() + "/" + platform::kMakerFolderName + "/" + platform::kProductFolderName + "/";
}

std::string TempDataFolder::SettingsFile() const
{
    return ConfigHome() + "/" + platform::kMakerFolderName + "/" + platform::kProductFolderName +
           "/Settings.reg";
}

void TempDataFolder::Reload() const
{
    GlobalData().ReloadFromEnvironment();
}
