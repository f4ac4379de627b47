// What the tests of the application's launch share: a delegate launched over the test bundle
// with a device family and parts that record what they are asked, the demo server for its
// activation, and SQL on the store file through a connection of its own.
#pragma once

#include "app/AdPlacement.h"
#include "app/AgentKeys.h"
#include "app/AppDelegate.h"
#include "app/AppParts.h"
#include "app/Artwork.h"
#include "app/CatalogueModel.h"
#include "app/DataModel.h"
#include "app/DownloadModel.h"
#include "app/MigrationModel.h"
#include "app/MovieFilterModel.h"
#include "app/NewsModel.h"
#include "app/SettingsManager.h"
#include "app/TVShowFilterModel.h"
#include "app/UpdateCacheModel.h"
#include "app/tests/RawRows.h"
#include "app/tests/ServerTestSupport.h"
#include "demo/DemoServer.h"
#include "libs/datastack/DataStack.h"
#include "libs/datastack/DataStackCoordinator.h"
#include "libs/datastack/DataStackStore.h"
#include "libs/json/JsonParsing.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace AppLaunchTesting {

using Foundation::FileManager;
using Foundation::Value;
using namespace ServerTesting;

const std::vector<std::string> kStoreFiles = {"Storage.sqlite", "Storage.sqlite-shm", "Storage.sqlite-wal"};

// What the interface of the device family was asked, in order, and which family was made.
struct InterfaceLog {
    std::vector<std::string> calls;
    std::vector<DeviceFamily::Kind> families;
};

struct LoggingFamily : DeviceFamily {
    explicit LoggingFamily(std::shared_ptr<InterfaceLog> log) : log(std::move(log)) {}

    void setupAppearance() override
    {
        log->calls.push_back("appearance");
        root = std::make_shared<UIKit::ViewController>();
    }
    std::shared_ptr<UIKit::ViewController> rootViewController() const override { return root; }
    void removeAdSlot() override { log->calls.push_back("remove ad slot"); }

    std::shared_ptr<InterfaceLog> log;
    std::shared_ptr<UIKit::ViewController> root;
};

// Stands in for the toolkit's splash: records what the launch tells it, and where its view is
// when it is started.
struct LaunchSplashStandIn : Foundation::Named<LaunchSplashStandIn, "LaunchSplashStandIn", LaunchSplash> {
    static void install()
    {
        LaunchSplash::setMaker([] { return std::make_shared<LaunchSplashStandIn>(); });
    }
    void setDelegate(std::weak_ptr<SplashDelegate> told) override
    {
        delegate = std::dynamic_pointer_cast<AppDelegate>(told.lock());
    }
    void startSplashScreen() override
    {
        auto window = UIKit::Application::sharedApplication()->keyWindow();
        startedOnTopOfKeyWindow =
            window && !window->subviews().empty() && window->subviews().back() == view();
        ++starts;
    }
    void convertSplashToOrientation(UIKit::InterfaceOrientation, double) override {}

    std::shared_ptr<AppDelegate> delegate;
    bool startedOnTopOfKeyWindow = false;
    int starts = 0;
};

