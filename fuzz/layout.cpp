// Fuzz target: a data folder's editor layout file read by the view manager as the editor reads it
// when it opens. Every object it keeps names a picture slot or none, no more objects are kept
// than a layout may hold, and the pictures it kept stay within the load's budget.
#include <cstdint>
#include <string>

#include "editor/EditorObjectClasses.h"
#include "fuzz/FuzzSupport.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/GUIResource.h"
#include "gui/UnifiedDC.h"
#include "tables/ParameterTable.h"

namespace {

// The object classes, the parameter table and a drawing surface: made once per process.
CUnifiedDC& Renderer()
{
    static CUnifiedDC* renderer = [] {
        BuildParameterTable();
        RegisterEditorObjectClasses();
        auto* r = new CUnifiedDC;
        r->CreateOffscreen(960, 650, 24);
        return r;
    }();
    return *renderer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::DataFolder() + GUIResource::kFileName;
    CUnifiedDC& renderer = Renderer();
    fuzz::WriteFile(path, data, size);
    CGLBitmapCache cache;
    {
        GUIHead head(&renderer, nullptr);
        head.LoadLayout();
        if (head.GetObjects().size() > static_cast<size_t>(GUIResource::kMaxObjects))
            fuzz::Fail("a layout keeps more objects than a layout may hold");
        for (const auto& object : head.GetObjects())
            for (int32_t id : object->imageIds)
                if (id != 0 && (id < GUIResource::kFirstSlot || id > GUIResource::kLastSlot))
                    fuzz::Fail("an object names a picture outside the slots");
    }
    // The pictures a load kept: within the budget, then freed for the next input.
    uint64_t kept = 0;
    for (int32_t id = GUIResource::kFirstSlot; id <= GUIResource::kLastSlot; ++id)
        if (const CGLBitmap* bitmap = cache.GetUserBitmap(id)) {
            kept += bitmap->GetImageSize() + bitmap->GetColorTable().size();
            cache.FreeUserBitmap(id);
        }
    if (kept > GUIResource::kPictureBudget)
        fuzz::Fail("the pictures of a layout go beyond the load's budget");
    return 0;
}
