// The framework's own processing classes registered in the factory; the analysis library
// registers its processings itself (analysis/Registrations.cpp).
#include "odsp/AudioFileProcessings.h"
#include "odsp/BinaryAudioOp.h"
#include "odsp/ProcessingFactory.h"

namespace ODSP {

void RegisterProcessings(ProcessingFactory& factory)
{
    factory.AddCreator("AudioAdder", &CreateProcessing<AudioAdder>);
    factory.AddCreator("AudioMultiplier", &CreateProcessing<AudioMultiplier>);
    factory.AddCreator("MonoAudioFileReader", &CreateProcessing<MonoAudioFileReader>);
    factory.AddCreator("MonoAudioFileWriter", &CreateProcessing<MonoAudioFileWriter>);
    factory.AddCreator("MultiChannelAudioFileReader",
                       &CreateProcessing<MultiChannelAudioFileReader>);
    factory.AddCreator("MultiChannelAudioFileWriter",
                       &CreateProcessing<MultiChannelAudioFileWriter>);
}

} // namespace ODSP
