// The shared tables of built-in pictures and user slots behind every CGLBitmapCache.
#include "gui/GLBitmapCache.h"

#include "common/sys/OSFile.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

// The built-in pictures in the order they are loaded: knob, mask, arrow, check mark, the fonts,
// the key pictures (C to G by state, then A, B and the black keys), the four further images.
constexpr int32_t kBuiltInIds[] = {1543, 1542, 1846, 1868, 672,  669,  1842, 1843, 1077,
                                   1085, 1092, 1078, 1086, 1093, 1079, 1087, 1094, 1080,
                                   1088, 1095, 1081, 1089, 1096, 1083, 1084, 1091, 1082,
                                   1090, 1097, 1099, 1098, 1823, 1824, 1825, 1826};
constexpr size_t kBuiltInCount = std::size(kBuiltInIds);
static_assert(kBuiltInCount == 4 + 4 + 23 + 4);

struct UserSlot
{
    CGLBitmap bitmap;
    char name[CGLBitmapCache::kNameSize] = {};
    bool free = true;
    bool used = false;
};

struct SharedTables
{
    std::array<CGLBitmap, kBuiltInCount> builtIn;
    std::array<UserSlot, CGLBitmapCache::kSlotCount> slots;

    SharedTables()
    {
        for (size_t i = 0; i < kBuiltInCount; ++i)
            builtIn[i].LoadResource(kBuiltInIds[i]);
    }
};

// Built on first use; the language makes the first construction thread-safe, so two editors
// opening at once build the tables exactly once.
SharedTables& Shared()
{
    static SharedTables tables;
    return tables;
}

// The lock of the user slots (see the header): recursive, since a layout load holds it around
// slot operations that take it too.
std::recursive_mutex& SlotMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

bool ValidSlot(int32_t id)
{
    return id >= 1 && id < CGLBitmapCache::kSlotCount;
}

void CopyName(char (&out)[CGLBitmapCache::kNameSize], const char* name)
{
    std::snprintf(out, sizeof out, "%s", name != nullptr ? name : "");
}

bool SameName(const UserSlot& slot, const char (&name)[CGLBitmapCache::kNameSize])
{
    return std::strcmp(slot.name, name) == 0;
}

} // namespace

CGLBitmapCache::SlotLock::SlotLock()
{
    SlotMutex().lock();
}

CGLBitmapCache::SlotLock::~SlotLock()
{
    SlotMutex().unlock();
}

CGLBitmapCache::CGLBitmapCache()
{
    Shared();
}

CGLBitmap* CGLBitmapCache::GetResourceBitmap(int32_t id)
{
    for (size_t i = 0; i < kBuiltInCount; ++i)
        if (kBuiltInIds[i] == id)
            return &Shared().builtIn[i];
    return nullptr;
}

CGLBitmap* CGLBitmapCache::GetFontBitmap(int32_t n)
{
    n = n < 0 ? 0 : (n > 3 ? 3 : n);
    return GetResourceBitmap(kFontIds[n]);
}

CGLBitmap* CGLBitmapCache::GetKnobImage()
{
    return GetResourceBitmap(kKnobImageId);
}
CGLBitmap* CGLBitmapCache::GetKnobMask()
{
    return GetResourceBitmap(kKnobMaskId);
}
CGLBitmap* CGLBitmapCache::GetArrowBitmap()
{
    return GetResourceBitmap(kArrowId);
}
CGLBitmap* CGLBitmapCache::GetCheckBitmap()
{
    return GetResourceBitmap(kCheckId);
}

