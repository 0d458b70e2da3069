// Undo snapshots of a data set: "Undo\<name><nn>" files in a ring of a hundred.
#include "engine/ResynatorUndo.h"

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Resynator.h"
#include "platform/Directory.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"

CResynatorUndo::CResynatorUndo(CResynator& set) : mSet(set) { }

void CResynatorUndo::ResetUndo()
{
    mUndoOldest = 0;
    mUndoNext = 0;
}

namespace {

// The snapshot "Undo\<name><nn>" below the data folder; nullopt when the data set's name could
// leave its folder (absolute, a drive letter, a ".." component) or there is no data folder.
std::optional<std::string> UndoFilePath(const char* name, int index)
{
    if (name[0] != '\0' && !platform::ConfineStoredName(name))
        return std::nullopt;
    const std::string folder = platform::DataFolderFromEnvironment();
    char text[CResynator::kNameSize + 16];
    std::snprintf(text, sizeof text, "Undo\\%s%02d", name, index);
    return platform::PathInFolder(folder, text);
}

// The snapshot stems ("<undo folder>/<name>", without the two digits) this process has swept and
// written no snapshot under since. Every failed read of a program's spectrum clears its data set,
// and every clear sweeps: only the first sweep of a stem has anything to find that this process
// did not write itself. Snapshots of earlier sessions are found by that first sweep. Data sets of
// several instances share it, hence the lock (user-interface threads only, never audio).
class SweptStems
{
public:
    bool Contains(const std::string& stem)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStems.count(stem) != 0;
    }
    void Add(const std::string& stem)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Forgetting costs only a sweep more: the record stays small whatever names pass by.
        if (mStems.size() >= kMaxStems)
            mStems.clear();
        mStems.insert(stem);
    }
    void Remove(const std::string& stem)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStems.erase(stem);
    }

private:
    static constexpr std::size_t kMaxStems = 1024;
    std::mutex mMutex;
    std::unordered_set<std::string> mStems;
};

SweptStems& Swept()
{
    static SweptStems* swept = new SweptStems; // never destroyed: data sets outlive statics
    return *swept;
}

// The snapshot path without its two digits.
std::string StemOf(const std::string& firstSnapshot)
{
    return firstSnapshot.substr(0, firstSnapshot.size() - 2);
}

} // namespace

// Writes the body of the current version (no header) to "Undo\<name><next>" and advances the
// ring. Data set names are relative paths such as "User\Pad.ord", so the folders below "Undo"
// are made as needed. The snapshot replaces an older one of that name only when it was written
// whole; a snapshot that cannot be written is skipped (the ring advances all the same).
bool CResynatorUndo::SaveUndo(std::string* failure)
{
    bool written = false;
    if (const auto path = UndoFilePath(mSet.mName, mUndoNext)) {
        Swept().Remove(StemOf(*path));
        platform::EnsureFolder(platform::FolderPart(*path));
        platform::CReplacingFile file;
        if (file.Open(*path)) {
            mSet.WriteBody([&file](std::span<const std::uint8_t> piece) { file.Write(piece); });
            written = file.Commit();
        }
        if (!written && failure != nullptr)
            *failure = file.Failure();
    } else if (failure != nullptr) {
        *failure = std::string("Could not write an undo snapshot of ") + mSet.mName +
                   ": the name would leave the data folder, or there is none";
    }
    mUndoNext = (mUndoNext + 1) % 100;
    if (mUndoNext == 0 || mUndoOldest > 0)
        mUndoOldest = (mUndoNext + 1) % 100;
    return written;
}

// Removes "Undo\<name><nn>" for nn = 00..99 below the data folder; missing files are ignored and
// a name that would leave the folder removes nothing.
void CResynatorUndo::DeleteUndoFiles()
{
    // Every read of a file and every clear lands here: one listing of the snapshots' folder finds
    // the few that exist instead of a hundred removals of files that mostly do not. The names to
    // go are the first snapshot's with any two digits in place of "00".
    const auto first = UndoFilePath(mSet.mName, 0);
    if (!first)
        return;
    const std::string stemPath = StemOf(*first);
    if (Swept().Contains(stemPath))
        return;
    const std::string folder = platform::FolderPart(*first);
    const std::string stem =
        platform::FileNamePart(*first).substr(0, platform::FileNamePart(*first).size() - 2);
    std::vector<platform::DirectoryEntry> entries;
    if (platform::ListFolder(folder, entries)) {
        auto digit = [](char c) { return c >= '0' && c <= '9'; };
        for (const platform::DirectoryEntry& e : entries)
            if (e.name.size() == stem.size() + 2 && e.name.compare(0, stem.size(), stem) == 0 &&
                digit(e.name[stem.size()]) && digit(e.name[stem.size() + 1]))
                std::remove((folder + e.name).c_str());
    }
    // A folder that cannot be listed (none yet) holds no snapshot either.
    Swept().Add(stemPath);
}
