// Drawing steps the editor's controls share: a layout picture over a rectangle, the background
// under an object, the layout's text colour, and the value text of a descriptor.
//
// User-interface thread only; nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/GUIObject.h"
#include "gui/GUIRect.h"

class CGLBitmap;

// Bytes of a value text, terminator included (the view manager's text buffer).
inline constexpr size_t kControlTextSize = 256;

// The picture of the object's image id `which` (0..15); null when the slot is empty.
CGLBitmap* ObjectImage(const GUIObject& object, int32_t which);
// Copies the picture of image id `which` into r from its row sourceY (opacity 1); false when the
// slot is empty (nothing drawn).
bool DrawObjectImage(GUIObject& object, int32_t which, const GUIRect& r, int32_t sourceY = 0);
// The page background under r (or the dialog backdrop for an object of a dialog).
void RestoreObjectBackground(GUIObject& object, const GUIRect& r);
// Fills r with a colour at full opacity.
void FillObjectRect(GUIObject& object, const GUIRect& r, uint32_t colour);
// The picture of image id `which` over the object's rectangle, or the background repainted when
// the slot is empty.
void DrawObjectImageOrBackground(GUIObject& object, int32_t which);
// The picture of image id `which` over the object's rectangle, or the rectangle filled white.
void DrawObjectImageOrWhite(GUIObject& object, int32_t which);
// The layout's text colour (extras 1..3, red, green, blue) when its red value is a colour byte
// (0..255; -1 is the control's default); otherwise the fallback.
uint32_t LayoutTextColour(const GUIObject& object, uint32_t fallback);
// The descriptor's value text through the view manager into text (kControlTextSize bytes);
// empty without a view manager.
void FormatObjectValue(GUIObject& object, char* text);
// The name drawn at the control for the part the editor shows; never null.
const char* ObjectName(const GUIObject& object);
// The value (0..1) of the descriptor through the view manager; 0 when the bridge has none.
float ReadObjectValue(GUIObject& object);
