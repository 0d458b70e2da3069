// Folder listing with a stable order, and stat-based file status.
#include "platform/Directory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

// A strict order for std::sort: the first byte pair that differs after ASCII case folding decides;
// if one name is a folded prefix of the other, the shorter comes first; only equal-length names
// equal under folding fall back to raw bytes. So "abc" < "ABD" ('c' < 'd'), "Pad" < "pad2"
// (shorter), and "Pad" < "pad" ('P' 0x50 < 'p' 0x70).
bool NameLess(const DirectoryEntry& a, const DirectoryEntry& b)
{
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which bytes of 0x80 and above become where char is signed.
        const int ca = std::tolower(static_cast<unsigned char>(a.name[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b.name[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return a.name < b.name;
}

} // namespace

bool ListFolder(const std::string& folder, std::vector<DirectoryEntry>& out,
                std::string_view pattern)
{
    out.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    const std::string pat(pattern);
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // fnmatch answers 0 only on a match; a mismatch and an error both skip the entry.
        if (::fnmatch(pat.c_str(), e->d_name, FNM_CASEFOLD) != 0)
            continue;
        DirectoryEntry entry;
        entry.name = e->d_name;
        // IsFolder goes through stat, so a symbolic link to a folder counts as a folder and a
        // broken link as not one; this is one stat call per entry.
        entry.isFolder = IsFolder(prefix + entry.name);
        out.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Sorting happens after the whole read because readdir's order depends on the file system.
    std::sort(out.begin(), out.end(), NameLess);
    return true;
}

PathKind StatPath(const std::string& path)
{
    struct stat st
    { };
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return PathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    if (S_ISREG(st.st_mode))
        return PathKind::File;
    return PathKind::Other;
}

bool IsFolder(const std::string& path)
{
    return StatPath(path) == PathKind::Folder;
}

bool IsRegularFile(const std::string& path)
{
    return StatPath(path) == PathKind::File;
}

int64_t FileSize(const std::string& path)
{
    struct stat st
    { };
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

} // namespace platform
