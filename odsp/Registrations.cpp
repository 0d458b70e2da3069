// The processing classes registered in the factory, in the order the library builds them.
#include "odsp/ProcessingFactory.h"

namespace ODSP {

void RegisterProcessings(ProcessingFactory& factory)
{
    static_cast<void>(factory);
}

} // namespace ODSP
