#include "app/AppDelegate.h"

#include "app/AdPlacement.h"
#include "app/AgentKeys.h"
#include "app/AppParts.h"
#include "app/CatalogueHandOff.h"
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/MigrationModel.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/json/JsonParsing.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/String.h"
#include "platform/system/DeviceProfile.h"
#include "sdk/drovane/DrovaneAgent.h"
#include "sdk/zorvel/Zorvel.h"

#include <algorithm>
#include <array>
#include <vector>

using Foundation::FileManager;

namespace {

// The seed store's three files: the bundle resource (name and type) and the installed name.
struct SeedFile {
    const char* resource;
    const char* type;
    const char* installedName;
};
constexpr std::array<SeedFile, 3> kSeedFiles = {{
    {"Storage", "sqlite", "Storage.sqlite"},
    {"Storage.sqlite-shm", "", "Storage.sqlite-shm"},
    {"Storage.sqlite-wal", "", "Storage.sqlite-wal"},
}};

std::string installingPath(const std::string& folder, const SeedFile& file)
{
    return Foundation::appendingPathComponent(folder, std::string(".") + file.installedName + ".installing");
}

void removeIfPresent(const std::string& path)
{
    FileManager& files = FileManager::defaultManager();
    if (files.fileExistsAtPath(path))
        files.removeItemAtPath(path);
}

// Copies the bundle's seed store into the folder. Each file is copied under a temporary name
// first and renamed into place once every copy is done, the store itself last: "Storage.sqlite"
// is what later launches take for an installed store, so it appears only complete, and a launch
// interrupted half-way finds no store and installs again. Without a store, companion files left
// in the folder belong to no store (the stack must not open a new one over a stale journal), so
// they go; a companion that cannot be copied is left out, the store does without it.
void installSeedStore(const std::string& folder)
{
    FileManager& files = FileManager::defaultManager();
    auto bundle = Foundation::Bundle::mainBundle();
    std::vector<const SeedFile*> copied;
    for (const SeedFile& file : kSeedFiles) {
        std::string temporary = installingPath(folder, file);
        removeIfPresent(temporary);
        std::optional<std::string> source = bundle->pathForResource(file.resource, file.type);
        if (source && files.copyItemAtPath(*source, temporary))
            copied.push_back(&file);
    }
    for (const SeedFile& file : kSeedFiles)
        if (&file != &kSeedFiles[0])
            removeIfPresent(Foundation::appendingPathComponent(folder, file.installedName));

    bool storeCopied = !copied.empty() && copied.front() == &kSeedFiles[0];
    std::vector<std::string> installed;
    bool complete = storeCopied;
    for (auto it = copied.rbegin(); complete && it != copied.rend(); ++it) {
        std::string destination = Foundation::appendingPathComponent(folder, (*it)->installedName);
        complete = files.moveItemAtPath(installingPath(folder, **it), destination);
        if (complete)
            installed.push_back(destination);
    }
    if (complete)
        return;
    for (const std::string& path : installed)
        removeIfPresent(path);
    for (const SeedFile& file : kSeedFiles)
        removeIfPresent(installingPath(folder, file));
}

// A seed document of the bundle parsed as JSON; null when it cannot be read or parsed.
Foundation::Value seedDocument(const char* name)
{
    std::optional<std::string> path = Foundation::Bundle::mainBundle()->pathForResource(name, "");
    std::optional<Foundation::Data> contents = path ? Foundation::Data::contentsOfFile(*path) : std::nullopt;
    return contents ? JSONValue(*contents) : Foundation::Value();
}

template <class Function, class... Arguments> void callIfSet(const Function& function, Arguments&&... arguments)
{
    if (function)
        function(std::forward<Arguments>(arguments)...);
}

} // namespace

AppDelegate::Agents AppDelegate::Agents::sdk()
{
    return {.startPerformanceAgent = DrovaneAgent::startWithApplicationToken,
            .setAnalyticsAppVersion = Zorvel::setAppVersion,
            .startAnalyticsSession = Zorvel::startSession,
            .logAnalyticsEvent = Zorvel::logEvent};
}

AppDelegate::AppDelegate(Agents agents) : m_agents(std::move(agents)) {}

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate()
{
    return std::dynamic_pointer_cast<AppDelegate>(AppHub::sharedDelegate());
}

bool AppDelegate::isPad()
{
    return System::DeviceProfile::current().idiom == System::Idiom::Pad;
}

bool AppDelegate::application(const Foundation::Dictionary&)
{
    AppHub::setSharedDelegate(shared_from_this());

    m_serverModel = std::make_shared<ServerModel>();
    setSettingsManager(std::make_shared<SettingsManager>());

    callIfSet(m_agents.startPerformanceAgent, AgentKeys::performanceToken());
    setupBekloftIfNeeded();

    auto bundle = Foundation::Bundle::mainBundle();
    callIfSet(m_agents.setAnalyticsAppVersion, bundle->infoDictionary()["CFBundleVersion"].stringValue());
    callIfSet(m_agents.startAnalyticsSession, AgentKeys::analyticsApiKey());
    callIfSet(m_agents.logAnalyticsEvent, std::string("ios_version"),
              Foundation::Dictionary{{"version", System::DeviceProfile::current().systemVersion}}, true);

    bool cleanInstall = exportDataBaseIfNeeded();
    CatalogueModel::registerBundleModel();
    DataStack::setupAutoMigratingCoreDataStack();
    if (!cleanInstall)
        MigrationModel::sharedModel()->runMigrationMethods();

    m_interface = AppInterface::make(isPad() ? AppInterface::Family::Tablet : AppInterface::Family::Phone);
    m_interface->makeWindow();
    m_interface->makeSplash();
    initModels();
    if (isPad())
        setupIPadAppearance();
    else
        setupIPhoneAppearance();
    m_interface->showWindow();
    return true;
}

