// Default attributes of TopLevelProcessingConfig.
#include "odsp/TopLevelProcessingConfig.h"

namespace ODSP {

void TopLevelProcessingConfig::InitDefaults() { }

} // namespace ODSP
