// The preset browser: filtered list of the preset pool, browse and edit modes, loading a row
// into the current program, random presets.
#include "plugin/PresetBrowser.h"

#include <cstring>

#include "plugin/VSTProgram.h"
#include "plugin/VSTSynth.h"

void CPresetBrowser::Attach(CPresetPool* pool, CVSTProgram* bank, CVSTSynth* synth)
{
    m_pool = pool;
    m_bank = bank;
    m_synth = synth;
    m_items.Clear();
    m_current = m_items.End();
    m_generation = 0;
}

bool CPresetBrowser::RefreshIfStale()
{
    if (m_pool == nullptr || m_generation == m_pool->Generation())
        return false;
    // Another instance (or a store through another path) rescanned the pool: the rows point at
    // destroyed entries. Rebuild before anything reads them; a walk in progress ends.
    rebuildPresetList(std::string());
    return true;
}

void CPresetBrowser::rebuildPresetList(const std::string& name)
{
    m_found = 0;
    m_items.Clear();
    m_current = m_items.End();
    if (m_pool == nullptr)
        return;
    int row = 0;
    for (const CPreset& entry : m_pool->Entries()) {
        if (!entry.Matches(m_filters[0], m_filters[1], m_filters[2], m_filters[3], m_filters[4]))
            continue;
        m_items.InsertBefore(m_items.End(), CPresetItem(entry.GetName(), &entry));
        // Several rows with the wanted name: the last one wins.
        if (entry.GetName() == name) {
            m_selected = row;
            m_found = 1;
        }
        ++row;
    }
    m_generation = m_pool->Generation();
}

void CPresetBrowser::First()
{
    RefreshIfStale();
    m_current = m_items.Begin();
}

void CPresetBrowser::Next()
{
    if (RefreshIfStale() || !CurrentIsRow())
        return;
    m_current.Next();
}

bool CPresetBrowser::AtEnd()
{
    if (RefreshIfStale())
        return true;
    return !CurrentIsRow();
}

void CPresetBrowser::WalkTo(int rows)
{
    m_current = m_items.Begin();
    for (int i = 0; i < rows && CurrentIsRow(); ++i)
        m_current.Next();
}

bool CPresetBrowser::SelectItem()
{
    m_found = 0;
    if (m_selected < 0)
        return false;
    RefreshIfStale();
    WalkTo(m_selected);
    if (CurrentIsRow()) {
        m_found = 1;
        const CPreset* preset = m_current->preset;
        if (m_synth != nullptr && preset != nullptr) {
            // The set-chunk call takes a writable buffer; the pool's copy stays untouched. The
            // real size goes with it.
            uint8_t chunk[kPresetChunkSize];
            std::memcpy(chunk, preset->GetChunk(), sizeof(chunk));
            m_synth->setChunk(chunk, static_cast<VstInt32>(sizeof(chunk)), true);
        }
    }
    changed = 1;
    return m_found != 0;
}

int CPresetBrowser::Depth()
{
    if (RefreshIfStale() || !CurrentIsRow())
        return 0;
    return m_items.Depth(m_current);
}

int CPresetBrowser::ItemCount()
{
    RefreshIfStale();
    return m_items.Size();
}

int CPresetBrowser::ChildCount()
{
    if (RefreshIfStale() || !CurrentIsRow())
        return 0;
    return m_items.ChildCount(m_current);
}

const char* CPresetBrowser::GetName(int column)
{
    if (RefreshIfStale() || !CurrentIsRow())
        return "";
    const CPresetItem& item = *m_current;
    if (column == 0)
        return item.name.c_str();
    if (column == 1 && item.preset != nullptr)
        return item.preset->GetFolderText().c_str();
    return "";
}

void CPresetBrowser::SetBrowseMode(bool on)
{
    if (!on) {
        m_browseMode = 0;
        return;
    }
    m_browseMode = 1;
    for (uint32_t& f : m_filters)
        f = 0;
    rebuildPresetList(std::string());
}

void CPresetBrowser::SetCategoryFilter(int k, uint32_t mask)
{
    if (k < 0 || k >= kCategoryTypes)
        return;
    if (m_browseMode != 0) {
        m_filters[k] = mask;
        rebuildPresetList(std::string());
    } else if (m_bank != nullptr) {
        m_bank->SetAttribute(k, mask);
    }
}

uint32_t CPresetBrowser::GetCategoryFilter(int k) const
{
    if (k < 0 || k >= kCategoryTypes)
        return 0;
    if (m_browseMode != 0)
        return m_filters[k];
    return m_bank != nullptr ? m_bank->GetAttribute(k) : 0;
}

const uint8_t* CPresetBrowser::PickRandom()
{
    RefreshIfStale();
    const int n = m_items.Size();
    if (n == 0)
        return nullptr;
    const int r = m_random.Next() % n;
    WalkTo(r);
    if (!CurrentIsRow() || m_current->preset == nullptr)
        return nullptr;
    return m_current->preset->GetChunk();
}
