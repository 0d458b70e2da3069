// Folder listing and file status.
//
// A listing gives every entry of one folder except "." and "..", sorted by name (ignoring ASCII
// case first, then bytewise) so scans come out the same on every file system. Folder tells
// folders from everything else, following symbolic links. User-interface thread; allocates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry
{
    std::string name; // the entry's name, no folder part
    bool isFolder = false;
};

// The entries of `folder` whose names match `pattern` (fnmatch, case-insensitive; "*" matches
// everything, "*.ord" the analysed spectra). False (and `out` empty) when the folder cannot be
// read.
bool ListFolder(const std::string& folder, std::vector<DirectoryEntry>& out,
                std::string_view pattern = "*");

enum class PathKind
{
    Missing,
    File,
    Folder,
    Other // a device, socket or pipe
};

PathKind StatPath(const std::string& path);
bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// Size in bytes of a regular file; -1 when the path is not one.
int64_t FileSize(const std::string& path);

} // namespace platform
