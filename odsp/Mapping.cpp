// Value mappings and their factory registry.
#include "odsp/Mapping.h"

#include <cmath>

namespace ODSP {

TData NoteToFreqMapping::Map(TData x)
{
    const TData power =
        static_cast<TData>(std::pow(2.0, static_cast<double>(x - mReferenceNote) / 12.0));
    return mReferenceFrequency * power;
}

void NoteToFreqMapping::Set(DataArray& a)
{
    if (a.Size() == 0) {
        mReferenceNote = 69;
        mReferenceFrequency = 440;
    } else {
        mReferenceNote = a[0];
        mReferenceFrequency = a[1];
    }
}

TData ValueToRatioMapping::Map(TData x)
{
    return static_cast<TData>(
        std::pow(2.0, (static_cast<double>(x) - 8192.0) / 8192.0 * (mRange / 12.0)));
}

namespace {
std::vector<MappingFactory*>& FactoryList()
{
    static std::vector<MappingFactory*> list;
    return list;
}
} // namespace

void MappingFactory::Register(MappingFactory* factory)
{
    FactoryList().push_back(factory);
}

// Built on first use, in the order the library has always listed them; an explicit call (not
// static objects in an unreferenced file) so that the linker cannot drop them.
const std::vector<MappingFactory*>& MappingFactory::Factories()
{
    static const bool built = [] {
        static LinearMappingFactory linear;
        static NoteToFreqMappingFactory note;
        static ValueToRatioMappingFactory ratio;
        return true;
    }();
    static_cast<void>(built);
    return FactoryList();
}

} // namespace ODSP
