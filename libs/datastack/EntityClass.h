// Internal to the data stack: what its entity categories need to know of an entity class — its
// name, which is the entity's name, and the class's own entity lookup and insertion when it has
// them. The categories are templates over the entity class and reach it through entityClassOf<T>():
// the name is T::EntityName when the class declares one, else the class's own C++ name (the
// system's entity classes are named like their entities, in the global namespace). A class that
// declares entityInManagedObjectContext(context) or insertInManagedObjectContext(context) (static)
// is asked those instead, as the platform's categories ask a class that answers them.
#pragma once

#include "platform/coredata/EntityDescription.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectContext.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace DS {

using Context = std::shared_ptr<CoreData::ManagedObjectContext>;
using Object = std::shared_ptr<CoreData::ManagedObject>;
using Objects = std::vector<Object>;

struct EntityClass {
    std::string name;
    std::function<const CoreData::EntityDescription*(const Context&)> entityInContext;
    std::function<Object(const Context&)> insertInContext;
};

// The class name without namespaces.
std::string demangledClassName(const std::type_info& type);

template <class T> const EntityClass& entityClassOf()
{
    static const EntityClass s_class = [] {
        EntityClass entityClass;
        if constexpr (requires { std::string(T::EntityName); })
            entityClass.name = T::EntityName;
        else
            entityClass.name = demangledClassName(typeid(T));
        if constexpr (requires(const Context& c) { T::entityInManagedObjectContext(c); })
            entityClass.entityInContext = [](const Context& c) { return T::entityInManagedObjectContext(c); };
        if constexpr (requires(const Context& c) { T::insertInManagedObjectContext(c); })
            entityClass.insertInContext = [](const Context& c) -> Object {
                return T::insertInManagedObjectContext(c);
            };
        return entityClass;
    }();
    return s_class;
}

template <class T> std::shared_ptr<T> typed(const Object& object)
{
    return std::dynamic_pointer_cast<T>(object);
}

template <class T> std::vector<std::shared_ptr<T>> typed(const Objects& objects)
{
    std::vector<std::shared_ptr<T>> out;
    out.reserve(objects.size());
    for (const auto& object : objects)
        if (auto t = std::dynamic_pointer_cast<T>(object))
            out.push_back(std::move(t));
    return out;
}

} // namespace DS
