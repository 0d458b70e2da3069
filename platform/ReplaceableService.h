// A process-wide service with a default that tests (or a desktop build) may replace: the file
// dialog provider is reached this way.
//
// Current() answers the installed service, or the default (built at its first use) when none is
// installed; Install() puts one in (nullptr brings the default back) and answers the one it
// replaced, so a caller can restore it. The slot is a plain pointer: user-interface thread only.
#pragma once

namespace platform {

template <class Interface, class Default> class ReplaceableService
{
public:
    static Interface& Current() { return mInstalled != nullptr ? *mInstalled : DefaultService(); }

    static Interface* Install(Interface* service)
    {
        Interface* previous = mInstalled;
        mInstalled = service;
        return previous;
    }

private:
    static Interface& DefaultService()
    {
        static Default service;
        return service;
    }

    static inline Interface* mInstalled = nullptr;
};

} // namespace platform
