#include "app/AppDelegate.h"

#include "app/AdPlacement.h"
#include "app/AgentKeys.h"
#include "app/AppClasses.h"
#include "app/AppParts.h"
#include "app/Artwork.h"
#include "app/CatalogueHandOff.h"
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/DownloadModel.h"
#include "app/MigrationModel.h"
#include "app/ModelsHandOff.h"
#include "app/ModelsParts.h"
#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "app/StoreMarks.h"
#include "app/UpdateCacheModel.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackContext.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/http/HttpAuthenticationSheet.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/ServiceSlot.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/NSString_CdJSON.h"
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

std::string installedPath(const std::string& folder, const SeedFile& file)
{
    return Foundation::appendingPathComponent(folder, file.installedName);
}

void removeIfPresent(const std::string& path)
{
    FileManager& files = FileManager::defaultManager();
    if (files.fileExistsAtPath(path))
        files.removeItemAtPath(path);
}

// Copies the bundle's seed store into the folder, all or nothing. Each file is copied under a
// temporary name, and only when every copy worked are they renamed into place, the store itself
// last: "Storage.sqlite" is what later launches take for an installed store, so it appears only
// complete. On any failure every file of this attempt goes again, so a later launch finds no
// store and installs anew, and no store is left without the journal it was copied with.
// Companion files of an earlier store that is gone belong to no store (the stack must not open
// a store over a stale journal), so they go too; a companion the bundle lacks is not needed.
bool installSeedStore(const std::string& folder)
{
    FileManager& files = FileManager::defaultManager();
    auto bundle = Foundation::Bundle::mainBundle();
    auto abandon = [&](const std::vector<std::string>& installed) {
        for (const std::string& path : installed)
            removeIfPresent(path);
        for (const SeedFile& file : kSeedFiles)
            removeIfPresent(installingPath(folder, file));
        return false;
    };

    std::vector<const SeedFile*> copied;
    for (const SeedFile& file : kSeedFiles) {
        std::string temporary = installingPath(folder, file);
        removeIfPresent(temporary);
        std::optional<std::string> source = bundle->pathForResource(file.resource, file.type);
        if (!source && &file != &kSeedFiles[0])
            continue;
        if (!source || !files.copyItemAtPath(*source, temporary))
            return abandon({});
        copied.push_back(&file);
    }
    for (const SeedFile& file : kSeedFiles)
        if (&file != &kSeedFiles[0])
            removeIfPresent(installedPath(folder, file));

    std::vector<std::string> installed;
    for (auto it = copied.rbegin(); it != copied.rend(); ++it) {
        std::string destination = installedPath(folder, **it);
        if (!files.moveItemAtPath(installingPath(folder, **it), destination))
            return abandon(installed);
        installed.push_back(destination);
    }
    return true;
}

// A seed document of the bundle parsed as JSON; null when it cannot be read or parsed.
Foundation::Value seedDocument(const char* name)
{
    std::optional<std::string> path = Foundation::Bundle::mainBundle()->pathForResource(name, "");
    std::optional<Foundation::Data> contents = path ? Foundation::Data::contentsOfFile(*path) : std::nullopt;
    return contents ? NSString_CdJSON::JSONValue(*contents) : Foundation::Value();
}

// What the store's contents contradict of what the user defaults keep about them, as a clause;
// nothing when they agree or the store cannot be asked. A catalogue's date is kept only once an
// import stored the catalogue's shows, so a store that holds no show at all under it lost them
// (an empty file or a dropped table made anew, rows gone with a broken copy) though it opens.
std::optional<std::string> whatTheStoreContradicts()
{
    std::optional<std::string> date =
        Foundation::UserDefaults::standardUserDefaults()->stringForKey(kLiteDBLastModifiedKey);
    if (!date || !DataStackStore::DS_defaultPersistentStore())
        return std::nullopt;
    std::optional<size_t> shows = DataStackContext::DS_defaultContext()->countForFetchRequest(
        CoreData::FetchRequest(Artwork::EntityName));
    if (!shows || *shows > 0)
        return std::nullopt;
    return Foundation::format("it holds no show, though the catalogue of %@ was imported into it", *date);
}

