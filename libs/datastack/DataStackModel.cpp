#include "libs/datastack/DataStackModel.h"

#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackState.h"
#include "platform/coredata/BundleModels.h"

using Model = DataStackModel::Model;

Model DataStackModel::DS_defaultManagedObjectModel()
{
    auto& s = DS::state();
    {
        std::lock_guard lock(s.mutex);
        if (s.defaultModel || !s.shouldAutoCreateManagedObjectModel)
            return s.defaultModel;
    }
    auto merged = DS_mergedObjectModelFromMainBundle();
    std::lock_guard lock(s.mutex);
    if (!s.defaultModel)
        s.defaultModel = merged;
    return s.defaultModel;
}

void DataStackModel::DS_setDefaultManagedObjectModel(const Model& model)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.defaultModel = model;
}

Model DataStackModel::DS_mergedObjectModelFromMainBundle()
{
    return CoreData::BundleModels::mergedModel();
}

Model DataStackModel::DS_newManagedObjectModelNamed(const std::string& modelFileName)
{
    return CoreData::BundleModels::modelNamed(modelFileName);
}

Model DataStackModel::DS_managedObjectModelNamed(const std::string& modelFileName)
{
    return DS_newManagedObjectModelNamed(modelFileName);
}

Model DataStackModel::DS_newModelNamed(const std::string& modelName, const std::string& bundleName)
{
    return CoreData::BundleModels::modelNamed(bundleName + "/" + modelName);
}
