// Default attributes of BinaryAudioOpConfig.
#include "odsp/BinaryAudioOpConfig.h"

namespace ODSP {

void BinaryAudioOpConfig::InitDefaults() { }

} // namespace ODSP
