// The compiled models an application bundle carries. On the phone they are resource files
// ("Storage.momd") that the application loads by name or merges into one; here a model is
// defined in code, and the module that defines it registers its builder under the resource name
// before the store is opened:
//     CoreData::BundleModels::registerModel("Storage.momd", &CatalogueModel::makeModel);
// Each request builds a new model, so callers may seal (open a store with) what they get.
#pragma once

#include "platform/coredata/ManagedObjectModel.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CoreData {

class BundleModels {
public:
    using Builder = std::function<std::shared_ptr<ManagedObjectModel>()>;

    // Registers (or replaces) the model resource of that name ("Storage.momd", or
    // "Folder/Storage.momd" for one kept in a folder of the bundle).
    static void registerModel(std::string resourceName, Builder builder);
    static void unregisterModel(std::string_view resourceName);
    // Sorted.
    static std::vector<std::string> resourceNames();

    // A new model from the resource of that name, or nothing.
    static std::shared_ptr<ManagedObjectModel> modelNamed(std::string_view resourceName);
    // A new model holding the entities of every registered model (those directly in the bundle,
    // not in folders), in the order of their names; nothing when there is none. With one model
    // that model itself is answered, so its entity factories stay.
    static std::shared_ptr<ManagedObjectModel> mergedModel();
};

} // namespace CoreData
