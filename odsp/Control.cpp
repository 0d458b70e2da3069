// In and out controls.
#include "odsp/OutControl.h"
#include "odsp/Processing.h"

namespace ODSP {

InControl::InControl(const std::string& name, Processing* owner, bool publish)
    : mName(name), mProcessing(owner)
{
    // Controls that are unpublished or have no owner are never registered with any processing.
    if (publish && owner)
        owner->RegisterInControl(this);
}

OutControl::OutControl(const std::string& name, Processing* owner, bool publish)
    : mName(name), mProcessing(owner)
{
    if (publish && owner)
        owner->RegisterOutControl(this);
}

// The value goes to each linked in control in link order. The result is the last link's DoControl
// answer, or 0 when nothing is linked.
int OutControl::SendControl(TData value)
{
    int result = 0;
    for (InControl* in : mLinks)
        result = in->DoControl(value);
    return result;
}

} // namespace ODSP
