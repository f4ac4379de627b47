#include "app/DataModel.h"

#include "app/Artwork.h"
#include "app/CatalogueHandOff.h"
#include "app/Category.h"
#include "app/DeviceFamily.h"
#include "app/Download.h"
#include "app/Episode.h"
#include "app/Language.h"
#include "app/Quality.h"
#include "app/Season.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackObject.h"
#include "libs/zip/ZipWrapper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

using Foundation::Dictionary;
using Foundation::UserDefaults;
using Foundation::Value;

namespace {

constexpr const char* DocumentNames[] = {"cats.json", "tv_lite.json", "news_tv.json"};

std::optional<std::string> bundleVersion()
{
    Value version = Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    return version.optionalString();
}

void removeUpdateFiles()
{
    auto& files = Foundation::FileManager::defaultManager();
    files.removeItemAtPath(DataModel::unpackedFolderPath());
    files.removeItemAtPath(ServerModel::archiveFilePath());
}

template <class Entity> void truncate(const DataStack::Context& context)
{
    DataStackObject<Entity>::DS_truncateAllInContext(context);
}

} // namespace

std::shared_ptr<DataModel> DataModel::sharedModel()
{
    static const std::shared_ptr<DataModel> shared = std::make_shared<DataModel>();
    return shared;
}

DataModel::DataModel() : m_server(std::make_shared<ServerModel>()) {}

std::string DataModel::unpackedFolderPath()
{
    return Foundation::Sandbox::libraryDirectory() + "/.update";
}

void DataModel::checkForUpdate()
{
    if (!SettingsManager::isSettingsReceived() || m_liteUpdateInProgress)
        return;
    m_liteUpdateInProgress = true;
    Foundation::log("Check  for update...");
    auto model = self<DataModel>();
    m_server->requestUpdateFileModificationDate([model](const std::optional<Dictionary>& answer) {
        // The answer comes on the date check's own queue; the run's state is the main thread's.
        Dispatch::Queue::main().async([model, answer] { model->handleModificationDate(answer); });
    });
}

void DataModel::handleModificationDate(const std::optional<Dictionary>& answer)
{
    const Value lastModified = answer ? (*answer)["last-modified"] : Value();
    if (!lastModified.isString())
        return updateFailed();
    auto defaults = UserDefaults::standardUserDefaults();
    std::optional<std::string> stored = defaults->stringForKey(kLiteDBLastModifiedKey);
    if (stored && *stored == lastModified.string()) {
        std::optional<std::string> version = bundleVersion();
        std::optional<std::string> storedVersion = defaults->stringForKey(kAppVersionKey);
        if (storedVersion && version && *storedVersion == *version) {
            Foundation::log("Update not needed");
            return updateFailed();
        }
        Foundation::log("Force update");
    }
    m_modifiedDate = lastModified.string();
    requestLiteUpdate();
}

void DataModel::requestLiteUpdate()
{
    auto model = self<DataModel>();
    m_server->requestLiteUpdate([model](const std::optional<Dictionary>& answer) {
        if (!answer)
            return model->updateFailed();
        Dispatch::Queue::global(Dispatch::Priority::Default).async([model] {
            // Unpacking into an empty folder: documents left by an earlier archive must not
            // stand in for ones this archive lacks.
            std::string folder = unpackedFolderPath();
            Foundation::FileManager::defaultManager().removeItemAtPath(folder);
            bool unpacked = false;
            ZipWrapper zip;
            if (zip.UnzipOpenFile(ServerModel::archiveFilePath()))
                unpacked = zip.UnzipFileTo(folder, true);
            zip.UnzipCloseFile();
            Dispatch::Queue::main().async([model, unpacked] { model->unpackingFinished(unpacked); });
        });
    });
}

