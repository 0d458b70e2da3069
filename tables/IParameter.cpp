// Constructors and reset of the parameter descriptor.
#include "tables/IParameter.h"

// Each field takes the initializer written at its declaration: name and long name become the empty
// text, the default value is 0, the scale and maximum are 1, and the record is active.
CIParameter::CIParameter() = default;

// Only the four key fields come from the arguments; every other field keeps its declared
// initializer, so the record equals a default-constructed one apart from its key.
CIParameter::CIParameter(int32_t kind_, int32_t group_, int32_t index_, int32_t subIndex_)
    : kind(kind_), group(group_), index(index_), subIndex(subIndex_)
{ }

// Delegates to the full constructor with the active byte fixed at 1, so the two constructors give
// the same record whenever the full one is passed 1.
CIParameter::CIParameter(int32_t kind_, int32_t group_, int32_t index_, int32_t subIndex_,
                         int32_t displayType_, int32_t flags_, float scale_, float minimum_,
                         float maximum_, float defaultValue_, float step_, int32_t menuId_,
                         int32_t secondMenuId_, int32_t reserved_, const char* name_,
                         const char* longName_, const char* description_, uint8_t mark_)
    : CIParameter(kind_, group_, index_, subIndex_, displayType_, flags_, scale_, minimum_,
                  maximum_, defaultValue_, step_, menuId_, secondMenuId_, reserved_, name_,
                  longName_, description_, mark_, 1)
{ }

// The initializer list follows the order in which the fields are declared, so each member is set
// straight from its own argument and the body has nothing left to do.
CIParameter::CIParameter(int32_t kind_, int32_t group_, int32_t index_, int32_t subIndex_,
                         int32_t displayType_, int32_t flags_, float scale_, float minimum_,
                         float maximum_, float defaultValue_, float step_, int32_t menuId_,
                         int32_t secondMenuId_, int32_t reserved_, const char* name_,
                         const char* longName_, const char* description_, uint8_t mark_,
                         uint8_t active_)
    : kind(kind_), group(group_), index(index_), subIndex(subIndex_), displayType(displayType_),
      flags(flags_), scale(scale_), minimum(minimum_), maximum(maximum_),
      defaultValue(defaultValue_), step(step_), menuId(menuId_), secondMenuId(secondMenuId_),
      reserved(reserved_), name(name_), longName(longName_), description(description_), mark(mark_),
      active(active_)
{ }

void CIParameter::Reset()
{
    group = 0;
    index = 0;
    subIndex = 0;
    displayType = 0;
    flags = 0;
    minimum = 0.0f;
    maximum = 1.0f;
    defaultValue = 0.5f;
    step = 0.1f;
    menuId = 0;
    secondMenuId = 0;
    reserved = 0;
    name = nullptr;
    description = nullptr;
    mark = 0;
    active = 1;
}

const char* CIParameter::GetName(int32_t /*part*/) const
{
    // A reset descriptor has no name; controls draw it as the empty text.
    return name != nullptr ? name : "";
}
