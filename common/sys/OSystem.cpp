// Data-folder file names and the shell's open action.
#include "common/sys/OSystem.h"

#include "common/sys/GlobalData.h"
#include "platform/Directory.h"
#include "platform/MessageSink.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Said when xdg-open could not be started; its name comes first so that a long path, cut to
// the message's size, never hides it.
constexpr const char* kNoOpener = "xdg-open is missing: cannot open >%s<";

// The message is formatted into a 128-byte buffer with a bound: a long path is cut, never
// written past the end.
int ShowNotFound(const char* format, const char* what)
{
    char message[128];
    std::snprintf(message, sizeof message, format, what ? what : "");
    return platform::ShowMessage(message, "Error", platform::MessageIcon::Error);
}

} // namespace

const char* COSystem::MakePath(const char* name)
{
    mPath[0] = '\0';
    if (!name)
        return mPath;
    const std::optional<std::string> path =
        platform::PathInFolder(GlobalData().GetDataFolder(), name);
    if (path && path->size() < kPathSize)
        std::memcpy(mPath, path->c_str(), path->size() + 1);
    return mPath;
}

int COSystem::OpenDocument(const char* path)
{
    if (!path || !*path || platform::StatPath(path) == platform::PathKind::Missing)
        return ShowNotFound("Document >%s< not found", path);
    if (platform::OpenWithAssociatedProgram(path))
        return kOpenSucceeded;
    // The file is there: what is missing is the program that opens it.
    return ShowNotFound(kNoOpener, path);
}

int COSystem::OpenWebPage(const char* address)
{
    if (!address || !*address)
        return ShowNotFound("Web page >%s< not found", address);
    if (platform::OpenWithAssociatedProgram(address))
        return kOpenSucceeded;
    return ShowNotFound(kNoOpener, address);
}

bool IsDirectory(const char* path)
{
    return path && platform::IsFolder(path);
}
