// The processing classes registered in the factory, in the order the library builds them.
#include "analysis/FFT_rfftw.h"
#include "analysis/IFFT_rfftw.h"
#include "analysis/SMSAnalysisCore.h"
#include "analysis/SMSSynthesis.h"
#include "odsp/AudioFileProcessings.h"
#include "odsp/BinaryAudioOp.h"
#include "odsp/ProcessingFactory.h"

namespace ODSP {

void RegisterProcessings(ProcessingFactory& factory)
{
    factory.AddCreator("AudioAdder", &CreateProcessing<AudioAdder>);
    factory.AddCreator("AudioMultiplier", &CreateProcessing<AudioMultiplier>);
    factory.AddCreator("FFT_rfftw", &CreateProcessing<FFT_rfftw>);
    factory.AddCreator("IFFT_rfftw", &CreateProcessing<IFFT_rfftw>);
    factory.AddCreator("MonoAudioFileReader", &CreateProcessing<MonoAudioFileReader>);
    factory.AddCreator("MonoAudioFileWriter", &CreateProcessing<MonoAudioFileWriter>);
    factory.AddCreator("MultiChannelAudioFileReader", &CreateProcessing<MultiChannelAudioFileReader>);
    factory.AddCreator("MultiChannelAudioFileWriter", &CreateProcessing<MultiChannelAudioFileWriter>);
    factory.AddCreator("SMSAnalysisCore", &CreateProcessing<SMSAnalysisCore>);
    factory.AddCreator("SMSSynthesis", &CreateProcessing<SMSSynthesis>);
}

} // namespace ODSP
