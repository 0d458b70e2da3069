// Base of every processing object.
#pragma once

namespace ODSP {

class Processing {
public:
    virtual ~Processing() = default;
    virtual const char* GetClassName() const = 0;
};

} // namespace ODSP
