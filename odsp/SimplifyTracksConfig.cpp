// Default attributes of SimplifyTracksConfig.
#include "odsp/SimplifyTracksConfig.h"

namespace ODSP {

void SimplifyTracksConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
