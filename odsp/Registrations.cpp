// The processing classes registered in the factory, in the order the library builds them.
#include "odsp/BinaryAudioOp.h"
#include "odsp/ProcessingFactory.h"

namespace ODSP {

void RegisterProcessings(ProcessingFactory& factory)
{
    factory.AddCreator("AudioAdder", &CreateProcessing<AudioAdder>);
    factory.AddCreator("AudioMultiplier", &CreateProcessing<AudioMultiplier>);
}

} // namespace ODSP
