// Default attributes of IFFTConfig.
#include "odsp/IFFTConfig.h"

namespace ODSP {

void IFFTConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
