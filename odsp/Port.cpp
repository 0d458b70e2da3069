// Port bases: registration with the owning processing.
#include "odsp/Port.h"

#include "odsp/Processing.h"

#include <algorithm>

namespace ODSP {

// Registration happens in the base constructor, so the owner lists the port before its derived
// part is built.
InPortBase::InPortBase(const std::string& name, Processing* owner) : PortBase(name, owner)
{
    if (owner)
        owner->RegisterInPort(this);
}

OutPortBase::OutPortBase(const std::string& name, Processing* owner) : PortBase(name, owner)
{
    if (owner)
        owner->RegisterOutPort(this);
}

bool OutPortBase::IsConnectedTo(const InPortBase& in) const
{
    // Compares addresses, so only this very in port counts.
    return std::find(mConnections.begin(), mConnections.end(), &in) != mConnections.end();
}

} // namespace ODSP
