// Default attributes of AudioTextDescriptors.
#include "odsp/AudioTextDescriptors.h"

namespace ODSP {

void AudioTextDescriptors::InitDefaults() { }

} // namespace ODSP
