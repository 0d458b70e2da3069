// Default attributes of AudioFileHeader.
#include "odsp/AudioFileHeader.h"

namespace ODSP {

void AudioFileHeader::InitDefaults() { }

} // namespace ODSP
