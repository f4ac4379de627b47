// The application's delegate and its hub. The application sends it the life cycle: at launch
// it starts everything in a fixed order (the settings holder and the server requests, the two
// agents, the seed store of a clean install, the Core Data stack, the store migrations, the
// window and splash, the shared models, the tabs of the device family), on every activation it
// fetches the server's alerts and settings and so starts the catalogue update, and at
// termination it cleans up the Core Data stack. Models and screens reach it as the shared hub
// (AppHub::sharedDelegate, or sharedDelegate here) for what only it can reach: the badges,
// update panel and side menu of the current device family, the message box, the ads-removed
// flag and the backup exclusion of files.
//
//     auto delegate = std::make_shared<AppDelegate>();
//     delegate->application({});                 // installs itself as the shared hub
//     delegate->applicationDidBecomeActive();
//     ...main loop...
//     delegate->applicationWillTerminate();
//
// The user interface is the device family's AppInterface (headless until the families
// register); the parts built on their own (filters, news, downloads, rating prompt, clean-up)
// are reached through AppParts and CatalogueHandOff, whose models' own implementations the
// launch installs unless others were installed first. Main thread, except sharedDelegate.
#pragma once

#include "app/AppHub.h"
#include "app/AppInterface.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class DataModel;
class ServerModel;

class AppDelegate : public AppHub, public std::enable_shared_from_this<AppDelegate> {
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

    // The installed hub when it is an application delegate; any thread.
    static std::shared_ptr<AppDelegate> sharedDelegate();
    // Interface idiom 1 is the tablet; every other answer is the phone.
    static bool isPad();

    // Life cycle. The launch answers true; the system then sends applicationDidBecomeActive.
    bool application(const Foundation::Dictionary& launchOptions);
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // The splash hid itself; nothing to do.
    void splashDidHide() {}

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

    // The hub.
    void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) override;
    void updateQueueCount(int count) override;
    void updateNewsCount(int count) override;
    void selectMenuWithIndex(int index) override;
    void selectTabWithIndex(int index) override;
    void showUpdateProgresView(bool show, bool animated) override;
    void resetUpdateProgressBar() override;
    void updateProgress(float progress) override;
    void removeADS() override;
    void revealCatalogueScreen() override;
    void showCurrentServerAlert() override;

    std::shared_ptr<DataModel> dataModel() const { return m_dataModel; }
    // The device family's interface; headless until the launch made the window.
    std::shared_ptr<AppInterface> interface() const { return m_interface; }

private:
    void settingsReceived(const std::optional<Foundation::Dictionary>& settings);

    Agents m_agents;
    std::shared_ptr<ServerModel> m_serverModel;
    std::shared_ptr<DataModel> m_dataModel;
    std::shared_ptr<AppInterface> m_interface = std::make_shared<AppInterface>();
};
