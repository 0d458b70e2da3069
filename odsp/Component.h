// Root of every value of the DSP framework and the framework's scalar type names.
#pragma once

#include <cstdint>
#include <string>

namespace ODSP {

// Samples, magnitudes, frequencies, control values.
using TData = float;
// Sizes and counts.
using TSize = std::int32_t;
// Indices.
using TIndex = std::int32_t;
// Times in seconds.
using TTime = double;

class Storage;

// A string read back from a storage as the whole remaining text; the tag keeps the kinds of such
// strings apart as types.
template <class Tag> class WholeTextString : public std::string
{
public:
    using std::string::string;
    WholeTextString() = default;
    WholeTextString(const std::string& s) : std::string(s) { }
    WholeTextString& operator=(const std::string& s)
    {
        std::string::operator=(s);
        return *this;
    }
    WholeTextString& operator=(const char* s)
    {
        std::string::operator=(s);
        return *this;
    }
};

// A path.
using Filename = WholeTextString<struct FilenameTag>;
// A free text.
using Text = WholeTextString<struct TextTag>;

// Abstract base of framework values. Copies made by ShallowCopy and DeepCopy are heap objects
// owned by the caller; classes that are copied by assignment only answer null there.
class Component
{
public:
    virtual ~Component() = default;
    virtual void WriteTo(Storage& storage) const = 0;
    virtual void ReadFrom(Storage& storage) = 0;
    virtual Component* ShallowCopy() const { return nullptr; }
    virtual Component* DeepCopy() const { return nullptr; }
    // The class name without namespace, or null for classes that have none.
    virtual const char* GetClassName() const = 0;
};

} // namespace ODSP
