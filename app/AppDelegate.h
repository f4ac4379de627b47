// The application's delegate and its hub. The application sends it the life cycle: at launch
// it starts everything in a fixed order (the settings holder and the server requests, the two
// agents, the seed store of a clean install, the Core Data stack, the store migrations, the
// window and splash, the shared models, the tabs of the device family), on every activation it
// fetches the server's alerts and settings and so starts the catalogue update, and at
// termination it cleans up the Core Data stack. Models and screens reach it as the shared
// delegate for what it holds: the settings holder, the ads-removed flag, the backup exclusion
// of files and the application's idle timer. What the screens of the current device family
// show (badges, update panel, side menu, message box) they reach through DeviceFamily::current,
// which the launch installs.
//
//     auto delegate = std::make_shared<AppDelegate>();
//     delegate->application({});                 // installs itself as the shared delegate
//     delegate->applicationDidBecomeActive();
//     ...main loop...
//     delegate->applicationWillTerminate();
//
// The launch makes the black key window and lays the splash over it: the toolkit's splash
// controller (LaunchSplash, made by the maker the toolkit installs), with this delegate as its
// splash delegate; the window's root is the device family's root controller. The rest of the user interface
// is the device family's (headless until the families register a maker); the parts built on their own
// (filters, news, downloads, rating prompt, clean-up) are reached through AppParts and CatalogueHandOff,
// whose models' own implementations the launch installs unless others were installed first. Main thread only,
// except sharedDelegate and the accessors that say otherwise.
#pragma once

#include "app/DeviceFamily.h"
#include "app/LaunchSplash.h"
#include "app/SplashDelegate.h"
#include "app/StoreMarks.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DataModel;
class ServerModel;
class SettingsManager;

namespace UIKit {
class ViewController;
class Window;
} // namespace UIKit

inline constexpr const char* kAdsRemovedKey = "ads_removed";

class AppDelegate : public Foundation::Named<AppDelegate, "AppDelegate">, public SplashDelegate {
public:
    // The launch's calls into the two agents. The defaults (sdk()) are the agents' own class
    // operations; tests watch the launch through their own.
    struct Agents {
        std::function<void(const std::string& applicationToken)> startPerformanceAgent;
        std::function<void(const std::string& version)> setAnalyticsAppVersion;
        std::function<void(const std::string& apiKey)> startAnalyticsSession;
        std::function<void(const std::string& event, const Foundation::Dictionary& parameters, bool timed)>
            logAnalyticsEvent;

        static Agents sdk();
    };

    explicit AppDelegate(Agents agents = Agents::sdk());

    // The launched delegate; before a launch, a plain one made on first use (it holds the
    // settings holder, the flags and the idle timer for the models and tests that run without
    // a launch). Any thread.
    static std::shared_ptr<AppDelegate> sharedDelegate();
    // Interface idiom 1 is the tablet; every other answer is the phone.
    static bool isPad();

    // Life cycle. The launch answers true; the system then sends applicationDidBecomeActive.
    bool application(const Foundation::Dictionary& launchOptions);
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // The splash hid itself; nothing to do.
    void splashDidHide() override {}

    // Launch steps.
    // Installs the seed store, the news and the genre lists when the catalogue store does not
    // exist yet; true when this was such a clean install.
    bool exportDataBaseIfNeeded();
    void initModels();
    void setupIPadAppearance();
    void setupIPhoneAppearance();
    // The beta-testing SDK is never started.
    void setupBekloftIfNeeded() {}
    // Called by the tablet's container when its view loads, with its selected menu index.
    void setupIPadTabbarWithActiveIndex(int index);
    // Fetches the settings document and handles it on the main thread.
    void updateAppSettings();

    // Marks the file excluded from backup; true when that worked. Any thread.
    bool addSkipBackupAttributeToItemAtURL(const Foundation::URL& url);
    // The `settingsManager` property (plain accessors); any thread.
    std::shared_ptr<SettingsManager> settingsManager() const;
    void setSettingsManager(std::shared_ptr<SettingsManager> manager);
    // The ad-free flag: the user default "ads_removed" (absent = NO); any thread.
    bool isAdsRemoved() const;
    // Takes the current family's banner slot away, then stores the flag for good.
    void removeADS();
    // The application's idle timer: disabled, the screen never dims or locks. Main thread.
    void setIdleTimerDisabled(bool disabled);
    bool isIdleTimerDisabled() const;

    std::shared_ptr<DataModel> dataModel() const { return m_dataModel; }
    // The application's window: screen-sized, black, key and visible once launched.
    std::shared_ptr<UIKit::Window> window() const { return m_window; }
    // The launch splash (kept after it hid itself, so later rotations still reach it); none
    // when the toolkit has not installed its maker.
    std::shared_ptr<LaunchSplash> splashVC() const { return m_splashVC; }
    // The device family's interface; headless until the launch made the window.
    std::shared_ptr<DeviceFamily> family() const { return m_family; }
    // What this launch read of the user's marks from a store it moved aside (kept, and put back
    // once the catalogue is back); nothing when no store was moved aside.
    const std::optional<StoreMarks>& marksRead() const { return m_marksRead; }

private:
    void settingsReceived(const std::optional<Foundation::Dictionary>& settings);
    // After a store was moved aside, reads the user's marks from it and keeps them; whenever
    // marks are kept, puts them back once the next catalogue update has stored the shows.
    void keepTheUsersMarks();

    Agents m_agents;
    std::shared_ptr<ServerModel> m_serverModel;
    std::shared_ptr<DataModel> m_dataModel;
    std::shared_ptr<DeviceFamily> m_family = std::make_shared<DeviceFamily>();
    std::shared_ptr<UIKit::Window> m_window;
    std::shared_ptr<LaunchSplash> m_splashVC;
    mutable std::mutex m_mutex;
    std::shared_ptr<SettingsManager> m_settingsManager;
    std::optional<StoreMarks> m_marksRead;
    Foundation::NotificationCenter::Observer m_marksObserver;
};
