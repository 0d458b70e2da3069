// The process-wide MIDI-learn map and its stored form.
#include "engine/MIDILearnMap.h"

namespace {
// One row of the built-in map: a controller number and the group and index it drives.
struct BuiltInEntry
{
    int controller, group, index;
};

// Controllers the built-in map gives a parameter. 11, 14..24, 26..28 and 52..55 point at part
// parameter 0, which no control and no engine slot uses: they are taken but do nothing.
constexpr BuiltInEntry kBuiltIn[] = {
    {5, 0, 40}, {12, 0, 22}, {13, 0, 50}, {25, 0, 51}, {29, 0, 20}, {30, 0, 103},
    {44, 0, 8}, {45, 0, 9},  {46, 0, 10}, {47, 0, 11}, {11, 0, 0},  {14, 0, 0},
    {15, 0, 0}, {16, 0, 0},  {17, 0, 0},  {18, 0, 0},  {19, 0, 0},  {20, 0, 0},
    {21, 0, 0}, {22, 0, 0},  {23, 0, 0},  {24, 0, 0},  {26, 0, 0},  {27, 0, 0},
    {28, 0, 0}, {52, 0, 0},  {53, 0, 0},  {54, 0, 0},  {55, 0, 0},
};
// The row count is checked at compile time, so adding or removing a row also needs this number
// changed.
static_assert(sizeof(kBuiltIn) / sizeof(kBuiltIn[0]) == 29, "built-in map rows");

// Index halves start after the 128 two-byte groups: controller 3's index bytes sit at 262 and 263.
constexpr size_t kIndexOffset = 256;
} // namespace

CMIDILearnMap& CMIDILearnMap::Instance()
{
    // A function-local static is built once, on the first call, and every plug-in instance gets
    // the same object.
    static CMIDILearnMap map;
    return map;
}

CMIDILearnMap::CMIDILearnMap()
{
    RestoreBuiltIn();
}

uint32_t CMIDILearnMap::Pack(int group, int index)
{
    // The group goes in the low 16 bits and the index in the high 16, each truncated. Pack(-1, 0)
    // gives 0x0000FFFF, and Pack(-1, -1) gives 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<uint16_t>(group)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(index)) << 16);
}

int CMIDILearnMap::GroupOf(uint32_t entry)
{
    // Casting to int16_t sign-extends the half, so 0xFFFF reads back as -1.
    return static_cast<int16_t>(static_cast<uint16_t>(entry & 0xFFFFu));
}

int CMIDILearnMap::IndexOf(uint32_t entry)
{
    return static_cast<int16_t>(static_cast<uint16_t>(entry >> 16));
}

bool CMIDILearnMap::Matches(uint32_t entry, int group, int index) const
{
    return GroupOf(entry) == group && IndexOf(entry) == index;
}

void CMIDILearnMap::RestoreBuiltIn()
{
    // Every controller is first cleared to (-1, 0), so only the table's controllers end up mapped.
    // The stores are separate, so a concurrent reader may see some entries restored and others not
    // yet.
    for (auto& e : mEntries)
        e.store(Pack(-1, 0), std::memory_order_relaxed);
    for (const BuiltInEntry& b : kBuiltIn)
        mEntries[b.controller].store(Pack(b.group, b.index), std::memory_order_relaxed);
}

void CMIDILearnMap::GetEntry(int controller, int& group, int& index) const
{
    // The defaults are set before the range check, so an out-of-range controller reads as
    // unmapped.
    group = -1;
    index = 0;
    if (controller < 0 || controller >= kControllers)
        return;
    const uint32_t e = mEntries[controller].load(std::memory_order_relaxed);
    group = GroupOf(e);
    index = IndexOf(e);
}

bool CMIDILearnMap::Lookup(int controller, int& group, int& index) const
{
    GetEntry(controller, group, index);
    if (group < 0)
        return false;
    // Only group 0 is bounds-checked. Other non-negative groups pass with any index.
    if (group == 0 && (index < 0 || index >= kPartParameters))
        return false;
    return true;
}