// After the stack started a new, empty store in place of a damaged one, or installed the seed
// store where a store went missing: what the user defaults keep about the old store's rows goes
// too, as it describes rows that are gone. The catalogue's date and version (so the next update
// fetches the whole catalogue instead of finding it "not needed"), the word that an update ever
// succeeded (the catalogue screens cover the empty grid until the first import, as on a clean
// install), the details' freshness records (so the show pages fetch their seasons again) and
// the transfer under way (its queue row is gone). Downloaded files stay on disk as they are.
void forgetWhatTheStoreHeld()
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    for (const char* key : {kLiteDBLastModifiedKey, kAppVersionKey, kHasSuccessfulUpdateKey,
                            kTVShowUpdatesKey, kMoviesUpdatesKey, kDownloadInfoKey})
        defaults->removeObjectForKey(key);
    defaults->synchronize();
}

Foundation::ServiceSlot<AppDelegate>& applicationDelegate()
{
    static Foundation::NoDestructor<Foundation::ServiceSlot<AppDelegate>> s_slot(
        [] { return std::make_shared<AppDelegate>(); });
    return *s_slot;
}

template <class Function, class... Arguments>
void callIfSet(const Function& function, Arguments&&... arguments)
{
    if (function)
        function(std::forward<Arguments>(arguments)...);
}

} // namespace

AppDelegate::Agents AppDelegate::Agents::sdk()
{
    return {.startPerformanceAgent =
                [](const std::string& token) { DrovaneAgent::startWithApplicationToken(token); },
            .setAnalyticsAppVersion = [](const std::string& version) { Zorvel::setAppVersion(version); },
            .startAnalyticsSession = [](const std::string& apiKey) { Zorvel::startSession(apiKey); },
            .logAnalyticsEvent = [](const std::string& name, const Foundation::Dictionary& parameters,
                                    bool timed) { Zorvel::logEvent(name, parameters, timed); }};
}

AppDelegate::AppDelegate(Agents agents) : m_agents(std::move(agents)) {}

std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate()
{
    return applicationDelegate().get();
}

bool AppDelegate::isPad()
{
    return System::DeviceProfile::current().idiom == System::Idiom::Pad;
}

bool AppDelegate::application(const Foundation::Dictionary&)
{
    Foundation::checkMainThread();
    App::registerClasses();
    // A challenge that only the user can answer puts up the login sheet.
    HttpAuthenticationSheet::install();
    applicationDelegate().install(self<AppDelegate>());
    CatalogueHandOff::installDefault(std::make_shared<ModelsHandOff>());
    AppParts::installDefault(std::make_shared<ModelsParts>());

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
    // The defaults' word on what the store holds is not trusted over the store: a store whose
    // contents contradict it is damaged, and is moved aside as one that cannot be opened is.
    if (!DataStack::storeStartedAnew())
        if (std::optional<std::string> contradiction = whatTheStoreContradicts())
            DataStack::moveStoreAsideAndStartAnew(*contradiction);
    // A new store, or the seed installed where a store went missing, holds nothing the defaults
    // describe.
    if (DataStack::storeStartedAnew() || cleanInstall)
        forgetWhatTheStoreHeld();
    keepTheUsersMarks();
    if (!cleanInstall)
        MigrationModel::sharedModel()->runMigrationMethods();

    m_window = std::make_shared<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
    m_window->setBackgroundColor(UIKit::Color::blackColor());
    m_splashVC = LaunchSplash::make();
    if (m_splashVC)
        m_splashVC->setDelegate(std::weak_ptr<SplashDelegate>(self<AppDelegate>()));

    m_family = DeviceFamily::make(isPad() ? DeviceFamily::Kind::Tablet : DeviceFamily::Kind::Phone);
    DeviceFamily::setCurrent(m_family);
    initModels();
    if (isPad())
        setupIPadAppearance();
    else
        setupIPhoneAppearance();
    m_window->setRootViewController(m_family->rootViewController());

    m_window->makeKeyAndVisible();
    if (m_splashVC) {
        m_window->addSubview(m_splashVC->view());
        m_splashVC->startSplashScreen();
    }
    return true;
}

void AppDelegate::keepTheUsersMarks()
{
    if (std::optional<DataStack::StoreStartedAnew> anew = DataStack::storeStartedAnew()) {
        StoreMarks read = StoreMarks::readFrom(anew->movedTo);
        if (!read.empty() && !read.keep())
            Foundation::log("The user's marks read from %@ could not be kept beside the store",
                            anew->movedTo);
        m_marksRead = std::move(read);
    }
    // The catalogue comes back with the first update after the store started anew (or a later
    // one, when that failed); the marks go back on its shows then.
    if (StoreMarks::kept())
        m_marksObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
            kTVShowBaseUpdateFinishedNotification, {}, [this](const Foundation::Notification&) {
                StoreMarks::putBackKept();
                m_marksObserver.remove();
            });
}

