// Setting an environment variable for one scope.
#include "support/ScopedEnv.h"

#include <cstdlib>

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
    // The old value is kept before it is changed, so the destructor restores it, or unsets the
    // variable when there was none.
    if (const char* old = std::getenv(name))
        mOld = old;
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (mOld)
        ::setenv(mName.c_str(), mOld->c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}
