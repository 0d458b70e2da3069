// The preset pool: scan of the preset folder, program-file reading and writing, user presets,
// and the category vocabularies.
#include "plugin/PresetPool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "common/sys/GlobalData.h"
#include "platform/Directory.h"
#include "platform/Endian.h"
#include "platform/Paths.h"
#include "platform/ReplacingFile.h"

namespace {
constexpr size_t kUserNameLimit = 31;

bool HasMagic(const uint8_t* header, size_t offset, const char* magic)
{
    return std::memcmp(header + offset, magic, 4) == 0;
}

// The preset's sub-folder below the preset folder, or the name of the folder holding it when
// it lies elsewhere.
std::string FolderTextOf(const std::string& path)
{
    std::string folder = platform::FolderPart(path);
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::string root = GlobalData().GetPresetPath();
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    if (!root.empty() && folder.compare(0, root.size(), root) == 0) {
        if (folder.size() == root.size())
            return std::string();
        if (folder[root.size()] == '/')
            return folder.substr(root.size() + 1);
    }
    return platform::FileNamePart(folder);
}

// Unsigned byte order over the common length; a prefix sorts first.
bool NameLess(const CPreset& a, const CPreset& b)
{
    const size_t n = a.name.size() < b.name.size() ? a.name.size() : b.name.size();
    const int c = n == 0 ? 0 : std::memcmp(a.name.data(), b.name.data(), n); // memcmp is unsigned
    if (c != 0)
        return c < 0;
    return a.name.size() < b.name.size();
}

} // namespace

// ---- CPreset ----

bool CPreset::readPresetFile(const std::string& filePath)
{
    std::FILE* file = std::fopen(filePath.c_str(), "rbe");
    if (file == nullptr)
        return false;
    uint8_t header[kPresetFileHeaderSize] = {};
    const bool headerOk = std::fread(header, 1, sizeof(header), file) == sizeof(header) &&
                          HasMagic(header, 0, "CcnK") && HasMagic(header, 8, "FPCh") &&
                          HasMagic(header, 16, "OTSR");
    if (!headerOk) {
        std::fclose(file);
        return false;
    }
    std::memset(sound.chunk, 0, sizeof(sound.chunk));
    (void)std::fread(sound.chunk, 1, sizeof(sound.chunk), file);
    std::fclose(file);

    const char* text = reinterpret_cast<const char*>(sound.chunk + kPresetNameOffset);
    // Read as the program bank reads the field: up to the terminator, at most 31 characters, so
    // a stored sound finds its preset again by name.
    name.assign(text, strnlen(text, kPresetNameSize - 1));
    path = filePath;
    folderText = FolderTextOf(filePath);
    const size_t offset = header[15] == 1 ? kPresetOldAttributeOffset : kPresetAttributeOffset;
    const std::span<const uint8_t> bytes(sound.chunk, sizeof(sound.chunk));
    for (int k = 0; k < kCategoryTypes; ++k) {
        masks[k] = 0;
        platform::LoadLE(bytes, offset + 4 * static_cast<size_t>(k), masks[k]);
    }
    return true;
}

bool CPreset::writePresetFile(std::string* failure) const
{
    uint8_t header[kPresetFileHeaderSize] = {};
    const std::span<uint8_t> h(header, sizeof(header));
    std::memcpy(header + 0, "CcnK", 4);
    std::memcpy(header + 8, "FPCh", 4);
    platform::StoreBE(h, 12, static_cast<uint32_t>(3));
    std::memcpy(header + 16, "OTSR", 4);
    platform::StoreBE(h, 20, static_cast<uint32_t>(1));
    platform::StoreBE(h, 24, static_cast<uint32_t>(1024));
    platform::StoreBE(h, 56, static_cast<uint32_t>(kPresetFileHeaderSize + kPresetChunkSize));

    // Over an existing preset, the user's file stays whole unless the new one was written whole.
    platform::CReplacingFile file;
    const bool ok = file.Open(path) && file.Write(header, sizeof(header)) &&
                    file.Write(sound.chunk, sizeof(sound.chunk)) && file.Commit();
    if (!ok && failure != nullptr)
        *failure = file.Failure();
    return ok;
}

bool CPreset::Matches(uint32_t f0, uint32_t f1, uint32_t f2, uint32_t f3, uint32_t f4) const
{
    const uint32_t f[kCategoryTypes] = {f0, f1, f2, f3, f4};
    for (int k = 0; k < kCategoryTypes; ++k)
        if (f[k] != 0 && (f[k] & masks[k]) == 0)
            return false;
    return true;
}

void CPreset::SetSound(const uint8_t* chunk)
{
    if (chunk != nullptr)
        std::memcpy(sound.chunk, chunk, sizeof(sound.chunk));
}

void CPreset::SetUserPath(const std::string& text)
{
    name = text;
    const std::string head = text.substr(0, kUserNameLimit);
    size_t start = 0;
    while (start < head.size() && head[start] == ' ')
        ++start;
    std::string fileName;
    for (size_t i = start; i < head.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(head[i]);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '(' || c == ')';
        fileName.push_back(kept ? static_cast<char>(c) : ' ');
    }
    std::string folder = GlobalData().GetPresetPath();
    if (!folder.empty() && folder.back() != '/')
        folder.push_back('/');
    path = folder + "User/" + fileName + ".fxp";
    folderText = "User";
}

