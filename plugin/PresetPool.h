// The preset pool: every program file found below the preset folder, shared by all plug-in
// instances of the process, tagged by the five category vocabularies (tables/PresetCategories.h).
//
// Instances may be built, browse and store on any threads at once (hosts build instances on
// worker threads while loading a session or scanning plug-ins). The pool therefore never changes
// a list of entries it has handed out: a scan, a rescan or a store builds a new list and
// publishes it, and whoever holds an older list (a browser's rows point into it) keeps it whole
// for as long as it holds it. Scans and stores take turns under one lock, held through their file
// reading and writing; taking the current list waits only for a publication in progress. The
// first scan of the process happens once, whichever instances arrive at it together.
//
// Generation() changes whenever a list with other entries is published (scan, rescan, clear): a
// browser whose rows were built at another generation rebuilds before it touches a row again.
// Revision() changes with every publication, also when a store replaced the sound of an entry
// in a list of the same entries.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "tables/PresetCategories.h"

inline constexpr size_t kPresetChunkSize = 1220; // one program chunk
inline constexpr size_t kPresetFileHeaderSize = 60;
inline constexpr size_t kPresetNameOffset = 4;           // the record's name inside the chunk
inline constexpr size_t kPresetNameSize = 32;            // the record's name field: 31 characters
inline constexpr size_t kPresetAttributeOffset = 1188;   // attribute words of the current record
inline constexpr size_t kPresetOldAttributeOffset = 932; // ... of the older record (file version 1)

// The sound of a preset: one program chunk.
class CSoundParam
{
public:
    virtual ~CSoundParam() = default;
    uint8_t chunk[kPresetChunkSize] = {};
};

class CPreset
{
public:
    CPreset() = default;
    CPreset(const CPreset&) = default;
    CPreset& operator=(const CPreset&) = default;
    virtual ~CPreset() = default;

    // Reads a program file: false when it does not open or its header is not a program file of
    // ours. The chunk is zeroed and filled with what the file holds (up to one chunk).
    bool readPresetFile(const std::string& path);
    // Writes the chunk to the path as a program file with an all-zero name field; a file already
    // there is replaced only by a file written whole. False when it was not (the older file is
    // then unchanged); *failure (when given) says why.
    bool writePresetFile(std::string* failure = nullptr) const;

    bool HasName(const std::string& text) const { return name == text; }
    // True when every non-zero filter shares at least one bit with the matching mask.
    bool Matches(uint32_t f0, uint32_t f1, uint32_t f2, uint32_t f3, uint32_t f4) const;
    // Copies one chunk; the masks stay as they were.
    void SetSound(const uint8_t* chunk);
    // Name as given; path "<preset folder>/User/<file name>.fxp", the file name made from at
    // most the first 31 characters without leading blanks, anything but ASCII letters, digits,
    // "(" and ")" becoming a blank.
    void SetUserPath(const std::string& text);

    const std::string& GetName() const { return name; }
    const std::string& GetPath() const { return path; }
    const std::string& GetFolderText() const { return folderText; }
    uint32_t GetMask(int k) const { return (k >= 0 && k < kCategoryTypes) ? masks[k] : 0; }
    const uint8_t* GetChunk() const { return sound.chunk; }

    std::string name;
    std::string path;
    std::string folderText; // the sub-folder below the preset folder ("" at its top)
    uint32_t masks[kCategoryTypes] = {};
    CSoundParam sound;
};

// The entries of the pool as published once: never changed afterwards, alive while held.
using PresetList = std::list<CPreset>;
using PresetSnapshot = std::shared_ptr<const PresetList>;

class CPresetPool
{
public:
    // The current entries with the generation and revision they were published under.
    struct Snapshot
    {
        PresetSnapshot entries;
        uint32_t generation = 0;
        uint32_t revision = 0;
    };

    CPresetPool();
    virtual ~CPresetPool() = default;
    CPresetPool(const CPresetPool&) = delete;
    CPresetPool& operator=(const CPresetPool&) = delete;

    // Scans the preset folder the first time only; callers that arrive while the first scan runs
    // wait for it.
    void ScanOnce();
    // Replaces every entry with a new scan of the preset folder.
    void Rescan();
    // Empties the pool and marks it not scanned, as at load: for tests that start the first scan
    // of the process again.
    void Clear();
    // Adds the presets of the folder and its sub-folders, then sorts the whole list by name
    // (unsigned bytes, stable). Hidden files and folders (names beginning with '.') are passed
    // over. An unreadable folder adds nothing and sorts nothing.
    void scanPresetFolder(const std::string& folder);
    // Stores the sound under the name: writes the file of the first entry with that name and
    // replaces its sound, else writes a new user preset and rescans. False when the file could
    // not be written: nothing is then published (every list, entry and counter as before, the
    // older file unchanged) and *failure (when given) says why.
    bool storeUserPreset(const std::string& name, const uint8_t* chunk,
                         std::string* failure = nullptr);

    // The current entries (never null).
    PresetSnapshot Entries() const;
    // The current entries, generation and revision, taken together.
    Snapshot Current() const;
    bool IsScanned() const { return mScanned.load(std::memory_order_acquire) != 0; }
    // Changes whenever a list with other entries is published.
    uint32_t Generation() const { return mGeneration.load(std::memory_order_acquire); }
    // Changes whenever any list is published.
    uint32_t Revision() const { return mRevision.load(std::memory_order_acquire); }

private:
    // These run with mWriteMutex held. AddFolderLocked publishes the current entries with the
    // presets of the folder added (nothing when the folder cannot be listed).
    void RescanLocked();
    void AddFolderLocked(const std::string& folder);
    void Publish(std::shared_ptr<PresetList> entries, bool otherEntries);

    // Adds the presets of the folder and its sub-folders and sorts the list; false (nothing
    // added or sorted) when the folder cannot be listed.
    static bool ScanInto(PresetList& entries, const std::string& folder);
    // Appends the presets below the folder in listing order (sub-folders where they are met).
    static void ScanFolderEntries(PresetList& entries, const std::string& folder);
    static void SortByName(PresetList& entries);

    std::mutex mWriteMutex;           // one scan or store at a time
    mutable std::mutex mPublishMutex; // the published list and its counters
    PresetSnapshot mEntries;
    std::atomic<uint8_t> mScanned{0};
    std::atomic<uint32_t> mGeneration{1};
    std::atomic<uint32_t> mRevision{1};
};

// The process-wide pool.
CPresetPool& PresetPool();
