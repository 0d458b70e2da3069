// Enumeration value with its table of (value, literal) pairs.
#include "odsp/Enum.h"

#include <cstring>

namespace ODSP {

const char* Enum::GetString() const
{
    for (const tEnumValue* e = mEnumValues; e && e->name; ++e)
        if (e->value == mValue)
            return e->name;
    return "IllegalValue";
}

bool Enum::TrySetFromString(const char* text)
{
    if (!text)
        return false;
    for (const tEnumValue* e = mEnumValues; e && e->name; ++e) {
        if (std::strcmp(e->name, text) == 0) {
            mValue = e->value;
            return true;
        }
    }
    return false;
}

void Enum::SetFromString(const char* text)
{
    if (!TrySetFromString(text))
        throw IllegalValue("Illegal literal for an Enum.");
}

Enum* Enum::Copy() const
{
    Enum* copy = NewDefault();
    copy->SetValue(mValue);
    return copy;
}

// The stored form is the literal as text; filled in with the storage adapters.
void Enum::WriteTo(Storage&) const {}
void Enum::ReadFrom(Storage&) {}

} // namespace ODSP
