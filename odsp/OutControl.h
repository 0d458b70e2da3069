// Out controls: named float outputs that send each value to every linked in control.
#pragma once

#include "odsp/InControl.h"

#include <vector>

namespace ODSP {

class OutControl
{
public:
    // Enters the owner's out-control registry when publish is true and an owner is given.
    OutControl(const std::string& name, Processing* owner = nullptr, bool publish = true);
    OutControl(const OutControl&) = delete;
    OutControl& operator=(const OutControl&) = delete;
    virtual ~OutControl() = default;

    // No duplicate test: a control linked twice receives each value twice. The linked
    // controls must outlive this one's sends.
    virtual void AddLink(InControl* in) { mLinks.push_back(in); }
    // Sends to every link in link order; answers the last result, 0 without links.
    int SendControl(TData value);

    const std::string& GetName() const { return mName; }
    Processing* GetProcessing() const { return mProcessing; }
    const std::vector<InControl*>& GetLinks() const { return mLinks; }

private:
    std::vector<InControl*> mLinks;
    std::string mName;
    Processing* mProcessing;
};

} // namespace ODSP
