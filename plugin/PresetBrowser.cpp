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
    mGeneration = 0;
}

bool CPresetBrowser::RefreshIfStale()
{
    if (mPool == nullptr || mGeneration == mPool->Generation())
        return false;
    // Another instance (or a store through another path) rescanned the pool: the rows point at
    // destroyed entries. Rebuild before anything reads them; a walk in progress ends.
    rebuildPresetList(std::string());
    return true;
}

void CPresetBrowser::rebuildPresetList(const std::string& name)
{
    mFound = 0;
    mItems.Clear();
    mCurrent = mItems.End();
    if (mPool == nullptr)
        return;
    int row = 0;
    for (const CPreset& entry : mPool->Entries()) {
        if (!entry.Matches(mFilters[0], mFilters[1], mFilters[2], mFilters[3], mFilters[4]))
            continue;
        mItems.InsertBefore(mItems.End(), CPresetItem(entry.GetName(), &entry));
        // Several rows with the wanted name: the last one wins.
        if (entry.GetName() == name) {
            mSelected = row;
            mFound = 1;
        }
        ++row;
    }
    mGeneration = mPool->Generation();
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
