// Sets of named flags.
#include "odsp/Flags.h"

#include <cstring>

namespace ODSP {

const tFlagValue SpecTypeFlags::sFlagValues[] = {
    {0, "Complex"}, {1, "Polar"}, {2, "MagPhase"}, {3, "MagPhaseBPF"}, {0, nullptr}};

unsigned FlagsBase::GetFlagByName(const char* name) const
{
    for (const tFlagValue* f = mFlagValues; name && f && f->name; ++f)
        if (std::strcmp(f->name, name) == 0)
            return static_cast<unsigned>(f->bit);
    throw IllegalValue("Name not defined for an active flag");
}

const char* FlagsBase::GetFlagName(unsigned bit) const
{
    for (const tFlagValue* f = mFlagValues; f && f->name; ++f)
        if (static_cast<unsigned>(f->bit) == bit)
            return f->name;
    throw IllegalValue("Name not defined for an active flag");
}

// The stored form is filled in with the storage adapters.
void FlagsBase::WriteTo(Storage&) const {}
void FlagsBase::ReadFrom(Storage&) {}

SpecTypeFlags& DefaultSpecTypeFlags()
{
    static SpecTypeFlags flags;
    return flags;
}

} // namespace ODSP
