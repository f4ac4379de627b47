// The update alert: when the handshake answer offers a newer build of the application, the
// tester sees "<title> <version>\nNow Available" with the release notes and the build's facts,
// and the buttons "Install" (opens the offer's "plist_url"), "Not Now" and "Skip This Build"
// (remembered under "com.bekloftapp.upgrade-skip-version"). A forced offer has "Install" alone
// and shows even for a skipped build. Builds that may not update in place (an encrypted build,
// or one without a distribution method) never see it, nor does an application that disabled it.
// One alert at a time; alerts are built, shown and answered on the main thread.
//
// __BKAppUpdater_Helper is the alert's delegate, attached to the alert so it lives exactly as
// long as it: on the phone, in landscape, it hides the message (a long text would push the
// buttons off a short screen) and shows it again in portrait.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/AlertViewDelegate.h"
#include "platform/uikit/Orientation.h"

#include <memory>
#include <optional>
#include <string>

class BKAppUpdater {
public:
    static constexpr const char* SkipVersionKey = "com.bekloftapp.upgrade-skip-version";

    // Copies the reply and, on the main queue, shows the alert when the offer makes one.
    static void promptIfUpdateExists(const Foundation::Dictionary& reply);
    // Nothing when no alert is due. Main thread.
    static std::shared_ptr<UIKit::AlertView> updateAlert(const Foundation::Dictionary& reply);
    // The alert for an offer that passed those checks (texts, buttons, helper). Main thread.
    static std::shared_ptr<UIKit::AlertView> alertForOffer(const Foundation::Dictionary& reply);
    static void setInAppUpdatesDisabled(bool disabled);
    static void _setInAppUpdatesDisabledInternal(bool disabled);
    static bool isUpdating();
    static void setIsUpdating(bool updating);
    static bool shouldSkipVersion(const std::string& version);
    static void skipVersion(const std::string& version);
    static bool isAlertShowing();

    BKAppUpdater() = delete;
};

class __BKAppUpdater_Helper : public Foundation::Named<__BKAppUpdater_Helper, "__BKAppUpdater_Helper">,
                              public UIKit::AlertViewDelegate {
public:
    __BKAppUpdater_Helper();
    ~__BKAppUpdater_Helper() override;

    void alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex) override;
    void willPresentAlertView(UIKit::AlertView& alertView) override;
    void fixMessageForOrientation(UIKit::InterfaceOrientation orientation);
    void orientationChange(const Foundation::Notification& notification);
    // Dismisses the alert without animation, as button 0; nothing calls it.
    void dismissAlert();

    std::shared_ptr<UIKit::AlertView> alert() const { return m_alert.lock(); }
    void setAlert(const std::shared_ptr<UIKit::AlertView>& alert) { m_alert = alert; }
    const Foundation::Dictionary& info() const { return m_info; }
    void setInfo(Foundation::Dictionary info) { m_info = std::move(info); }

private:
    bool isForced() const;

    std::string m_message;
    std::weak_ptr<UIKit::AlertView> m_alert;
    Foundation::Dictionary m_info;
};

// A memory sampler that nothing in the SDK starts: recordUsage appends records of the time, the
// resident size and the virtual size to the record file (an array 32 of fix arrays of three
// uint 32) every 0.1 seconds until the stop rule holds. The file's path is process-wide and
// unset, so nothing is recorded unless a test sets one.
class BKMemoryMonitor {
public:
    static void startMemoryMonitor() {}
    static void recordUsage();
    static void setRecordPath(std::string path);

    BKMemoryMonitor() = delete;
};
