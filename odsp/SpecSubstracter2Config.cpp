// Default attributes of SpecSubstracter2Config.
#include "odsp/SpecSubstracter2Config.h"

namespace ODSP {

void SpecSubstracter2Config::InitDefaults() { }

} // namespace ODSP
