// Default attributes of FundFreqDetectConfig.
#include "odsp/FundFreqDetectConfig.h"

namespace ODSP {

void FundFreqDetectConfig::InitDefaults()
{
    // Attributes are added and the layout updated before any Set call below.
    AddAllAttributes();
    UpdateLayout();
    SetReferenceFundFreq(1000);
    // The lowest and highest values bound candidates to 35 through 2000, with the reference 1000
    // inside that band.
    SetLowestFundFreq(35);
    SetHighestFundFreq(2000);
    SetMaxCandMagDiff(30);
    SetMaxFundFreqError(10);
    SetPMp(0.5f);
    SetPMq(1.4f);
    SetPMr(0.5f);
    // The MP triplet repeats the PM defaults 0.5, 1.4, 0.5.
    SetMPp(0.5f);
    SetMPq(1.4f);
    SetMPr(0.5f);
    SetPMnPeaks(10);
    SetMPnPeaks(10);
    SetPMCont(1);
    SetMPCont(1);
    SetNInt(5);
    SetNMaxCandidates(60);
}

} // namespace ODSP
