// Setting an environment variable for one scope.
#pragma once

#include <optional>
#include <string>

// Sets (or unsets, with nullptr) an environment variable and puts back what was there when it
// goes out of scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};
