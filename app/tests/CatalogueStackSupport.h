// The application's own data stack opened on the catalogue model in the test's home, as the
// app core's tests start it.
#pragma once

#include "app/CatalogueModel.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"

#include <string>

namespace StoreTesting {

// The store file's path; empty when the stack came up without a store.
inline std::string openCatalogueStack()
{
    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    auto store = DataStackStore::DS_defaultPersistentStore();
    return store ? store->path() : std::string();
}

} // namespace StoreTesting
