// Default attributes of FundFreqDetectConfig.
#include "odsp/FundFreqDetectConfig.h"

namespace ODSP {

void FundFreqDetectConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
