// How framework values hand themselves to a storage. Filled in with the storage adapters.
#pragma once

#include "odsp/Component.h"

namespace ODSP {

template <class T> class Array;

namespace StoredForm {

template <class T> void WriteArray(Storage&, const T*, TSize) {}
template <class T> void ReadArray(Storage&, Array<T>&) {}

} // namespace StoredForm
} // namespace ODSP