void DataModel::unpackingFinished(bool unpacked)
{
    auto family = DeviceFamily::current();
    if (!unpacked) {
        // The archive and the folder stay; the next run replaces both.
        updateFailed();
        family->showUpdateProgresView(false, true);
        return;
    }
    if (!isAllFilesExistsLiteUpdate()) {
        family->showAlertWithMessage(Foundation::localizedString("Data is corrupted"),
                                     Foundation::localizedString("Cancel"));
        removeUpdateFiles();
        updateFailed();
        family->showUpdateProgresView(false, true);
        return;
    }
    family->resetUpdateProgressBar();
    family->showUpdateProgresView(true, true);
    if (!UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey))
        Foundation::NotificationCenter::defaultCenter().post(kFirstBaseUpdateStartedNotification);
    bool parsed = parseUpdateDate();
    // The import works from the documents parsed into memory.
    removeUpdateFiles();
    if (!parsed)
        return importFailed();
    saveToCoreData();
}

bool DataModel::isAllFilesExistsLiteUpdate() const
{
    auto& files = Foundation::FileManager::defaultManager();
    std::string folder = unpackedFolderPath();
    return std::all_of(std::begin(DocumentNames), std::end(DocumentNames),
                       [&](const char* name) { return files.fileExistsAtPath(folder + "/" + name); });
}

void DataModel::updateComleted()
{
    auto handOff = CatalogueHandOff::sharedHandOff();
    handOff->updateMovieYearFilterDataSet(std::nullopt);
    Foundation::Array genres = m_categoriesDict ? m_categoriesDict->values() : Foundation::Array();
    std::stable_sort(genres.begin(), genres.end(),
                     [](const Value& a, const Value& b) { return a.stringValue() < b.stringValue(); });
    handOff->updateMovieGenreFilterDataSet(genres);
    handOff->updateTVShowGenreFilterDataSet(genres);
    handOff->updateNews(std::nullopt, m_tvNewsArray, std::nullopt);

    DeviceFamily::current()->showUpdateProgresView(false, true);

    auto defaults = UserDefaults::standardUserDefaults();
    const bool first = !defaults->boolForKey(kHasSuccessfulUpdateKey);
    if (m_modifiedDate)
        defaults->setObject(Value(*m_modifiedDate), kLiteDBLastModifiedKey);
    defaults->synchronize();
    double started =
        m_startDate ? m_startDate->timeIntervalSince1970() : Foundation::Date::now().timeIntervalSince1970();
    Foundation::log("Difference - %f", started - Foundation::Date::now().timeIntervalSince1970());
    m_liteUpdateInProgress = false;
    ++m_finishedLiteUpdates;
    m_savingInProgress = false;
    m_modifiedDate.reset();
    defaults->setBool(true, kHasSuccessfulUpdateKey);
    defaults->synchronize();
    if (std::optional<std::string> version = bundleVersion())
        defaults->setObject(Value(*version), kAppVersionKey);
    else
        defaults->removeObjectForKey(kAppVersionKey);
    defaults->synchronize();
    if (first)
        Foundation::NotificationCenter::defaultCenter().post(kTVShowBaseUpdateFinishedNotification);
}

void DataModel::updateFailed()
{
    if (m_liteUpdateInProgress)
        ++m_finishedLiteUpdates;
    m_liteUpdateInProgress = false;
    m_savingInProgress = false;
    m_modifiedDate.reset();
    if (UserDefaults::standardUserDefaults()->boolForKey(kHasSuccessfulUpdateKey))
        return;
    if (Foundation::Thread::isMainThread())
        Foundation::NotificationCenter::defaultCenter().post(kFirstBaseUpdateFailedNotification);
    else
        Dispatch::Queue::main().async(
            [] { Foundation::NotificationCenter::defaultCenter().post(kFirstBaseUpdateFailedNotification); });
}

void DataModel::importFailed()
{
    updateFailed();
    DeviceFamily::current()->showUpdateProgresView(false, true);
}

void DataModel::cleanUpAllDataWithCompletionBlock(CompletionBlock block)
{
    DataStack::saveWithBlock(
        [](const DataStack::Context& context) {
            truncate<Artwork>(context);
            truncate<Category>(context);
            truncate<Episode>(context);
            truncate<Language>(context);
            truncate<Quality>(context);
            truncate<Season>(context);
            truncate<Download>(context);
        },
        [block = std::move(block)](bool, const Foundation::ErrorPtr&) {
            if (block)
                block();
        });
}
