#include "platform/coredata/BundleModels.h"

#include "platform/foundation/NoDestructor.h"

#include <map>
#include <mutex>

namespace CoreData {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, BundleModels::Builder, std::less<>> builders;
};

Registry& registry()
{
    static Foundation::NoDestructor<Registry> s_registry;
    return *s_registry;
}

BundleModels::Builder builderNamed(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.builders.find(name);
    return it == r.builders.end() ? nullptr : it->second;
}

} // namespace

void BundleModels::registerModel(std::string resourceName, Builder builder)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.builders[std::move(resourceName)] = std::move(builder);
}

void BundleModels::unregisterModel(std::string_view resourceName)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.builders.find(resourceName); it != r.builders.end())
        r.builders.erase(it);
}

std::vector<std::string> BundleModels::resourceNames()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& [name, builder] : r.builders)
        names.push_back(name);
    return names;
}

std::shared_ptr<ManagedObjectModel> BundleModels::modelNamed(std::string_view resourceName)
{
    auto builder = builderNamed(resourceName);
    return builder ? builder() : nullptr;
}

std::shared_ptr<ManagedObjectModel> BundleModels::mergedModel()
{
    std::vector<std::shared_ptr<ManagedObjectModel>> models;
    for (const auto& name : resourceNames())
        if (name.find('/') == std::string::npos)
            if (auto model = modelNamed(name))
                models.push_back(std::move(model));
    if (models.empty())
        return nullptr;
    if (models.size() == 1)
        return models.front();
    auto merged = ManagedObjectModel::create();
    for (const auto& model : models) {
        for (const EntityDescription* entity : model->entities()) {
            auto& copy = merged->addEntity(entity->name(), entity->managedObjectClassName());
            for (const auto& attribute : entity->attributes())
                copy.addAttribute(attribute);
            for (const auto& relationship : entity->relationships())
                copy.addRelationship(relationship);
            copy.setUserInfo(entity->userInfo());
        }
    }
    return merged;
}

} // namespace CoreData
