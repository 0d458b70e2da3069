// Process-wide processing registry.
#include "odsp/ProcessingFactory.h"

namespace ODSP {

ProcessingFactory& ProcessingFactory::Instance()
{
    // The lambda runs once, on the first call, so RegisterProcessings fills the factory before any
    // caller sees it; its entries win over later ones with the same identifier.
    static ProcessingFactory* factory = [] {
        static ProcessingFactory instance;
        RegisterProcessings(instance);
        return &instance;
    }();
    return *factory;
}

bool ProcessingFactory::TryAddCreator(const std::string& identifier, Creator creator)
{
    return mCreators.emplace(identifier, creator).second;
}

Processing* ProcessingFactory::Create(const std::string& identifier) const
{
    auto it = mCreators.find(identifier);
    // An unknown identifier gives null without calling any creator.
    return it == mCreators.end() ? nullptr : it->second();
}

std::vector<std::string> ProcessingFactory::GetIdentifiers() const
{
    std::vector<std::string> ids;
    for (const auto& [id, creator] : mCreators)
        ids.push_back(id);
    return ids;
}

} // namespace ODSP
