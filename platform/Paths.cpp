// Data and config folders from the environment, and confinement of stored names.
#include "platform/Paths.h"

#include "platform/Directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string HomeFolder()
{
    // Only an absolute HOME is used; an empty or relative value falls through to the password
    // database.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    // No usable HOME (a daemon-like host): fall back to the password database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

std::string StripTrailingSlashes(std::string s)
{
    // Stops at one character, so "/" and "///" both give "/" rather than an empty string.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The XDG rules: a variable that is unset, empty or relative is ignored.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    if (const char* v = std::getenv(variable); v && v[0] == '/')
        return StripTrailingSlashes(v);
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    // With HOME "/home/u/" and the config fallback this gives "/home/u/.config".
    return StripTrailingSlashes(home) + "/" + fallbackBelowHome;
}

} // namespace

std::string DataHome()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string ConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataFolderFromEnvironment()
{
    std::string home = DataHome();
    if (home.empty())
        return {};
    if (home.back() != '/')
        home += '/';
    // The result always ends with '/', so callers append names directly.
    return home + kMakerFolderName + "/" + kProductFolderName + "/";
}

std::string ToNativeSeparators(std::string_view storedName)
{
    std::string out(storedName);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::optional<std::string> ConfineStoredName(std::string_view storedName)
{
    // A leading separator must be refused here: splitting would turn it into an empty first piece,
    // which the loop drops, making "/etc/x" look like the relative "etc/x".
    if (storedName.empty() || storedName.front() == '/' || storedName.front() == '\\')
        return std::nullopt;
    std::string out;
    // Both '/' and '\' split, so "a\.\b" becomes "a/b" while "a\..\b" is refused as a whole.
    const bool confined = ForEachPart(storedName, "/\\", [&out](std::string_view part) {
        if (part == "..")
            return false;
        for (char c : part)
            if (c == ':' || c == '\0') // drive letters, alternate streams, embedded terminators
                return false;
        if (!part.empty() && part != ".")
            AppendPart(out, part, '/');
        return true;
    });
    // The result is empty when every piece was empty or ".", as in ".\" or "//"; this is refused
    // so the result never names the folder itself.
    if (!confined || out.empty())
        return std::nullopt;
    return out;
}

std::optional<std::string> PathInFolder(std::string_view folder, std::string_view storedName)
{
    if (folder.empty())
        return std::nullopt;
    std::optional<std::string> rel = ConfineStoredName(storedName);
    if (!rel)
        return std::nullopt;
    std::string out(folder);
    // back() is valid here because an empty folder was refused above.
    if (out.back() != '/')
        out += '/';
    return out + *rel;
}

bool EnsureFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    // Make each missing level from the top; a level that exists as a file stops it.
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        const std::string level = path.substr(0, pos);
        if (!level.empty() && ::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // The path itself may exist as a non-folder (mkdir gave EEXIST), so success is checked once
    // more.
    return IsFolder(path);
}

bool EnsureDataFolders(const std::string& dataFolder)
{
    if (dataFolder.empty() || !EnsureFolder(StripTrailingSlashes(dataFolder)))
        return false;
    bool ok = true;
    for (const char* sub : kDataSubFolders) {
        std::string p = dataFolder;
        if (p.back() != '/')
            p += '/';
        // EnsureFolder runs before the && so every sub-folder is still attempted after an earlier
        // one failed.
        ok = EnsureFolder(p + sub) && ok;
    }
    return ok;
}

std::string FolderPart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    // The '/' is kept, so FolderPart(p) + FileNamePart(p) gives p back.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNamePart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace platform
