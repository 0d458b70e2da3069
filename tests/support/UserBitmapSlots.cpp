// The user picture slots of the bitmap cache are process-wide: tests start and end with them free.
#include "support/UserBitmapSlots.h"

#include "gui/GLBitmapCache.h"

#include <cstdint>

void FreeAllUserBitmaps()
{
    CGLBitmapCache cache;
    for (int32_t id = 1; id < CGLBitmapCache::kSlotCount; ++id) {
        cache.FreeUserBitmap(id);
        cache.SetUserBitmapUsed(id, false);
    }
}
