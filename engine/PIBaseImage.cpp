// The image import of the parameter interface: a bitmap becomes part 0's data set and its file.
#include "engine/PIBase.h"

#include "engine/Engine.h"
#include "engine/ParamNames.h"
#include "engine/Resynator.h"
#include "engine/SpectrumFile.h"
#include "engine/ProgramValues.h"

void CPIBase::ImportImage(std::string* writeFailure)
{
    CResynator* part0 = GetResynator(0);
    if (part0 == nullptr)
        return;
    CResynator& dataSet = *part0;
    // The renderer skips the part while its data set is rebuilt; when a block is still reading it
    // after the bounded wait, nothing is replaced.
    if (!mEngine->BeginDataSetChange(0)) {
        mEngine->EndDataSetChange(0);
        return;
    }
    // A cancelled dialog or an unreadable picture leaves the part, its file and its program as
    // they were (nothing is written back).
    const bool imported = dataSet.OpenBitmap();
    // Saved under "User\<title>.ord" and read back, so the part plays exactly what the file
    // holds. A file not written is not read: it holds an older picture or nothing, and the part
    // keeps the picture as imported.
    if (imported && WriteSpectrumFile(dataSet, false, writeFailure))
        ReadSpectrumFile(dataSet, dataSet.GetName());
    mEngine->EndDataSetChange(0);
    if (!imported || mBank == nullptr)
        return;
    // The program carries the picture's tuning (40 Hz); its source name stays as it was.
    float* values = mBank->GetParams(0);
    values[kParamSampleKey] = static_cast<float>(dataSet.GetRootKey() + 60);
    values[kParamSampleFine] = static_cast<float>(dataSet.GetFineTune() + 50);
}
