// Drawing steps shared by the editor's controls.
#include "editor/ControlPaint.h"

#include "common/gfx/GLBitmap.h"
#include "gui/GLBitmapCache.h"
#include "gui/GUIHead.h"
#include "gui/UnifiedDC.h"

CGLBitmap* ObjectImage(const GUIObject& object, int32_t which)
{
    // Slot numbers outside the image-id table answer null before the array is read, so callers may
    // pass any slot.
    if (which < 0 || which >= GUIObject::kImageCount)
        return nullptr;
    CGLBitmapCache cache;
    return cache.GetUserBitmap(object.imageIds[which]);
}

bool DrawObjectImage(GUIObject& object, int32_t which, const GUIRect& r, int32_t sourceY)
{
    CGLBitmap* image = ObjectImage(object, which);
    // A missing renderer counts like an empty slot, so the OrBackground and OrWhite helpers below
    // take their fallback in either case.
    if (image == nullptr || object.renderer == nullptr)
        return false;
    // The source column is always 0 and only the row moves: sourceY 40 copies from row 40 of the
    // picture into r.
    object.renderer->DrawBitmap(CUnifiedDC::kBlitCopy, r, image, 0, sourceY, 1.0f);
    return true;
}

void RestoreObjectBackground(GUIObject& object, const GUIRect& r)
{
    // The last argument marks objects that belong to a dialog (any non-zero dialogId).
    if (object.renderer != nullptr)
        object.renderer->RestoreBackground(r, object.pageMask, nullptr, object.dialogId != 0);
}

void FillObjectRect(GUIObject& object, const GUIRect& r, uint32_t colour)
{
    if (object.renderer == nullptr)
        return;
    object.renderer->SetColor(colour);
    object.renderer->FillRect(r, 1.0f);
}

void DrawObjectImageOrBackground(GUIObject& object, int32_t which)
{
    if (!DrawObjectImage(object, which, object.GetRect()))
        RestoreObjectBackground(object, object.GetRect());
}

void DrawObjectImageOrWhite(GUIObject& object, int32_t which)
{
    if (!DrawObjectImage(object, which, object.GetRect()))
        FillObjectRect(object, object.GetRect(), 0xFFFFFF);
}

uint32_t LayoutTextColour(const GUIObject& object, uint32_t fallback)
{
    const int16_t red = object.extras[1];
    // Only red is range-checked; green and blue are used as their low 8 bits whatever they hold.
    if (red < 0 || red > 255)
        return fallback;
    const auto byte = [](int16_t v) { return static_cast<uint32_t>(v & 0xFF); };
    // Red goes into the low byte and blue into the high one: extras 255, 128, 0 give 0x0080FF.
    return byte(red) | byte(object.extras[2]) << 8 | byte(object.extras[3]) << 16;
}

void FormatObjectValue(GUIObject& object, char* text)
{
    // Cleared first, so without an owner the caller still gets an empty, terminated text.
    text[0] = 0;
    if (object.owner != nullptr)
        object.owner->FormatParameterValue(object.descriptor, text, kControlTextSize);
}

const char* ObjectName(const GUIObject& object)
{
    // Without an owner, part 0's name is used.
    const int32_t part = object.owner != nullptr ? object.owner->GetCurrentPart() : 0;
    const char* name = object.descriptor.GetName(part);
    return name != nullptr ? name : "";
}

float ReadObjectValue(GUIObject& object)
{
    float value = 0.0f;
    // A failed read answers 0 whatever GetFloatValue left in value.
    if (object.owner == nullptr || !object.owner->GetFloatValue(object.descriptor, value))
        return 0.0f;
    return value;
}
