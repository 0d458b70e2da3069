// Default attributes of Fundamental.
#include "odsp/Fundamental.h"

namespace ODSP {

void Fundamental::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
