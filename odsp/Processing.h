// Base of every processing object: place in a tree of composites, execution state, status
// text, and the registries its ports and controls enter.
//
// Processings are configured, started and run on one thread. Configure, Start and Stop catch
// ErrProcessingObj raised by the Concrete* operations and turn it into status text; every
// other exception passes through.
#pragma once

#include "odsp/ProcessingData.h"

#include <cstring>
#include <string>
#include <vector>

namespace ODSP {

class ProcessingComposite;
class InControl;
class OutControl;
class InPortBase;
class OutPortBase;

// Objects of a processing searchable by name, in registration order.
template <class T> class NamedRegistry
{
public:
    void Add(T* item) { mItems.push_back(item); }
    void Clear() { mItems.clear(); }
    // The first entry whose name equals the given one byte for byte; null when none.
    T* Get(const std::string& name) const
    {
        for (T* item : mItems)
            if (item->GetName() == name)
                return item;
        return nullptr;
    }
    std::size_t Size() const { return mItems.size(); }
    T* operator[](std::size_t i) const { return mItems[i]; }
    typename std::vector<T*>::const_iterator begin() const { return mItems.begin(); }
    typename std::vector<T*>::const_iterator end() const { return mItems.end(); }

private:
    std::vector<T*> mItems;
};

using InControlRegistry = NamedRegistry<InControl>;
using OutControlRegistry = NamedRegistry<OutControl>;
using InPortRegistry = NamedRegistry<InPortBase>;
using OutPortRegistry = NamedRegistry<OutPortBase>;

class Processing
{
public:
    enum ExecState
    {
        Unconfigured = 0,
        Ready = 2,
        Running = 3
    };

    Processing() = default;
    Processing(const Processing&) = delete;
    Processing& operator=(const Processing&) = delete;

    // Process one step from the ports.
    virtual bool Do() = 0;
    // Leaves the parent's child list.
    virtual ~Processing();
    virtual const char* GetClassName() const = 0;

    bool Configure(const ProcessingConfig& config);
    // A processing that is not ready only gets the "not ready" text appended and does not run
    // ConcreteStart: without a valid configuration there is nothing sound to start.
    void Start();
    void Stop();
    // Running, and every port can move on.
    bool CanProcess() const;

    void AppendStatus(const std::string& text) { mStatus += text; }
    const std::string& GetStatus() const { return mStatus; }
    ExecState GetExecState() const { return mExecState; }
    ProcessingComposite* GetParent() const { return mParent; }
    // Moves this processing under the given composite, or under the top level for null.
    void SetParent(ProcessingComposite* composite);

    virtual const ProcessingConfig& GetConfig() const = 0;

    void RegisterInPort(InPortBase* port) { mInPorts.Add(port); }
    void RegisterOutPort(OutPortBase* port) { mOutPorts.Add(port); }
    void RegisterInControl(InControl* control) { mInControls.Add(control); }
    void RegisterOutControl(OutControl* control) { mOutControls.Add(control); }
    InPortRegistry& GetInPorts() { return mInPorts; }
    OutPortRegistry& GetOutPorts() { return mOutPorts; }
    InControlRegistry& GetInControls() { return mInControls; }
    OutControlRegistry& GetOutControls() { return mOutControls; }

protected:
    virtual bool ConcreteConfigure(const ProcessingConfig& config) = 0;
    virtual bool ConcreteStart() { return true; }
    virtual bool ConcreteStop() { return true; }
    void SetExecState(ExecState state) { mExecState = state; }

private:
    // Runs ConcreteStart or ConcreteStop; the state becomes `next` when the step succeeds, and
    // an exception it throws is added to the status after the failure message.
    void Transition(bool (Processing::*step)(), ExecState next, const char* failure);
    friend class ProcessingComposite;

    ProcessingComposite* mParent = nullptr;
    ExecState mExecState = Unconfigured;
    std::string mStatus;
    InControlRegistry mInControls;
    OutControlRegistry mOutControls;
    InPortRegistry mInPorts;
    OutPortRegistry mOutPorts;
};

// Copies config into target when it is of the target's class; answers whether it was.
template <class Config> bool CopyConfigAs(const ProcessingConfig& config, Config& target)
{
    const auto* typed = dynamic_cast<const Config*>(&config);
    if (!typed)
        return false;
    target = *typed;
    return true;
}

// The end of a Do from the ports: the in port consumes and the out port produces what the typed
// Do, run as the argument before either, read and wrote; answers that Do's result.
template <class In, class Out> bool ConsumeAndProduce(bool result, In& in, Out& out)
{
    in.Consume();
    out.Produce();
    return result;
}

} // namespace ODSP