void AppDelegate::applicationDidBecomeActive()
{
    Foundation::checkMainThread();
    auto parts = AppParts::sharedParts();
    parts->appEnteredForeground(true);
    parts->checkCleanUp();
    if (m_serverModel)
        m_serverModel->checkUpdateForAlerts();
    updateAppSettings();
}

void AppDelegate::applicationWillTerminate()
{
    Foundation::checkMainThread();
    DataStack::cleanUp();
}

bool AppDelegate::exportDataBaseIfNeeded()
{
    Foundation::checkMainThread();
    FileManager& files = FileManager::defaultManager();
    // One folder for the seed and for the store the Core Data stack opens (Application Support
    // joined with the bundle name), so the installed seed is the store the stack finds.
    std::string folder = DataStackStore::DS_applicationStorageDirectory();
    files.createDirectoryAtPath(folder, true);
    // The stack takes a store in Documents first; one there is an existing store as well.
    for (const std::string& existing :
         {installedPath(folder, kSeedFiles[0]),
          Foundation::appendingPathComponent(DataStackStore::DS_applicationDocumentsDirectory(),
                                             kSeedFiles[0].installedName)}) {
        if (files.fileExistsAtPath(existing)) {
            Foundation::log("Already has DB");
            return false;
        }
    }
    Foundation::log("This is clean install");
    installSeedStore(folder);
    for (const SeedFile& file : kSeedFiles)
        addSkipBackupAttributeToItemAtURL(Foundation::URL::fileURLWithPath(installedPath(folder, file)));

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
    Foundation::checkMainThread();
    m_dataModel = DataModel::sharedModel();
    auto parts = AppParts::sharedParts();
    parts->createMovieFilterModel();
    parts->createDownloadModel();
    parts->createNewsModel();
}

void AppDelegate::setupIPadAppearance()
{
    Foundation::checkMainThread();
    m_family->setupAppearance();
}

void AppDelegate::setupIPhoneAppearance()
{
    Foundation::checkMainThread();
    m_family->setupAppearance();
}

void AppDelegate::setupIPadTabbarWithActiveIndex(int index)
{
    Foundation::checkMainThread();
    m_family->setupTabbarWithActiveIndex(index);
}

void AppDelegate::updateAppSettings()
{
    Foundation::checkMainThread();
    if (!m_serverModel)
        return;
    std::weak_ptr<AppDelegate> weakSelf = this->weakSelf<AppDelegate>();
    m_serverModel->requestAppInitializationSetitngs(
        [weakSelf](const std::optional<Foundation::Dictionary>& settings) {
            if (auto self = weakSelf.lock())
                self->settingsReceived(settings);
        });
}

void AppDelegate::settingsReceived(const std::optional<Foundation::Dictionary>& settings)
{
    std::shared_ptr<DataModel> model = m_dataModel;
    if (!settings) {
        if (!model)
            return;
        // Without settings from some earlier run no catalogue run can start, yet this launch's
        // update has failed all the same: it ends as a failed run, so that the catalogue
        // screens waiting for the first update hear of it ("firstBaseUpdateFailed").
        if (SettingsManager::isSettingsReceived())
            model->checkForUpdate();
        else if (!model->liteUpdateInProgress())
            model->updateFailed();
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

bool AppDelegate::addSkipBackupAttributeToItemAtURL(const Foundation::URL& url)
{
    if (!url.isFileURL())
        return false;
    return FileManager::defaultManager().setExcludedFromBackup(url.path(), true);
}

std::shared_ptr<SettingsManager> AppDelegate::settingsManager() const
{
    std::lock_guard lock(m_mutex);
    return m_settingsManager;
}

void AppDelegate::setSettingsManager(std::shared_ptr<SettingsManager> manager)
{
    std::lock_guard lock(m_mutex);
    m_settingsManager = std::move(manager);
}

bool AppDelegate::isAdsRemoved() const
{
    return Foundation::UserDefaults::standardUserDefaults()->boolForKey(kAdsRemovedKey);
}

void AppDelegate::removeADS()
{
    Foundation::checkMainThread();
    DeviceFamily::current()->removeAdSlot();
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kAdsRemovedKey);
    defaults->synchronize();
}

void AppDelegate::setIdleTimerDisabled(bool disabled)
{
    Foundation::checkMainThread();
    UIKit::Application::sharedApplication()->setIdleTimerDisabled(disabled);
}

bool AppDelegate::isIdleTimerDisabled() const
{
    Foundation::checkMainThread();
    return UIKit::Application::sharedApplication()->isIdleTimerDisabled();
}
