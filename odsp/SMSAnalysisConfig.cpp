// Default attributes of SMSAnalysisConfig.
#include "odsp/SMSAnalysisConfig.h"

namespace ODSP {

void SMSAnalysisConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
}

} // namespace ODSP
