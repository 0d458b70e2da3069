// Where the plug-in keeps its files, and how stored names become paths.
//
// The data folder is $XDG_DATA_HOME (default ~/.local/share) followed by
// "Ombrel Software Synthesizer/TESSARAN/"; settings live under $XDG_CONFIG_HOME (default
// ~/.config). Stored records name files relative to a folder with '\' separators
// ("User\Pad.ord"); those bytes stay as they are in the records and become '/' only here, when
// the name is joined to its folder. ConfineStoredName refuses any name that could leave its
// folder. Paths returned here are native and absolute (or empty when refused). Everything reads
// the environment at the time of the call; nothing here is meant for the audio thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kMakerFolderName = "Ombrel Software Synthesizer";
inline constexpr const char* kProductFolderName = "TESSARAN";

// The sub-folders of the data folder that are created when missing.
inline constexpr const char* kDataSubFolders[] = {"Project",   "Presets", "Presets/User", "Data",
                                                  "Data/User", "Tuning",  "Undo"};

// $XDG_DATA_HOME when set and absolute, otherwise $HOME/.local/share (no trailing '/').
std::string DataHome();

// $XDG_CONFIG_HOME when set and absolute, otherwise $HOME/.config (no trailing '/').
std::string ConfigHome();

// DataHome() + "/Ombrel Software Synthesizer/TESSARAN/" (with the trailing '/').
std::string DataFolderFromEnvironment();

// Every '\' becomes '/'; nothing else changes.
std::string ToNativeSeparators(std::string_view storedName);

// A stored relative name as a native relative path ("User\Pad.ord" -> "User/Pad.ord"), empty
// and "." components dropped. Refused (nullopt): an empty name, an absolute name ('/' or '\'
// first), a drive letter or any ':' ("C:\x", "C:x"), a ".." component, a NUL byte.
std::optional<std::string> ConfineStoredName(std::string_view storedName);

// folder + '/' (unless folder already ends with one) + ConfineStoredName(storedName);
// nullopt when the name is refused or the folder is empty.
std::optional<std::string> PathInFolder(std::string_view folder, std::string_view storedName);

// Creates the folder and its missing parents (mode 0755). True when it exists as a folder after.
bool EnsureFolder(const std::string& path);

// Creates the data folder and every kDataSubFolders entry below it that is missing. False when
// any of them could not be made; nothing is reported.
bool EnsureDataFolders(const std::string& dataFolder);

// The folder part of a native path: everything up to and including the last '/' ("" if none).
std::string FolderPart(std::string_view path);

// The file-name part of a native path: everything after the last '/'.
std::string FileNamePart(std::string_view path);

// Calls part(piece) for every piece of a list or a path between separators (any of the
// characters given), empty pieces included, first to last. Stops at the first call that answers
// false and answers false then.
template <class Part>
bool ForEachPart(std::string_view text, std::string_view separators, Part part)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!part(text.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// Appends a piece to a list, after the separator unless the list is still empty.
inline void AppendPart(std::string& list, std::string_view piece, char separator)
{
    if (!list.empty())
        list += separator;
    list += piece;
}

} // namespace platform
