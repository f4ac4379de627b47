#include "libs/datastack/DataStackStore.h"

#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackState.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Path.h"

std::shared_ptr<CoreData::PersistentStore> DataStackStore::DS_defaultPersistentStore()
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    return s.defaultStore;
}

void DataStackStore::DS_setDefaultPersistentStore(const std::shared_ptr<CoreData::PersistentStore>& store)
{
    auto& s = DS::state();
    std::lock_guard lock(s.mutex);
    s.defaultStore = store;
}

Foundation::URL DataStackStore::DS_urlForStoreName(const std::string& storeFileName)
{
    auto& files = Foundation::FileManager::defaultManager();
    for (const auto& folder : {DS_applicationDocumentsDirectory(), DS_applicationStorageDirectory()}) {
        std::string path = Foundation::appendingPathComponent(folder, storeFileName);
        if (files.fileExistsAtPath(path))
            return Foundation::URL::fileURLWithPath(path);
    }
    return Foundation::URL::fileURLWithPath(
        Foundation::appendingPathComponent(DS_applicationStorageDirectory(), storeFileName));
}

Foundation::URL DataStackStore::DS_defaultLocalStoreUrl()
{
    return DS_urlForStoreName(DataStack::defaultStoreName());
}

std::string DataStackStore::DS_applicationDocumentsDirectory()
{
    return DS_directory(Foundation::FileManager::Directory::Documents);
}

std::string DataStackStore::DS_applicationStorageDirectory()
{
    std::string folder = DS_directory(Foundation::FileManager::Directory::ApplicationSupport);
    auto bundle = Foundation::Bundle::mainBundle();
    const Foundation::Value& name =
        bundle ? bundle->infoDictionary()["CFBundleName"] : Foundation::Value::null();
    if (name.isString() && !name.string().empty())
        return Foundation::appendingPathComponent(folder, name.string());
    return folder;
}

std::string DataStackStore::DS_directory(Foundation::FileManager::Directory directory)
{
    auto paths = Foundation::FileManager::searchPathForDirectories(directory);
    return paths.empty() ? std::string() : paths.back();
}

std::optional<Foundation::URL> DataStackStore::DS_cloudURLForUbiqutiousContainer(const std::string&)
{
    return std::nullopt;
}
