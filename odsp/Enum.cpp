// Enumeration value with its table of (value, literal) pairs.
#include "odsp/Enum.h"

#include "odsp/Storage.h"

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

// The literal as one text item.
void Enum::WriteTo(Storage& storage) const
{
    std::string literal = GetString();
    storage.Store(XMLAdapter<std::string>(literal));
}

// The whole text of the element; anything but an exact literal throws IllegalValue.
void Enum::ReadFrom(Storage& storage)
{
    Text literal;
    XMLAdapter<Text> item(literal);
    storage.Load(item);
    SetFromString(literal.c_str());
}

} // namespace ODSP
