// Sets of named flags.
#include "odsp/Flags.h"

#include "odsp/Storage.h"

#include <cstring>

namespace ODSP {

// Bits 0 to 3 match the SpecTypeFlags enum. The null name ends every lookup.
const tFlagValue SpecTypeFlags::sFlagValues[] = {
    {0, "Complex"}, {1, "Polar"}, {2, "MagPhase"}, {3, "MagPhaseBPF"}, {0, nullptr}};

unsigned FlagsBase::GetFlagByName(const char* name) const
{
    // A null name skips the loop, so it throws just like an unknown name.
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

// The name of every set flag, one text item each.
void FlagsBase::WriteTo(Storage& storage) const
{
    // A set bit with no table entry makes GetFlagName throw after the earlier names are already
    // stored.
    for (unsigned bit = 0; bit < GetNFlags(); ++bit) {
        if (!IsSet(bit))
            continue;
        std::string name = GetFlagName(bit);
        storage.Store(XMLAdapter<std::string>(name));
    }
}

// Clears every flag, then sets the flag of each name read.
void FlagsBase::ReadFrom(Storage& storage)
{
    // Clearing first keeps only the names read. For example, reading "Complex" and "Polar" sets
    // bits 0 and 1 and drops the default MagPhase bit.
    for (unsigned bit = 0; bit < GetNFlags(); ++bit)
        SetFlag(bit, false);
    for (;;) {
        std::string name;
        XMLAdapter<std::string> item(name);
        // A false Load ends the list. An unknown name throws, and the flags read before it stay
        // set.
        if (!storage.Load(item))
            break;
        SetFlag(GetFlagByName(name.c_str()), true);
    }
}

SpecTypeFlags& DefaultSpecTypeFlags()
{
    // This instance is built on the first call and shared, so a change made by one caller is seen
    // by all.
    static SpecTypeFlags flags;
    return flags;
}

} // namespace ODSP
