// Bases of the in and out ports: named, typed endpoints registered with their processing.
#pragma once

#include "odsp/Component.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ODSP {

class Processing;
class OutPortBase;

// What in and out ports share: a name, the processing that owns them, a size and a hop.
class PortBase
{
public:
    PortBase(const std::string& name, Processing* owner) : mName(name), mProcessing(owner) { }
    virtual ~PortBase() = default;
    PortBase(const PortBase&) = delete;
    PortBase& operator=(const PortBase&) = delete;

    virtual TSize GetSize() const = 0;
    virtual void SetSize(TSize size) = 0;
    virtual TSize GetHop() const = 0;
    virtual void SetHop(TSize hop) = 0;

    const std::string& GetName() const { return mName; }
    Processing* GetProcessing() const { return mProcessing; }

private:
    std::string mName;
    Processing* mProcessing;
};

class InPortBase : public PortBase
{
public:
    // Enters the owner's in-port registry when an owner is given.
    InPortBase(const std::string& name, Processing* owner);

    virtual bool CanConsume() const = 0;
    // Back to the unconnected state.
    virtual void Detach() = 0;
    virtual bool Publishes(const InPortBase*) const { return false; }

    OutPortBase* GetAttachedOutPort() const { return mAttached; }
    void SetAttachedOutPort(OutPortBase* port) { mAttached = port; }

private:
    OutPortBase* mAttached = nullptr;
};

class OutPortBase : public PortBase
{
public:
    // Enters the owner's out-port registry when an owner is given.
    OutPortBase(const std::string& name, Processing* owner);

    // Ports of another element type are neither connected nor disconnected.
    virtual void ConnectToIn(InPortBase& in) = 0;
    virtual void DisconnectFromIn(InPortBase& in) = 0;
    virtual void DisconnectFromAll() = 0;
    virtual bool IsConnectedTo(const InPortBase& in) const;
    virtual bool IsConnectableTo(const InPortBase& in) const = 0;
    virtual bool CanProduce() const = 0;
    // Aligns the readers so that the centre of their first windows is the next element written.
    virtual void CenterReaders() = 0;

    const std::vector<InPortBase*>& GetConnections() const { return mConnections; }
    std::vector<InPortBase*>::const_iterator BeginConnections() const
    {
        return mConnections.begin();
    }
    std::vector<InPortBase*>::const_iterator EndConnections() const { return mConnections.end(); }

protected:
    std::vector<InPortBase*> mConnections;
};

// Removes every occurrence of an item from a list.
template <class List, class Item> void RemoveAll(List& list, const Item& item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace ODSP
