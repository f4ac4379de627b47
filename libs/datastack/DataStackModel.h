// The stack's managed object model (the category DataStack of models). The default model is, on
// first request, the merged model of every model the application bundle carries (see
// CoreData::BundleModels), unless one was set before.
#pragma once

#include "platform/coredata/ManagedObjectModel.h"

#include <memory>
#include <string>

class DataStackModel {
public:
    using Model = std::shared_ptr<CoreData::ManagedObjectModel>;

    static Model DS_defaultManagedObjectModel();
    static void DS_setDefaultManagedObjectModel(const Model& model);
    // Nothing when the bundle carries no model.
    static Model DS_mergedObjectModelFromMainBundle();
    // The model resource of that file name ("Storage.momd") in the bundle, or nothing.
    static Model DS_newManagedObjectModelNamed(const std::string& modelFileName);
    static Model DS_managedObjectModelNamed(const std::string& modelFileName);
    // The same, in a folder of the bundle.
    static Model DS_newModelNamed(const std::string& modelName, const std::string& bundleName);
};
