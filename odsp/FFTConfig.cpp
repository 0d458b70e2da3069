// Default attributes of FFTConfig.
#include "odsp/FFTConfig.h"

namespace ODSP {

void FFTConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
