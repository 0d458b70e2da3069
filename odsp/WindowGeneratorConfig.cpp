// Default attributes of WindowGeneratorConfig.
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

void WindowGeneratorConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
