// Where the stack's store lives (the category DataStack of persistent stores). A store named
// "Storage.sqlite" is looked for in Documents first, then in Application Support/<bundle name>
// (the main bundle's "CFBundleName"); when neither holds it, a new store goes to the latter.
#pragma once

#include "platform/coredata/PersistentStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

#include <memory>
#include <optional>
#include <string>

class DataStackStore {
public:
    static std::shared_ptr<CoreData::PersistentStore> DS_defaultPersistentStore();
    static void DS_setDefaultPersistentStore(const std::shared_ptr<CoreData::PersistentStore>& store);

    static Foundation::URL DS_urlForStoreName(const std::string& storeFileName);
    static Foundation::URL DS_defaultLocalStoreUrl();
    static std::string DS_applicationDocumentsDirectory();
    // Application Support joined with the bundle name.
    static std::string DS_applicationStorageDirectory();
    static std::string DS_directory(Foundation::FileManager::Directory directory);
    // The ubiquity container of that identifier: nothing here, as the file manager has none.
    static std::optional<Foundation::URL> DS_cloudURLForUbiqutiousContainer(const std::string& containerID);
};