void AppDelegate::applicationDidBecomeActive()
{
    auto parts = AppParts::sharedParts();
    parts->appEnteredForeground(true);
    parts->checkCleanUp();
    if (m_serverModel)
        m_serverModel->checkUpdateForAlerts();
    updateAppSettings();
}

void AppDelegate::applicationWillTerminate()
{
    DataStack::cleanUp();
}

bool AppDelegate::exportDataBaseIfNeeded()
{
    FileManager& files = FileManager::defaultManager();
    // The folder the Core Data stack opens its store in, so the seed is found there.
    std::string folder = DataStackStore::DS_applicationStorageDirectory();
    files.createDirectoryAtPath(folder, true);
    if (files.fileExistsAtPath(Foundation::appendingPathComponent(folder, kSeedFiles[0].installedName))) {
        Foundation::log("Already has DB");
        return false;
    }
    Foundation::log("This is clean install");
    installSeedStore(folder);
    for (const SeedFile& file : kSeedFiles)
        addSkipBackupAttributeToItemAtURL(
            Foundation::URL::fileURLWithPath(Foundation::appendingPathComponent(folder, file.installedName)));

    auto handOff = CatalogueHandOff::sharedHandOff();
    Foundation::Value news = seedDocument("news_tv.json");
    handOff->updateNews(std::nullopt, news.isArray() ? news.array() : Foundation::Array(), std::nullopt);

    Foundation::Value categories = seedDocument("cats.json");
    std::vector<std::string> names;
    if (categories.isDictionary())
        for (const auto& [identifier, name] : categories.dictionary())
            if (name.isString())
                names.push_back(name.string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Foundation::compare(a, b) == Foundation::ComparisonResult::Ascending;
    });
    Foundation::Array genres(names.begin(), names.end());
    handOff->updateMovieGenreFilterDataSet(genres);
    handOff->updateTVShowGenreFilterDataSet(genres);
    return true;
}

void AppDelegate::initModels()
{
    m_dataModel = DataModel::sharedModel();
    auto parts = AppParts::sharedParts();
    parts->createMovieFilterModel();
    parts->createDownloadModel();
    parts->createNewsModel();
}

void AppDelegate::setupIPadAppearance()
{
    m_interface->setupAppearance();
}

void AppDelegate::setupIPhoneAppearance()
{
    m_interface->setupAppearance();
}

void AppDelegate::setupIPadTabbarWithActiveIndex(int index)
{
    m_interface->setupTabbarWithActiveIndex(index);
}

void AppDelegate::updateAppSettings()
{
    if (!m_serverModel)
        return;
    std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    m_serverModel->requestAppInitializationSetitngs([weakSelf](const std::optional<Foundation::Dictionary>& settings) {
        if (auto self = weakSelf.lock())
            self->settingsReceived(settings);
    });
}

void AppDelegate::settingsReceived(const std::optional<Foundation::Dictionary>& settings)
{
    std::shared_ptr<DataModel> model = m_dataModel;
    if (!settings) {
        if (model)
            model->checkForUpdate();
        return;
    }
    bool wasReceived = SettingsManager::isSettingsReceived();
    SettingsManager::storeSettings(*settings);
    std::shared_ptr<SettingsManager> manager = settingsManager();
    if (!wasReceived && manager && manager->shouldUseFakeAppData()) {
        // The seed store's catalogue belongs to the other data set.
        AppParts::sharedParts()->cleanUpNews();
        if (model)
            model->cleanUpAllDataWithCompletionBlock([model] { model->checkForUpdate(); });
    } else if (model) {
        model->checkForUpdate();
    }
    AdPlacement::sharedManager()->presentAdsPopoverIfNeeded();
}

void AppDelegate::showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle)
{
    std::string title = Foundation::Bundle::mainBundle()->localizedString("Келмора", "", "");
    m_interface->showAlert(title, message, cancelButtonTitle);
}

void AppDelegate::updateQueueCount(int count)
{
    m_interface->setQueueBadgeCount(count);
}

void AppDelegate::updateNewsCount(int count)
{
    m_interface->setNewsBadgeCount(count);
}

void AppDelegate::selectMenuWithIndex(int index)
{
    m_interface->activateMenuWithIndex(index);
}

void AppDelegate::showUpdateProgresView(bool show, bool animated)
{
    m_interface->showUpdateProgress(show, animated);
}

void AppDelegate::resetUpdateProgressBar()
{
    m_interface->resetUpdateProgress();
}

void AppDelegate::updateProgress(float progress)
{
    m_interface->updateProgress(progress);
}

void AppDelegate::removeADS()
{
    m_interface->removeAdSlot();
    AppHub::removeADS();
}

void AppDelegate::revealCatalogueScreen()
{
    m_interface->revealCatalogueScreen();
}

void AppDelegate::showCurrentServerAlert()
{
    m_interface->showCurrentServerAlert();
}
