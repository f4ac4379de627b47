// The application delegate as the models reach it: the hub operations that only the delegate
// can carry out (the application-wide message box, backup exclusion of files, the settings
// holder it owns, the catalogue screen and the update panel of the current device family).
// The AppDelegate implements this interface and installs itself with setSharedDelegate at
// launch, so models built before it (or tests) need nothing else. Until one is installed the
// shared hub is this base class: no screens, so the screen operations do nothing (as messages
// to nil would), no settings holder, and backup exclusion marks the file as the delegate would.
//
//     AppHub::sharedDelegate()->showAlertWithMessage(message, cancel);
#pragma once

#include "platform/foundation/URL.h"

#include <memory>
#include <mutex>
#include <string>

class SettingsManager;

inline constexpr const char* kAdsRemovedKey = "ads_removed";

class AppHub {
public:
    virtual ~AppHub() = default;

    // The installed hub, or the plain one made on first use; callable from any thread.
    static std::shared_ptr<AppHub> sharedDelegate();
    static void setSharedDelegate(std::shared_ptr<AppHub> hub);

    // Main thread. One message box titled with the product word, the message and one button.
    virtual void showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle) {}
    // Marks the file excluded from backup; true when that worked.
    virtual bool addSkipBackupAttributeToItemAtURL(const Foundation::URL& url);

    // The delegate's `settingsManager` property (plain accessors); any thread may read it.
    virtual std::shared_ptr<SettingsManager> settingsManager() const;
    virtual void setSettingsManager(std::shared_ptr<SettingsManager> manager);

    // Main thread. The catalogue screen of the current device family (the first screen of the
    // first tab): its view made fully opaque, and asked to show the first unread server alert.
    virtual void revealCatalogueScreen() {}
    virtual void showCurrentServerAlert() {}

    // Main thread. The catalogue-update panel of the current device family: shown or hidden,
    // emptied, and filled to a fraction from 0 to 1.
    virtual void showUpdateProgresView(bool show, bool animated) {}
    virtual void resetUpdateProgressBar() {}
    virtual void updateProgress(float progress) {}

    // Main thread. The badges of the queue and news tabs of the current device family.
    virtual void updateQueueCount(int count) {}
    virtual void updateNewsCount(int count) {}
    // Main thread. The tablet's side-menu highlight of a tab (0 to 3); nothing on the phone.
    virtual void selectMenuWithIndex(int index) {}
    // Main thread. Selects a tab (0 to 3) of the current device family's tab controller.
    virtual void selectTabWithIndex(int index) {}
    // The ad-free flag: the user default "ads_removed" (absent = NO); any thread.
    virtual bool isAdsRemoved() const;
    // Main thread. Takes the banner slot away, then stores the flag for good.
    virtual void removeADS();
    // Main thread. The application's idle timer: disabled, the screen never dims or locks. The
    // base only remembers the flag (there is no screen to keep awake); the application's
    // delegate hands it to the application.
    virtual void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    virtual bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<SettingsManager> m_settingsManager;
    bool m_idleTimerDisabled = false;
};
