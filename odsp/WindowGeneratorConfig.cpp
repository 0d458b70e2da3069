// Default attributes of WindowGeneratorConfig: a 4097-sample Hamming table normalised for analysis.
#include "odsp/WindowGeneratorConfig.h"

namespace ODSP {

void WindowGeneratorConfig::InitDefaults()
{
    AddAllAttributes();
    UpdateLayout();
    SetType(EWindowType(EWindowType::eHamming));
    SetSize(4097);
    SetUseTable(true);
    SetNormalize(EWindowNormalize(EWindowNormalize::eAnalysis));
    SetInvert(false);
}

} // namespace ODSP
