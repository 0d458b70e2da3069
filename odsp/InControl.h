// In controls: named float inputs that keep the last value received.
#pragma once

#include "odsp/Component.h"

#include <string>

namespace ODSP {

class Processing;

class InControl
{
public:
    // Enters the owner's in-control registry when publish is true and an owner is given.
    InControl(const std::string& name, Processing* owner = nullptr, bool publish = true);
    InControl(const InControl&) = delete;
    InControl& operator=(const InControl&) = delete;

    // Stores the value; answers 0.
    virtual int DoControl(TData value)
    {
        mLastValue = value;
        return 0;
    }
    virtual TData GetLastValue() const { return mLastValue; }
    virtual ~InControl() = default;

    const std::string& GetName() const { return mName; }
    Processing* GetProcessing() const { return mProcessing; }

protected:
    TData mLastValue = 0;

private:
    std::string mName;
    Processing* mProcessing;
};

// An in control that also forwards each value to a member function of its owner.
template <class Owner> class InControlTmpl : public InControl
{
public:
    using Callback = int (Owner::*)(TData);
    using CallbackWithId = int (Owner::*)(int, TData);

    InControlTmpl(const std::string& name, Owner* owner, Callback callback = nullptr,
                  bool publish = true)
        : InControl(name, owner, publish), mCallback(callback), mObject(owner)
    { }
    InControlTmpl(int id, const std::string& name, Owner* owner, CallbackWithId callback,
                  bool publish = true)
        : InControl(name, owner, publish), mCallbackWithId(callback), mObject(owner), mId(id)
    { }

    int DoControl(TData value) override
    {
        mLastValue = value;
        if (mCallback)
            return (mObject->*mCallback)(value);
        if (mCallbackWithId)
            return (mObject->*mCallbackWithId)(mId, value);
        return 0;
    }

private:
    Callback mCallback = nullptr;
    CallbackWithId mCallbackWithId = nullptr;
    Owner* mObject;
    int mId = 0;
};

} // namespace ODSP
