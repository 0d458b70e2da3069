// Default attributes of Audio.
#include "odsp/Audio.h"

namespace ODSP {

void Audio::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
