// How framework values hand themselves to a storage: arrays, record attributes and lists.
#pragma once

#include "odsp/Complex.h"
#include "odsp/Err.h"
#include "odsp/Point.h"
#include "odsp/Polar.h"
#include "odsp/Storage.h"

#include <limits>
#include <type_traits>

namespace ODSP {

template <class T> class Array;
class DynamicType;

namespace StoredForm {

// Element types whose arrays have a stored form; arrays of others store nothing.
template <class T>
inline constexpr bool kStorableElement =
    std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, Complex> ||
    std::is_same_v<T, Polar> || std::is_same_v<T, Point>;

// Largest array size accepted from a storage: a size that does not fit the 32-bit signed size,
// or that would allocate far beyond any analysis, fails the read instead of resizing.
inline constexpr unsigned kMaxStoredArraySize = 1u << 24;

template <class T> void WriteArray(Storage& storage, const T* items, TSize size)
{
    if constexpr (kStorableElement<T>) {
        unsigned n = static_cast<unsigned>(size);
        storage.Store(XMLAdapter<unsigned>(n, "size", false));
        storage.Store(XMLArrayAdapter<T>(const_cast<T*>(items), n));
    }
}

template <class T> void ReadArray(Storage& storage, Array<T>& a)
{
    if constexpr (kStorableElement<T>) {
        unsigned n = 0;
        XMLAdapter<unsigned> sizeItem(n, "size", false);
        if (storage.Load(sizeItem)) {
            if (n > kMaxStoredArraySize)
                throw Err("Array size read from a storage is out of range");
            a.Resize(static_cast<TSize>(n));
            a.SetSize(static_cast<TSize>(n));
            XMLArrayAdapter<T> values(a.GetPtr(), n);
            storage.Load(values);
            return;
        }
        for (;;) {
            T value{};
            XMLAdapter<T> item(value);
            if (!storage.Load(item))
                break;
            if (static_cast<unsigned>(a.Size()) >= kMaxStoredArraySize)
                throw Err("Array size read from a storage is out of range");
            a.Append(value);
        }
    }
}

// Value types that have a text form; attributes of other plain types are not stored.
template <class T>
inline constexpr bool kHasTextForm = requires(std::ostream& os, std::istream& is, T& v)
{
    os << v;
    is >> v;
};

template <class T>
void WriteAttribute(Storage& storage, const char* name, const char*, const T& value)
{
    T& v = const_cast<T&>(value);
    if constexpr (std::is_base_of_v<Component, T>)
        storage.Store(XMLComponentAdapter(v, name, true));
    else if constexpr (kHasTextForm<T>)
        storage.Store(XMLAdapter<T>(v, name, true));
}

// Reads attribute `index` of a record through a temporary; a missing element removes it.
template <class T>
void ReadAttribute(Storage& storage, const char* name, const char*, DynamicType& record,
                   unsigned index);

} // namespace StoredForm
} // namespace ODSP
