// How framework values hand themselves to a storage. Filled in with the storage adapters.
#pragma once

#include "odsp/Component.h"

namespace ODSP {

template <class T> class Array;
class DynamicType;

namespace StoredForm {

template <class T> void WriteArray(Storage&, const T*, TSize) {}
template <class T> void ReadArray(Storage&, Array<T>&) {}
template <class T> void WriteAttribute(Storage&, const char*, const char*, const T&) {}
template <class T> void ReadAttribute(Storage&, const char*, const char*, DynamicType&, unsigned) {}

} // namespace StoredForm
} // namespace ODSP
