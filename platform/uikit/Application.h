// The running application (the shared instance): its state, its windows and key window, the
// status bar (orientation, hidden, frame), the idle timer and network activity flags, URLs it
// was asked to open (recorded for tests and the dump, never opened), background tasks, and the
// delegate it tells about its life.
//
// The shell and tests drive its life with launch, enterBackground, enterForeground,
// receiveMemoryWarning and terminate; each step calls the delegate, then posts the platform's
// notification with the application as object, in the platform's order:
//     launch:           didFinishLaunching, then becoming active (didBecomeActive)
//     enterBackground:  willResignActive, didEnterBackground
//     enterForeground:  willEnterForeground, didBecomeActive
//     terminate:        willTerminate
// An application whose bundle says "UIApplicationExitsOnSuspend" (true) ends when it would enter
// the background: willResignActive, then willTerminate.
// Main thread only.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/ApplicationDelegate.h"
#include "platform/uikit/Orientation.h"
#include "platform/uikit/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace UIKit {

class Event;
class Window;

inline constexpr const char* ApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* ApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
// In the will-change notification: the new orientation; in the did-change one: the old.
inline constexpr const char* ApplicationStatusBarOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";

inline constexpr const char* ApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* ApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char* ApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* ApplicationLaunchOptionsLocationKey = "UIApplicationLaunchOptionsLocationKey";
inline constexpr const char* ApplicationLaunchOptionsNewsstandDownloadsKey =
    "UIApplicationLaunchOptionsNewsstandDownloadsKey";
inline constexpr const char* ApplicationLaunchOptionsAnnotationKey =
    "UIApplicationLaunchOptionsAnnotationKey";

enum class ApplicationState : int { Active = 0, Inactive = 1, Background = 2 };

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

class Application : public Foundation::Named<Application, "UIApplication", Responder> {
public:
    // There is one: sharedApplication.
    Application();
    static std::shared_ptr<Application> sharedApplication();

    // Held weakly: whoever made the delegate keeps it (applicationMain does).
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    ApplicationState applicationState() const { return m_state; }

    // Life-cycle drivers.
    // Answers the delegate's launch answer.
    bool launch(const Foundation::Dictionary& launchOptions = {});
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void terminate();
    bool hasTerminated() const { return m_terminated; }

    // The visible windows, back to front (by window level, then in the order shown).
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // Touches go to their windows.
    void sendEvent(const std::shared_ptr<Event>& event);

    // The status bar.
    InterfaceOrientation statusBarOrientation() const { return m_statusBarOrientation; }
    // Posts the will-change and did-change notifications when the orientation changes.
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    // The animation (0 none, 1 fade, 2 slide) is not kept.
    void setStatusBarHidden(bool hidden, int animation = 0);
    // "UIViewControllerBasedStatusBarAppearance" of the main bundle's Info.plist: whether view
    // controllers, not the application, decide the status bar's look. A boolean entry; YES when
    // the entry is missing, as the platform defaults it.
    static bool viewControllerBasedStatusBarAppearance();
    // In screen coordinates: the 20-point strip along the interface's top edge; empty when hidden.
    CoreGraphics::Rect statusBarFrame() const;

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivityIndicatorVisible; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivityIndicatorVisible = visible; }

    // Opening URLs: recorded, never acted on. Web, mail and store addresses can be opened (and
    // telephone and message ones on the phone); openURL answers the same as canOpenURL.
    bool canOpenURL(const Foundation::URL& url) const;
    // Another installed application that opens URLs of this scheme ("kindle"), or none more.
    void addInstalledScheme(const std::string& scheme);
    void removeInstalledScheme(const std::string& scheme);
    bool openURL(const Foundation::URL& url);
    const std::vector<Foundation::URL>& openedURLs() const { return m_openedURLs; }

    // Background tasks: identifiers from 1 on (BackgroundTaskInvalid is never given out).
    // Begun and ended from any thread, as on the platform (SDKs keep their uploads alive from
    // their own queues); ending a task that already ended does nothing.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    size_t backgroundTaskCount() const;
    // Background time ran out: every running task's expiration handler is called.
    void expireBackgroundTasks();

    // The delegate, when it is a responder.
    std::shared_ptr<Responder> nextResponder() const override;

private:
    friend class Window;
    friend class Device;

    void becomeActive();
    void resignActive();
    void post(const char* name, Foundation::Dictionary userInfo = {});
    void windowShown(const std::shared_ptr<Window>& window);
    void windowHidden(const Window& window);
    void setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }
    // The device turned: each window's root controller may follow (the key window's leads the
    // status bar).
    void rotateWindows(InterfaceOrientation orientation);

    std::weak_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_terminated = false;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
    mutable std::mutex m_schemesMutex;
    std::set<std::string> m_installedSchemes;
    InterfaceOrientation m_statusBarOrientation;
    bool m_statusBarHidden = false;
    bool m_idleTimerDisabled = false;
    bool m_networkActivityIndicatorVisible = false;
    std::vector<Foundation::URL> m_openedURLs;
    mutable std::mutex m_backgroundMutex;
    std::map<BackgroundTaskIdentifier, std::function<void()>> m_backgroundTasks;
    BackgroundTaskIdentifier m_nextBackgroundTask = 1;
};

} // namespace UIKit
