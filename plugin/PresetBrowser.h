// The preset browser: the preset pool's entries that pass five category filters, as a flat list
// for the editor's browser control; loads the selected preset into the current program and
// supplies random presets to the random-sound command.
//
// Two modes: in browse mode the five category selectors set the filters and every change
// rebuilds the list; in edit mode they read and set the current program's category masks and the
// list keeps the rows of its last rebuild.
//
// Rows refer to entries of the list the process-wide pool published when they were built; the
// browser holds that list, so its rows stay valid whatever other instances store or rescan on
// other threads. Every operation that touches a row first asks whether the pool published since:
// when it holds other entries (another generation), the list is rebuilt (filters kept, no name
// wanted) and the current item goes past the end; when only a stored sound replaced an entry's,
// the rows move to the new list and the walk and the selection stay where they were.
//
// One browser belongs to one plug-in object and is used on that object's user-interface thread:
// the editor's list control, the synth's commands and the plug-in object's constructor.
// Rebuilding allocates.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Random.h"
#include "plugin/PresetPool.h"
#include "plugin/TreeBrowser.h"

class CVSTProgram;
class CVSTSynth;

// One row: the preset's name when the list was built and the pool entry it shows.
class CPresetItem
{
public:
    CPresetItem() = default;
    CPresetItem(std::string text, const CPreset* entry) : name(std::move(text)), preset(entry) { }

    std::string name;
    const CPreset* preset = nullptr;
};

class CPresetBrowser : public CTreeBrowser<CPresetItem>
{
public:
    static constexpr int kFolderColumnWidth = 100;

    CPresetBrowser() : CTreeBrowser(-1) { }
    ~CPresetBrowser() override = default;

    // Wires the browser to the pool, the program bank whose current program edit mode changes,
    // and the plug-in object that loads a selected preset. Any of them may be null (then the list
    // stays empty, nothing is loaded or edited).
    void Attach(CPresetPool* pool, CVSTProgram* bank, CVSTSynth* synth);

    // ---- CBrowser ----
    void First() override;
    void Next() override;
    // Loads the preset of the selected row into the current program through the plug-in
    // object's set-chunk call. False (changed untouched) with no row selected; false (changed
    // set) when the index is past the last row.
    bool SelectItem() override;
    bool AtEnd() override;
    int Depth() override;
    int ItemCount() override;
    int ChildCount() override;
    int GetColumnWidth(int column) override { return column == 1 ? kFolderColumnWidth : 0; }
    // Column 0 the preset's name, 1 its folder text, others "".
    const char* GetName(int column) override;

    // ---- The preset list ----
    // Rebuilds the rows from the pool under the filters; the last row named exactly `name`
    // becomes the selected row (found). Without such a row the selected index stays as it was.
    void rebuildPresetList(const std::string& name);
    // Browse mode on clears all five filters and rebuilds (even when it was already on); edit
    // mode changes nothing else.
    void SetBrowseMode(bool on);
    bool IsBrowseMode() const { return mBrowseMode != 0; }
    // Browse mode: filter k becomes the mask and the list is rebuilt. Edit mode: the current
    // program's attribute word k becomes the mask (24 bits) and the list stays. k outside 0..4:
    // nothing.
    void SetCategoryFilter(int k, uint32_t mask);
    // Filter k in browse mode, the current program's attribute word k in edit mode; 0 for k
    // outside 0..4.
    uint32_t GetCategoryFilter(int k) const;
    // Whether the last selection or rebuild found the wanted row.
    bool Found() const { return mFound != 0; }

    // The program chunk (1220 bytes) of a random row's preset, null when the list is empty. The
    // current item stays on that row. The chunk stays valid until this browser's list is next
    // rebuilt.
    const uint8_t* PickRandom();
    // Restarts this browser's generator (each browser has its own sequence).
    void SeedRandom(uint32_t seed) { mRandom.Seed(seed); }

private:
    // Follows the pool when it published since the rows were made: true when the list was
    // rebuilt (the current item is then past the end), false when it was current or only moved
    // to the pool's new list of the same entries.
    bool RefreshIfStale();
    // Makes the rows from the published entries under the filters; with a wanted name, the last
    // row of that name becomes the selected one (found).
    void Fill(CPresetPool::Snapshot published, const std::string* wanted);
    // The current item's row, -1 past the end.
    int CurrentRow();

    CPresetPool* mPool = nullptr;
    CVSTProgram* mBank = nullptr;
    CVSTSynth* mSynth = nullptr;
    uint8_t mBrowseMode = 1;
    uint8_t mFound = 0;
    uint32_t mFilters[kCategoryTypes] = {};
    PresetSnapshot mEntries;  // the pool's list the rows point into
    uint32_t mGeneration = 0; // the pool generation the rows were built at
    uint32_t mRevision = 0;   // ... and its revision
    CRandom mRandom;
};
