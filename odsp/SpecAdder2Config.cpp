// Default attributes of SpecAdder2Config.
#include "odsp/SpecAdder2Config.h"

namespace ODSP {

void SpecAdder2Config::InitDefaults() { }

} // namespace ODSP