int32_t CGLBitmapCache::GetKeyResourceId(int32_t note, int32_t state)
{
    // Place of each note in the octave among the white keys, -1 for black keys.
    constexpr int8_t kWhiteIndex[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
    const int32_t k = note % 12; // negative for negative notes: a black-key picture
    const int32_t white = k >= 0 ? kWhiteIndex[k] : -1;
    if (white < 0)
        return state == 0 ? kBlackKeyUpId : kBlackKeyDownId;
    return kWhiteKeyIds[white][(state >= 0 && state <= 2) ? state : 0];
}

CGLBitmap* CGLBitmapCache::GetKeyBitmap(int32_t note, int32_t state)
{
    return GetResourceBitmap(GetKeyResourceId(note, state));
}

CGLBitmap* CGLBitmapCache::GetUserBitmap(int32_t id)
{
    if (!ValidSlot(id) || Shared().slots[id].free)
        return nullptr;
    return &Shared().slots[id].bitmap;
}

bool CGLBitmapCache::GetUserBitmapName(int32_t id, char name[kNameSize])
{
    std::snprintf(name, kNameSize, "%s", "<empty>");
    if (!ValidSlot(id))
        return false;
    const SlotLock lock;
    const UserSlot& slot = Shared().slots[id];
    if (slot.free || slot.name[0] == '\0')
        return false;
    std::snprintf(name, kNameSize, "%s", slot.name);
    return true;
}

void CGLBitmapCache::FreeUserBitmap(int32_t id)
{
    if (!ValidSlot(id))
        return;
    const SlotLock lock;
    if (Shared().slots[id].free)
        return;
    UserSlot& slot = Shared().slots[id];
    slot.bitmap.Release();
    slot.free = true;
}

int32_t CGLBitmapCache::LoadUserBitmap(const char* name, const char* path)
{
    if (name == nullptr || path == nullptr)
        return 0;
    // Names are kept cut to 63 characters; they compare as exact, case-sensitive texts.
    char key[kNameSize];
    CopyName(key, name);
    const SlotLock lock;
    auto& slots = Shared().slots;
    int32_t id = 0;
    for (int32_t i = 1; i < kSlotCount && id == 0; ++i)
        if (slots[i].name[0] != '\0' && std::strcmp(slots[i].name, key) == 0)
            id = i;
    for (int32_t i = 1; i < kSlotCount && id == 0; ++i)
        if (slots[i].free)
            id = i;
    if (id == 0)
        return 0;

    // Read into a picture of its own first: a file that fails leaves the slot as it was.
    OSFile file;
    if (!file.Open(path, "rb"))
        return 0;
    CGLBitmap incoming;
    if (!incoming.ReadBMP(file))
        return 0;
    StoreUserBitmap(id, key, incoming);
    return id;
}

bool CGLBitmapCache::StoreUserBitmap(int32_t id, const char* name, CGLBitmap& picture)
{
    if (!ValidSlot(id))
        return false;
    char key[kNameSize];
    CopyName(key, name);
    const bool empty = !picture.IsLoaded();
    {
        const SlotLock lock;
        UserSlot& slot = Shared().slots[id];
        // The same name and picture again (every editor loads the same layout): no byte of the
        // slot is written, so an editor drawing from it on another thread reads it undisturbed.
        const bool same = SameName(slot, key) &&
                          (empty ? slot.free : !slot.free && slot.bitmap.IsSameImage(picture));
        if (!same) {
            CopyName(slot.name, key);
            if (empty)
                slot.bitmap.Release();
            else
                slot.bitmap.Swap(picture);
            slot.free = empty;
        }
    }
    // The slot's old picture after a swap, or the picture the slot did not need.
    picture.Release();
    return true;
}

CGLBitmap* CGLBitmapCache::PrepareUserBitmap(int32_t id, const char* name)
{
    if (!ValidSlot(id))
        return nullptr;
    const SlotLock lock;
    UserSlot& slot = Shared().slots[id];
    CopyName(slot.name, name);
    slot.free = false;
    slot.bitmap.Release();
    return &slot.bitmap;
}

bool CGLBitmapCache::IsUserBitmapUsed(int32_t id) const
{
    if (!ValidSlot(id))
        return false;
    const SlotLock lock;
    return Shared().slots[id].used;
}

void CGLBitmapCache::SetUserBitmapUsed(int32_t id, bool used)
{
    if (!ValidSlot(id))
        return;
    const SlotLock lock;
    Shared().slots[id].used = used;
}

bool CGLBitmapCache::IsUserBitmapFree(int32_t id) const
{
    if (!ValidSlot(id))
        return true;
    const SlotLock lock;
    return Shared().slots[id].free;
}
