// Default attributes of CleanTracksConfig.
#include "odsp/CleanTracksConfig.h"

namespace ODSP {

void CleanTracksConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
