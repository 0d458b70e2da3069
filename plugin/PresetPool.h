// The preset pool: every program file found below the preset folder, shared by all plug-in
// instances of the process, tagged by the five category vocabularies (tables/PresetCategories.h).
//
// User-interface thread only (plug-in construction, the store-sound command, the preset
// browsers); no lock. A rescan destroys every entry and bumps Generation(): a browser whose rows
// were built at another generation must rebuild before it touches a row again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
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
    // Writes the chunk to the path as a program file with an all-zero name field. False when
    // the file could not be created or written completely (nothing is then claimed to exist).
    bool writePresetFile() const;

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

class CPresetPool
{
public:
    CPresetPool() = default;
    virtual ~CPresetPool() = default;
    CPresetPool(const CPresetPool&) = delete;
    CPresetPool& operator=(const CPresetPool&) = delete;

    // Scans the preset folder the first time only.
    void ScanOnce();
    // Destroys every entry and scans the preset folder again.
    void Rescan();
    // Adds the presets of the folder and its sub-folders, then sorts the whole list by name
    // (unsigned bytes, stable). An unreadable folder adds nothing and sorts nothing.
    void scanPresetFolder(const std::string& folder);
    // Stores the sound under the name: overwrites the first entry with that name, else writes a
    // new user preset and rescans. False when the file could not be written.
    bool storeUserPreset(const std::string& name, const uint8_t* chunk);

    const std::list<CPreset>& Entries() const { return mEntries; }
    bool IsScanned() const { return mScanned != 0; }
    // Changes whenever the entries are destroyed.
    uint32_t Generation() const { return mGeneration; }

private:
    void ScanFolderEntries(const std::string& folder);
    void SortByName();

    std::list<CPreset> mEntries;
    uint8_t mScanned = 0;
    uint32_t mGeneration = 1;
};

// The process-wide pool.
CPresetPool& PresetPool();
