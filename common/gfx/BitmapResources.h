// The built-in artwork: .bmp pictures compiled into the plug-in, found by resource id.
#pragma once

#include <cstdint>
#include <span>

namespace gui {

// The bytes of the .bmp file with that resource id (file header, info header, colour table,
// pixels), empty when there is none. Constant data: any thread, no allocation.
std::span<const uint8_t> FindBitmapResource(int32_t id);

// Every resource id that has a picture, ascending.
std::span<const int32_t> BitmapResourceIds();

} // namespace gui
