// In ports: named, typed inputs that read their own region of an out port's buffer.
#pragma once

#include <string>

namespace ODSP {

class Processing;

class InPortBase {
public:
    InPortBase(const std::string& name, Processing* owner);
    virtual ~InPortBase() = default;
    InPortBase(const InPortBase&) = delete;
    InPortBase& operator=(const InPortBase&) = delete;

    const std::string& GetName() const { return mName; }
    Processing* GetProcessing() const { return mProcessing; }
    virtual bool CanConsume() const = 0;

private:
    std::string mName;
    Processing* mProcessing;
};

} // namespace ODSP
