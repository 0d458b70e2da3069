// Port bases: registration with the owning processing.
#include "odsp/InPort.h"
#include "odsp/OutPort.h"
#include "odsp/Processing.h"

namespace ODSP {

InPortBase::InPortBase(const std::string& name, Processing* owner) : mName(name), mProcessing(owner)
{
    if (owner)
        owner->RegisterInPort(this);
}

OutPortBase::OutPortBase(const std::string& name, Processing* owner) : mName(name), mProcessing(owner)
{
    if (owner)
        owner->RegisterOutPort(this);
}

} // namespace ODSP
