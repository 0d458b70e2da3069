// The preset browser: filtered list of the preset pool, browse and edit modes, loading a row
// into the current program, random presets.
#include "plugin/PresetBrowser.h"

#include <cstring>

#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"

void CPresetBrowser::Attach(CPresetPool* pool, CVSTProgram* bank, CVSTSynth* synth)
{
    mPool = pool;
    mBank = bank;
    mSynth = synth;
    mItems.Clear();
    mCurrent = mItems.End();
    mEntries.reset();
    mGeneration = 0;
    mRevision = 0;
}

bool CPresetBrowser::RefreshIfStale()
{
    if (mPool == nullptr || mRevision == mPool->Revision())
        return false;
    CPresetPool::Snapshot published = mPool->Current();
    if (published.generation != mGeneration) {
        // Another instance (or a store through another path) rescanned the pool: the rows still
        // point into the list this browser holds, but it is no longer the pool's. Rebuild before
        // anything reads them; a walk in progress ends.
        mFound = 0;
        const std::string none;
        Fill(std::move(published), &none);
        return true;
    }
    // The same entries, one with a newly stored sound: the same rows, now on the new list.
    const int row = CurrentRow();
    Fill(std::move(published), nullptr);
    WalkTo(row);
    return false;
}

void CPresetBrowser::rebuildPresetList(const std::string& name)
{
    mFound = 0;
    if (mPool == nullptr) {
        mItems.Clear();
        mCurrent = mItems.End();
        return;
    }
    Fill(mPool->Current(), &name);
}

void CPresetBrowser::Fill(CPresetPool::Snapshot published, const std::string* wanted)
{
    mItems.Clear();
    mCurrent = mItems.End();
    int row = 0;
    for (const CPreset& entry : *published.entries) {
        if (!entry.Matches(mFilters[0], mFilters[1], mFilters[2], mFilters[3], mFilters[4]))
            continue;
        mItems.InsertBefore(mItems.End(), CPresetItem(entry.GetName(), &entry));
        // Several rows with the wanted name: the last one wins.
        if (wanted != nullptr && entry.GetName() == *wanted) {
            mSelected = row;
            mFound = 1;
        }
        ++row;
    }
    // Held after the rows are made: the list the old rows pointed into may go only now.
    mEntries = std::move(published.entries);
    mGeneration = published.generation;
    mRevision = published.revision;
}

int CPresetBrowser::CurrentRow()
{
    if (!CurrentIsItem())
        return -1;
    int row = 0;
    for (auto it = mItems.Begin(); it != mCurrent && it != mItems.End(); it.Next())
        ++row;
    return row;
}

void CPresetBrowser::First()
{
    RefreshIfStale();
    mCurrent = mItems.Begin();
}

void CPresetBrowser::Next()
{
    if (RefreshIfStale() || !CurrentIsItem())
        return;
    mCurrent.Next();
}

bool CPresetBrowser::AtEnd()
{
    if (RefreshIfStale())
        return true;
    return !CurrentIsItem();
}

bool CPresetBrowser::SelectItem()
{
    mFound = 0;
    if (mSelected < 0)
        return false;
    RefreshIfStale();
    WalkTo(mSelected);
    if (CurrentIsItem()) {
        mFound = 1;
        const CPreset* preset = mCurrent->preset;
        if (mSynth != nullptr && preset != nullptr) {
            // The set-chunk call takes a writable buffer; the pool's copy stays untouched. The
            // real size goes with it.
            uint8_t chunk[kPresetChunkSize];
            std::memcpy(chunk, preset->GetChunk(), sizeof(chunk));
            mSynth->setChunk(chunk, static_cast<VstInt32>(sizeof(chunk)), true);
        }
    }
    changed = 1;
    return mFound != 0;
}

int CPresetBrowser::Depth()
{
    if (RefreshIfStale() || !CurrentIsItem())
        return 0;
    return mItems.Depth(mCurrent);
}

int CPresetBrowser::ItemCount()
{
    RefreshIfStale();
    return mItems.Size();
}

int CPresetBrowser::ChildCount()
{
    if (RefreshIfStale() || !CurrentIsItem())
        return 0;
    return mItems.ChildCount(mCurrent);
}

const char* CPresetBrowser::GetName(int column)
{
    if (RefreshIfStale() || !CurrentIsItem())
        return "";
    const CPresetItem& item = *mCurrent;
    if (column == 0)
        return item.name.c_str();
    if (column == 1 && item.preset != nullptr)
        return item.preset->GetFolderText().c_str();
    return "";
}

void CPresetBrowser::SetBrowseMode(bool on)
{
    if (!on) {
        mBrowseMode = 0;
        return;
    }
    mBrowseMode = 1;
    for (uint32_t& f : mFilters)
        f = 0;
    rebuildPresetList(std::string());
}

void CPresetBrowser::SetCategoryFilter(int k, uint32_t mask)
{
    if (k < 0 || k >= kCategoryTypes)
        return;
    if (mBrowseMode != 0) {
        mFilters[k] = mask;
        rebuildPresetList(std::string());
    } else if (mBank != nullptr) {
        mBank->SetAttribute(k, mask);
    }
}

uint32_t CPresetBrowser::GetCategoryFilter(int k) const
{
    if (k < 0 || k >= kCategoryTypes)
        return 0;
    if (mBrowseMode != 0)
        return mFilters[k];
    return mBank != nullptr ? mBank->GetAttribute(k) : 0;
}

const uint8_t* CPresetBrowser::PickRandom()
{
    RefreshIfStale();
    const int n = mItems.Size();
    if (n == 0)
        return nullptr;
    const int r = mRandom.Next() % n;
    WalkTo(r);
    if (!CurrentIsItem() || mCurrent->preset == nullptr)
        return nullptr;
    return mCurrent->preset->GetChunk();
}
