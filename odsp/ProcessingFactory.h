// Process-wide registry from a processing class's identifier to a creator of new objects.
//
// Filled on first use by RegisterProcessings with the framework's own processings (an explicit
// call, so that a static library cannot drop them); the analysis library adds its processings
// through FactoryRegistrator objects built at load. Used on one thread.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ODSP {

class Processing;

class ProcessingFactory
{
public:
    using Creator = Processing* (*)();

    static ProcessingFactory& Instance();

    // Keeps the first registration of an identifier.
    void AddCreator(const std::string& identifier, Creator creator)
    {
        TryAddCreator(identifier, creator);
    }
    // False when the identifier is present already.
    bool TryAddCreator(const std::string& identifier, Creator creator);
    // A new processing of the registered class, or null for an unknown identifier.
    Processing* Create(const std::string& identifier) const;
    // Identifiers in text order.
    std::vector<std::string> GetIdentifiers() const;

private:
    ProcessingFactory() = default;
    std::map<std::string, Creator> mCreators;
};

// Creator of a default-constructed T.
template <class T> Processing* CreateProcessing()
{
    return new T;
}

// Registers the creator of a default-constructed T under an identifier. Not for use inside
// RegisterProcessings, which adds to the factory it is given.
template <class T> struct FactoryRegistrator
{
    explicit FactoryRegistrator(const char* identifier)
    {
        ProcessingFactory::Instance().AddCreator(identifier, &CreateProcessing<T>);
    }
};

// Registers the framework's own processing classes, in load order.
void RegisterProcessings(ProcessingFactory& factory);

} // namespace ODSP