void CMIDILearnMap::Assign(int controller, int group, int index)
{
    if (controller < 0 || controller >= kControllers)
        return;
    mEntries[controller].store(Pack(group, index), std::memory_order_relaxed);
}

void CMIDILearnMap::Forget(int group, int index)
{
    // Forget writes (-1, -1) rather than RestoreBuiltIn's (-1, 0); Lookup treats both as unmapped.
    const uint32_t cleared = Pack(-1, -1);
    for (auto& e : mEntries) {
        // compare_exchange_weak may fail spuriously and reloads old on failure. The loop ends once
        // the swap succeeds or the entry no longer matches.
        uint32_t old = e.load(std::memory_order_relaxed);
        // Only an entry that still holds the parameter is cleared: a mapping the audio thread
        // learned in the meantime stays.
        while (Matches(old, group, index) &&
               !e.compare_exchange_weak(old, cleared, std::memory_order_relaxed)) { }
    }
}

int CMIDILearnMap::Find(int group, int index) const
{
    // The scan runs upward from controller 0, so the lowest match wins.
    for (int c = 0; c < kControllers; ++c)
        if (Matches(mEntries[c].load(std::memory_order_relaxed), group, index))
            return c;
    return -1;
}

bool CMIDILearnMap::AssignController(int group, int index, int controller)
{
    if (controller < -1 || controller >= kControllers)
        return false;
    // Forget and Assign are separate stores, so a reader may briefly find the parameter unmapped.
    Forget(group, index);
    if (controller >= 0)
        Assign(controller, group, index);
    return true;
}

std::array<uint8_t, CMIDILearnMap::kFileSize> CMIDILearnMap::ToBytes() const
{
    std::array<uint8_t, kFileSize> bytes{};
    for (int c = 0; c < kControllers; ++c) {
        const uint32_t e = mEntries[c].load(std::memory_order_relaxed);
        // Controller 5 mapped to (0, 40) writes 0 and 0 to bytes 10 and 11, and 40 and 0 to bytes
        // 266 and 267.
        const size_t at = static_cast<size_t>(c) * 2;
        bytes[at] = static_cast<uint8_t>(e & 0xFFu);
        bytes[at + 1] = static_cast<uint8_t>((e >> 8) & 0xFFu);
        bytes[kIndexOffset + at] = static_cast<uint8_t>((e >> 16) & 0xFFu);
        bytes[kIndexOffset + at + 1] = static_cast<uint8_t>((e >> 24) & 0xFFu);
    }
    return bytes;
}

void CMIDILearnMap::FromBytes(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr)
        return;
    if (count > kFileSize)
        count = kFileSize;
    // Byte k of the stored form sits at bit position 8 * (k % 2) of the group half (k < 256) or
    // of the index half of controller (k % 256) / 2.
    for (int c = 0; c < kControllers; ++c) {
        // Starting from the current word is what lets bytes the data doesn't reach keep their old
        // values.
        uint32_t e = mEntries[c].load(std::memory_order_relaxed);
        const size_t at = static_cast<size_t>(c) * 2;
        // Slot b matches byte b of the packed word, so the shift is 8 * b.
        const size_t offsets[4] = {at, at + 1, kIndexOffset + at, kIndexOffset + at + 1};
        bool changed = false;
        for (int b = 0; b < 4; ++b) {
            // With count 300, every group is loaded, but only controllers 0..21 get their index
            // bytes (up to 298 and 299); controllers 22 and up keep their old index.
            if (offsets[b] >= count)
                continue;
            const uint32_t shift = 8u * static_cast<uint32_t>(b);
            e = (e & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[offsets[b]]) << shift);
            changed = true;
        }
        // Each entry changes in one store, but the map as a whole may be part old and part new
        // while loading.
        if (changed)
            mEntries[c].store(e, std::memory_order_relaxed);
    }
}