struct RecordingParts : AppParts {
    void createMovieFilterModel() override { calls.push_back("movie filter"); }
    void createDownloadModel() override { calls.push_back("downloads"); }
    void createNewsModel() override { calls.push_back("news"); }
    void appEnteredForeground(bool canPrompt) override
    {
        calls.push_back(canPrompt ? "rating prompt" : "rating prompt (no prompt)");
    }
    void checkCleanUp() override { calls.push_back("clean-up"); }
    void cleanUpNews() override { calls.push_back("news wiped"); }
    size_t count(const std::string& call) const
    {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
};

inline std::string applicationFolder()
{
    return Foundation::Sandbox::homeDirectory() + "/Library/Application Support/Kelmora";
}

// The entries of a folder, hidden ones included, sorted.
inline std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR);
        auto maker = [this](DeviceFamily::Kind family) {
            return [this, family] {
                interfaceLog->families.push_back(family);
                return std::make_shared<LoggingFamily>(interfaceLog);
            };
        };
        DeviceFamily::setMaker(DeviceFamily::Kind::Tablet, maker(DeviceFamily::Kind::Tablet));
        DeviceFamily::setMaker(DeviceFamily::Kind::Phone, maker(DeviceFamily::Kind::Phone));
    }
    void TearDown() override
    {
        if (delegate)
            delegate->applicationWillTerminate();
        DeviceFamily::setMaker(DeviceFamily::Kind::Tablet, {});
        DeviceFamily::setMaker(DeviceFamily::Kind::Phone, {});
    }

    AppDelegate::Agents recordingAgents()
    {
        return {
            .startPerformanceAgent =
                [this](const std::string& token) { agentCalls.push_back("token " + token); },
            .setAnalyticsAppVersion = [this](const std::string& v) { agentCalls.push_back("version " + v); },
            .startAnalyticsSession =
                [this](const std::string& key) { agentCalls.push_back("session " + key); },
            .logAnalyticsEvent =
                [this](const std::string& event, const Foundation::Dictionary& parameters, bool timed) {
                    agentCalls.push_back("event " + event + " " + parameters["version"].stringValue() +
                                         (timed ? " timed" : ""));
                }};
    }

    void launch()
    {
        if (delegate)
            delegate->applicationWillTerminate();
        delegate = std::make_shared<AppDelegate>(recordingAgents());
        ASSERT_TRUE(delegate->application({}));
    }

    // Waits for a catalogue update the activation started, until it has ended.
    bool waitForCatalogueUpdate()
    {
        auto model = DataModel::sharedModel();
        return runMainUntil([&] { return log.contains("Check  for update..."); }, std::chrono::seconds(10)) &&
               runMainUntil([&] { return !model->liteUpdateInProgress(); }, std::chrono::seconds(30));
    }

    // A copy of this build's bundle in the test's folder, with its Info.plist changed as given.
    std::string copyBundle(const std::function<void(Foundation::Dictionary&)>& changeInfo)
    {
        std::string folder = Testing::TestEnvironment::makeTempDir("bundle");
        FileManager& files = FileManager::defaultManager();
        for (const std::string& entry : folderEntries(KELMORA_BUNDLE_DIR)) {
            if (entry == "Info.plist")
                continue;
            EXPECT_TRUE(
                files.copyItemAtPath(std::string(KELMORA_BUNDLE_DIR) + "/" + entry, folder + "/" + entry));
        }
        auto info = Foundation::PropertyList::fromFile(std::string(KELMORA_BUNDLE_DIR) + "/Info.plist");
        EXPECT_TRUE(info && info->isDictionary());
        Foundation::Dictionary dictionary = info->dictionary();
        changeInfo(dictionary);
        auto written =
            Foundation::PropertyList::toData(Value(dictionary), Foundation::PropertyList::Format::XML);
        EXPECT_TRUE(written && written->writeToFile(folder + "/Info.plist", true));
        Foundation::Bundle::setMainBundlePath(folder);
        return folder;
    }

    Testing::LogCapture log;
    std::shared_ptr<InterfaceLog> interfaceLog = std::make_shared<InterfaceLog>();
    std::vector<std::string> agentCalls;
    std::shared_ptr<AppDelegate> delegate;
};
class AppActivationTest : public AppDelegateTest {
protected:
    void startDemo(bool statDataSet)
    {
        Demo::DemoServer::Options options;
        options.shows = 4;
        options.seed = 5;
        options.useStatDataSet = statDataSet;
        options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
        std::string error;
        ASSERT_TRUE(demo.start(options, &error)) << error;
        SettingsManager::setFixedServerURL(demo.addresses().baseURL);
    }
    size_t adCalls(const std::string& operation) const
    {
        auto calls = AdPlacement::sharedManager()->calls();
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const AdPlacement::Call& call) {
            return call.operation == operation;
        }));
    }

    std::shared_ptr<RecordingParts> parts = std::make_shared<RecordingParts>();
    Demo::DemoServer demo;
};

// Runs SQL on the store file through a connection of its own, as a broken copy or another
// program would change it.
inline void changeStoreFile(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

// The store files the folder keeps aside ("Storage.broken-<time>.sqlite").
inline std::vector<std::string> storesKeptAside()
{
    std::vector<std::string> aside;
    for (const std::string& name : folderEntries(applicationFolder()))
        if (name.starts_with("Storage.broken-") && name.ends_with(".sqlite"))
            aside.push_back(applicationFolder() + "/" + name);
    return aside;
}

// A store that opens without an error but does not hold the catalogue the application kept the
// date of. Each is damaged after a run whose update stored the whole catalogue.
struct DamagedStore {
    const char* name;
    std::function<void(const std::string& store)> damage;
    // What was wrong, as the stack says it; nothing when no store is moved aside.
    const char* reason;
    // What the store kept aside holds, seen through a connection of its own.
    std::function<void(const std::string& aside, int64_t shows)> keptAside;
};

inline void PrintTo(const DamagedStore& store, std::ostream* out)
{
    *out << store.name;
}

inline void removeStoreFiles(const std::string& store)
{
    for (const char* suffix : {"", "-wal", "-shm"})
        FileManager::defaultManager().removeItemAtPath(store + suffix);
}

inline int64_t tablesNamed(const std::string& store, const std::string& table)
{
    return StoreTesting::rawInteger(store, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + table + "'");
}

} // namespace AppLaunchTesting
