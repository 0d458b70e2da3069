// Processing life cycle, composites and the top level.
#include "odsp/Processing.h"

#include "odsp/Err.h"
#include "odsp/Port.h"
#include "odsp/ProcessingComposite.h"
#include "odsp/TopLevelProcessing.h"

#include <algorithm>

namespace ODSP {

// Leaving the parent keeps its child list free of dead pointers; if the composite died first, it
// already set mParent to null.
Processing::~Processing()
{
    if (mParent)
        mParent->Remove(this);
}

bool Processing::Configure(const ProcessingConfig& config)
{
    mStatus.clear();
    // An unplaced processing is put under the top level on its first Configure; one that already
    // has a parent stays where it is.
    if (!mParent)
        SetParent(nullptr);
    bool ok = false;
    try {
        // Only ErrProcessingObj is caught here; any other exception leaves the state as it was and
        // the status cleared.
        ok = ConcreteConfigure(config);
    } catch (const ErrProcessingObj& e) {
        mExecState = Unconfigured;
        mStatus += "Exception thrown during ConcreteConfigure:\n";
        mStatus += e.what();
        mStatus += "\n";
        mStatus += "Configuration failed.";
        return false;
    }
    if (!ok) {
        mExecState = Unconfigured;
        // This text goes after whatever ConcreteConfigure added through AppendStatus, hence the
        // leading space.
        mStatus += " Configuration failed.";
        return false;
    }
    mExecState = Ready;
    mStatus = "Ready to be started";
    return true;
}

void Processing::Start()
{
    if (mExecState != Ready) {
        mStatus += GetClassName();
        mStatus += "::Start() Object not ready";
        return;
    }
    Transition(&Processing::ConcreteStart, Running, "Start(): Object failed to start properly.\n");
}

void Processing::Stop()
{
    Transition(&Processing::ConcreteStop, Ready, "Stop(): Object failed to stop properly.\n");
}

void Processing::Transition(bool (Processing::*step)(), ExecState next, const char* failure)
{
    try {
        // A false result leaves both the state and the status as they were.
        if ((this->*step)())
            mExecState = next;
    } catch (const ErrProcessingObj& e) {
        mStatus += failure;
        mStatus += e.what();
    }
}

bool Processing::CanProcess() const
{
    if (mExecState != Running)
        return false;
    for (InPortBase* port : mInPorts)
        if (!port->CanConsume())
            return false;
    for (OutPortBase* port : mOutPorts)
        if (!port->CanProduce())
            return false;
    return true;
}

void Processing::SetParent(ProcessingComposite* composite)
{
    ProcessingComposite* target = composite ? composite : &TopLevelProcessing::Instance();
    // Moving to the same parent does nothing, so the processing keeps its place in the child list.
    if (target == mParent)
        return;
    if (mParent)
        mParent->Remove(this);
    mParent = target;
    target->Insert(this);
}

ProcessingComposite::~ProcessingComposite()
{
    // Children outliving their composite must not reach back into it.
    for (Processing* child : mChildren)
        child->mParent = nullptr;
    mChildren.clear();
}

void ProcessingComposite::Insert(Processing* child)
{
    if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end())
        mChildren.push_back(child);
}

void ProcessingComposite::Remove(Processing* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end())
        mChildren.erase(it);
}

void ProcessingComposite::StopFirst(std::size_t count)
{
    // Stops children 0 to count-1, the ones started before the failing child: with a failure at
    // index 2, children 0 and 1 are stopped.
    for (std::size_t i = 0; i < count; ++i)
        mChildren[i]->Stop();
}

bool ProcessingComposite::ConcreteStart()
{
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        try {
            mChildren[i]->Start();
        } catch (const Err& e) {
            StopFirst(i);
            throw Err(e.what());
        }
        // A child's Start reports an ErrProcessingObj only in its own status, so its state is the
        // check that catches the failure.
        if (mChildren[i]->GetExecState() != Running) {
            StopFirst(i);
            // Thrown out of ConcreteStart, this reaches the composite's own Start, which adds it
            // to the status and leaves the composite Ready.
            throw ErrProcessingObj("ConcreteStart(): Child failed to start", this);
        }
    }
    return true;
}

bool ProcessingComposite::ConcreteStop()
{
    for (Processing* child : mChildren)
        child->Stop();
    return true;
}

// Built ready: it is never configured.
TopLevelProcessing::TopLevelProcessing()
{
    SetExecState(Ready);
}

TopLevelProcessing& TopLevelProcessing::Instance()
{
    // Built on first use; when it is destroyed at exit, any child still listed loses its parent
    // pointer.
    static TopLevelProcessing instance;
    return instance;
}

const ProcessingConfig& TopLevelProcessing::GetConfig() const
{
    static TopLevelProcessingConfig config;
    return config;
}

} // namespace ODSP
