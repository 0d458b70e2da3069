// The built-in artwork table. Stand-in until the generated artwork is compiled in: no pictures.
#include "gui/BitmapResources.h"

namespace gui {

std::span<const uint8_t> FindBitmapResource(int32_t)
{
    return {};
}

std::span<const int32_t> BitmapResourceIds()
{
    return {};
}

} // namespace gui