// ---- CPresetPool ----

CPresetPool& PresetPool()
{
    static CPresetPool pool;
    return pool;
}

CPresetPool::CPresetPool() : mEntries(std::make_shared<const PresetList>()) { }

PresetSnapshot CPresetPool::Entries() const
{
    const std::lock_guard<std::mutex> lock(mPublishMutex);
    return mEntries;
}

CPresetPool::Snapshot CPresetPool::Current() const
{
    const std::lock_guard<std::mutex> lock(mPublishMutex);
    return Snapshot{mEntries, mGeneration.load(std::memory_order_relaxed),
                    mRevision.load(std::memory_order_relaxed)};
}

void CPresetPool::Publish(std::shared_ptr<PresetList> entries, bool otherEntries)
{
    PresetSnapshot replaced;
    {
        const std::lock_guard<std::mutex> lock(mPublishMutex);
        replaced = std::exchange(mEntries, std::move(entries));
        if (otherEntries)
            mGeneration.fetch_add(1, std::memory_order_release);
        mRevision.fetch_add(1, std::memory_order_release);
    }
    // A list nobody holds any more is freed here, outside the lock readers wait for.
}

void CPresetPool::ScanOnce()
{
    if (mScanned.load(std::memory_order_acquire) != 0)
        return;
    const std::lock_guard<std::mutex> lock(mWriteMutex);
    if (mScanned.load(std::memory_order_relaxed) != 0)
        return;
    AddFolderLocked(GlobalData().GetPresetPath());
    mScanned.store(1, std::memory_order_release);
}

void CPresetPool::Rescan()
{
    const std::lock_guard<std::mutex> lock(mWriteMutex);
    RescanLocked();
}

void CPresetPool::RescanLocked()
{
    auto entries = std::make_shared<PresetList>();
    ScanInto(*entries, GlobalData().GetPresetPath());
    Publish(std::move(entries), true);
    mScanned.store(1, std::memory_order_release);
}

void CPresetPool::Clear()
{
    const std::lock_guard<std::mutex> lock(mWriteMutex);
    Publish(std::make_shared<PresetList>(), true);
    mScanned.store(0, std::memory_order_release);
}

void CPresetPool::scanPresetFolder(const std::string& folder)
{
    const std::lock_guard<std::mutex> lock(mWriteMutex);
    AddFolderLocked(folder);
}

void CPresetPool::AddFolderLocked(const std::string& folder)
{
    auto entries = std::make_shared<PresetList>(*Entries());
    if (ScanInto(*entries, folder))
        Publish(std::move(entries), true);
}

bool CPresetPool::ScanInto(PresetList& entries, const std::string& folder)
{
    std::vector<platform::DirectoryEntry> listing;
    if (folder.empty() || !platform::ListFolder(folder, listing))
        return false;
    ScanFolderEntries(entries, folder);
    SortByName(entries);
    return true;
}

void CPresetPool::ScanFolderEntries(PresetList& entries, const std::string& folder)
{
    std::vector<platform::DirectoryEntry> listing;
    if (!platform::ListFolder(folder, listing))
        return;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base.push_back('/');
    for (const platform::DirectoryEntry& entry : listing) {
        // Hidden entries (and "." and "..") are not presets: among them are the temporary files
        // a store writes beside the preset before renaming it, which would be listed twice or
        // vanish from under the list.
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        const std::string path = base + entry.name;
        if (entry.isFolder) {
            ScanFolderEntries(entries, path);
            continue;
        }
        CPreset preset;
        if (preset.readPresetFile(path))
            entries.push_back(preset);
    }
}

void CPresetPool::SortByName(PresetList& entries)
{
    entries.sort(NameLess); // std::list::sort is stable
}

bool CPresetPool::storeUserPreset(const std::string& name, const uint8_t* chunk,
                                  std::string* failure)
{
    if (chunk == nullptr)
        return false;
    const std::lock_guard<std::mutex> lock(mWriteMutex);
    const PresetSnapshot current = Entries();
    const auto found = std::find_if(current->begin(), current->end(),
                                    [&](const CPreset& entry) { return entry.HasName(name); });
    // Only a file written whole is published: every instance's list keeps showing, and loading,
    // what the preset folder holds.
    if (found != current->end()) {
        CPreset stored = *found;
        stored.SetSound(chunk);
        if (!stored.writePresetFile(failure))
            return false;
        // The same entries with this one's sound replaced: lists handed out keep the old sound.
        auto entries = std::make_shared<PresetList>(*current);
        std::next(entries->begin(), std::distance(current->begin(), found))->SetSound(chunk);
        Publish(std::move(entries), false);
        return true;
    }
    CPreset preset;
    preset.SetUserPath(name);
    preset.SetSound(chunk);
    if (!preset.writePresetFile(failure))
        return false;
    RescanLocked();
    return true;
}
