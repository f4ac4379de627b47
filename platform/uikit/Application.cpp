#include "platform/uikit/Application.h"

#include "platform/foundation/Bundle.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace UIKit {

Application::Application()
{
    int launchOrientation = System::DeviceProfile::current().orientation;
    m_statusBarOrientation =
        isValidInterfaceOrientation(launchOrientation) ? launchOrientation : InterfaceOrientationPortrait;
}

std::shared_ptr<Application> Application::sharedApplication()
{
    // Threads still working while the process ends ask for it too: it is never destroyed.
    static Foundation::NoDestructor<std::shared_ptr<Application>> s_application(
        std::make_shared<Application>());
    return *s_application;
}

void Application::post(const char* name, Foundation::Dictionary userInfo)
{
    Foundation::NotificationCenter::defaultCenter().post(name, Foundation::Value(self<Application>()),
                                                         std::move(userInfo));
}

// Life cycle.

bool Application::launch(const Foundation::Dictionary& launchOptions)
{
    Foundation::checkMainThread();
    bool launched = true;
    if (auto delegate = this->delegate())
        launched = delegate->application(*this, launchOptions);
    post(ApplicationDidFinishLaunchingNotification, launchOptions);
    becomeActive();
    return launched;
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Active)
        return;
    m_state = ApplicationState::Active;
    if (auto delegate = this->delegate())
        delegate->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    if (auto delegate = this->delegate())
        delegate->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
    m_state = ApplicationState::Inactive;
}

void Application::enterBackground()
{
    Foundation::checkMainThread();
    if (m_state == ApplicationState::Background)
        return;
    resignActive();
    // An application that opts out of running in the background ends instead of entering it.
    Foundation::Value exits =
        Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("UIApplicationExitsOnSuspend");
    if (exits.isBool() && exits.boolValue()) {
        terminate();
        return;
    }
    m_state = ApplicationState::Background;
    if (auto delegate = this->delegate())
        delegate->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    Foundation::checkMainThread();
    if (m_state != ApplicationState::Background)
        return;
    if (auto delegate = this->delegate())
        delegate->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    m_state = ApplicationState::Inactive;
    becomeActive();
}

void Application::receiveMemoryWarning()
{
    Foundation::checkMainThread();
    if (auto delegate = this->delegate())
        delegate->applicationDidReceiveMemoryWarning(*this);
    // Every view controller hears of it through this notification.
    post(ApplicationDidReceiveMemoryWarningNotification);
}

void Application::terminate()
{
    Foundation::checkMainThread();
    if (m_terminated)
        return;
    if (auto delegate = this->delegate())
        delegate->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
    m_terminated = true;
}

// Windows and events.

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& weak : m_windows)
        if (auto window = weak.lock())
            windows.push_back(std::move(window));
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return windows;
}

void Application::windowShown(const std::shared_ptr<Window>& window)
{
    std::erase_if(m_windows, [&](const auto& weak) { return weak.expired() || weak.lock() == window; });
    m_windows.push_back(window);
}

void Application::windowHidden(const Window& window)
{
    std::erase_if(m_windows,
                  [&](const auto& weak) { return weak.expired() || weak.lock().get() == &window; });
}

void Application::sendEvent(const std::shared_ptr<Event>& event)
{
    Foundation::checkMainThread();
    if (!event)
        return;
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& touch : event->allTouches())
        if (auto window = touch->window();
            window && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    for (const auto& window : windows)
        window->sendEvent(event);
}

std::shared_ptr<Responder> Application::nextResponder() const
{
    return std::dynamic_pointer_cast<Responder>(delegate());
}

// Status bar.

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool animated)
{
    Foundation::checkMainThread();
    if (!isValidInterfaceOrientation(orientation) || orientation == m_statusBarOrientation)
        return;
    InterfaceOrientation old = m_statusBarOrientation;
    post(ApplicationWillChangeStatusBarOrientationNotification,
         Foundation::Dictionary{{ApplicationStatusBarOrientationUserInfoKey, orientation}});
    m_statusBarOrientation = orientation;
    post(ApplicationDidChangeStatusBarOrientationNotification,
         Foundation::Dictionary{{ApplicationStatusBarOrientationUserInfoKey, old}});
}

