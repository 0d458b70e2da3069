// Out ports: named, typed outputs that write into a shared circular buffer.
#pragma once

#include <string>

namespace ODSP {

class Processing;

class OutPortBase {
public:
    OutPortBase(const std::string& name, Processing* owner);
    virtual ~OutPortBase() = default;
    OutPortBase(const OutPortBase&) = delete;
    OutPortBase& operator=(const OutPortBase&) = delete;

    const std::string& GetName() const { return mName; }
    Processing* GetProcessing() const { return mProcessing; }
    virtual bool CanProduce() const = 0;

private:
    std::string mName;
    Processing* mProcessing;
};

} // namespace ODSP
