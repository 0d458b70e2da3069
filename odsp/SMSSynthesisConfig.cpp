// Default attributes of SMSSynthesisConfig.
#include "odsp/SMSSynthesisConfig.h"

namespace ODSP {

void SMSSynthesisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