bool Application::viewControllerBasedStatusBarAppearance()
{
    auto entry = Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey(
        "UIViewControllerBasedStatusBarAppearance");
    return entry.isNull() || entry.boolValue();
}

void Application::setStatusBarHidden(bool hidden, int)
{
    Foundation::checkMainThread();
    if (hidden == m_statusBarHidden)
        return;
    m_statusBarHidden = hidden;
    // Root views take the room the status bar gave up, or give it back.
    for (const auto& window : windows())
        window->fitRootViewControllers();
}

CoreGraphics::Rect Application::statusBarFrame() const
{
    if (m_statusBarHidden)
        return {};
    CoreGraphics::Rect screen = Screen::mainScreen()->bounds();
    double h = Screen::StatusBarHeight;
    switch (m_statusBarOrientation) {
    case InterfaceOrientationPortraitUpsideDown:
        return {0, screen.height() - h, screen.width(), h};
    case InterfaceOrientationLandscapeRight:
        return {screen.width() - h, 0, h, screen.height()};
    case InterfaceOrientationLandscapeLeft:
        return {0, 0, h, screen.height()};
    default:
        return {0, 0, screen.width(), h};
    }
}

void Application::rotateWindows(InterfaceOrientation orientation)
{
    // The key window first: it turns the status bar, which the others' root views fit under.
    // A key window without a controller (an alert's overlay while the alert is up) cannot turn
    // by itself; then the first window that turns leads, and the overlay follows the interface.
    auto key = keyWindow();
    bool keyLeads = key && !key->isHidden() && key->rootViewController();
    bool led = keyLeads && key->autorotate(orientation, true);
    for (const auto& window : windows()) {
        if (keyLeads && window == key)
            continue;
        bool leads = !keyLeads && !led && !window->isHidden();
        if (window->autorotate(orientation, leads) && leads)
            led = true;
    }
}

// URLs and background tasks.

bool Application::canOpenURL(const Foundation::URL& url) const
{
    std::string scheme = Foundation::asciiLowercase(url.scheme().value_or(""));
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "itms" ||
        scheme == "itms-apps")
        return true;
    {
        std::lock_guard lock(m_schemesMutex);
        if (m_installedSchemes.count(scheme))
            return true;
    }
    bool phone = Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Phone;
    return phone && (scheme == "tel" || scheme == "sms");
}

void Application::addInstalledScheme(const std::string& scheme)
{
    std::lock_guard lock(m_schemesMutex);
    m_installedSchemes.insert(Foundation::asciiLowercase(scheme));
}

void Application::removeInstalledScheme(const std::string& scheme)
{
    std::lock_guard lock(m_schemesMutex);
    m_installedSchemes.erase(Foundation::asciiLowercase(scheme));
}

bool Application::openURL(const Foundation::URL& url)
{
    Foundation::checkMainThread();
    m_openedURLs.push_back(url);
    return canOpenURL(url);
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_backgroundMutex);
    BackgroundTaskIdentifier identifier = m_nextBackgroundTask++;
    m_backgroundTasks.emplace(identifier, std::move(handler));
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier)
{
    std::lock_guard lock(m_backgroundMutex);
    m_backgroundTasks.erase(identifier);
}

size_t Application::backgroundTaskCount() const
{
    std::lock_guard lock(m_backgroundMutex);
    return m_backgroundTasks.size();
}

void Application::expireBackgroundTasks()
{
    Foundation::checkMainThread();
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks;
    {
        std::lock_guard lock(m_backgroundMutex);
        tasks = m_backgroundTasks;
    }
    for (auto& [identifier, handler] : tasks) {
        bool running;
        {
            std::lock_guard lock(m_backgroundMutex);
            running = m_backgroundTasks.count(identifier) > 0;
        }
        // The handler may end its own task (or others): called without the lock.
        if (handler && running)
            handler();
    }
}

} // namespace UIKit
