// The analysis library's processing classes, registered in the framework's factory while the
// program loads. Nothing refers to these objects, so a static library would drop this file: the
// build links it into every program and into the plug-in as an object file of its own.
#include "analysis/FFT_rfftw.h"
#include "analysis/IFFT_rfftw.h"
#include "analysis/SMSAnalysisCore.h"
#include "analysis/SMSSynthesis.h"
#include "odsp/ProcessingFactory.h"

namespace ODSP {
namespace {

const FactoryRegistrator<FFT_rfftw> fftRegistrator("FFT_rfftw");
const FactoryRegistrator<IFFT_rfftw> ifftRegistrator("IFFT_rfftw");
const FactoryRegistrator<SMSAnalysisCore> analysisCoreRegistrator("SMSAnalysisCore");
const FactoryRegistrator<SMSSynthesis> synthesisRegistrator("SMSSynthesis");

} // namespace
} // namespace ODSP
