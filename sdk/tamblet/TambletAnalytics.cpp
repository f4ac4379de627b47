#include "sdk/tamblet/TambletAnalytics.h"

#include "sdk/tamblet/TambletDeviceInfo.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"

#include <utility>

std::shared_ptr<TambletAnalytics> TambletAnalytics::session()
{
    static Foundation::NoDestructor<std::shared_ptr<TambletAnalytics>> s_session(
        std::make_shared<TambletAnalytics>());
    std::shared_ptr<TambletAnalytics> collector = s_session.get();
    collector->registerForNotifications();
    return collector;
}

TambletAnalytics::TambletAnalytics()
    : m_storage(std::make_shared<TambletAnalyticsStorage>()),
      m_communicator(std::make_shared<TambletAnalyticsCommunicator>())
{
    m_communicator->setStorage(m_storage);
    startTimer();
}

TambletAnalytics::~TambletAnalytics()
{
    resignForNotifications();
    stopTimer();
}

void TambletAnalytics::addEventGroup(const TambletAnalyticsEventGroup& group)
{
    Foundation::checkMainThread();
    std::optional<std::string> key = TambletAnalyticsEventGroup::keyForType(group.type());
    std::optional<Foundation::Dictionary> document = group.dictionaryFromEventGroup();
    if (!key || !document || document->empty())
        return;
    if (group.type() == 1 || group.type() == 6) {
        m_events.set(*key, Foundation::Value(std::move(*document)));
        return;
    }
    Foundation::Array list;
    if (const Foundation::Value* existing = m_events.find(*key); existing && existing->isArray())
        list = existing->array();
    list.push_back(Foundation::Value(std::move(*document)));
    m_events.set(*key, Foundation::Value(std::move(list)));
}

void TambletAnalytics::sendEvents()
{
    Foundation::checkMainThread();
    if (m_events.empty())
        return;
    startBackgroudTask();
    // What is posted leaves the collector now, whatever the answer; groups that end while the
    // post is under way stay for the next send.
    Foundation::Dictionary posted = std::exchange(m_events, {});
    auto self = this->self<TambletAnalytics>();
    m_communicator->sendDictionary(
        dictionaryWithContextInfo(posted), [self] { self->endBackgroudTask(); },
        [self](const Foundation::ErrorPtr&) { self->endBackgroudTask(); });
}

void TambletAnalytics::storeEvents()
{
    if (m_events.empty())
        return;
    if (m_storage->storeDictionary(dictionaryWithContextInfo()))
        m_events = {};
}

void TambletAnalytics::sendStoredEvents()
{
    m_communicator->sendAnalytics();
}

void TambletAnalytics::registerForNotifications()
{
    if (m_registered)
        return;
    m_registered = true;
    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<TambletAnalytics> weak = weakSelf<TambletAnalytics>();
    auto observe = [&](const char* name, void (TambletAnalytics::*handler)()) {
        center.addObserver(this, name, Foundation::Value(), [weak, handler](const Foundation::Notification&) {
            if (auto collector = weak.lock())
                ((*collector).*handler)();
        });
    };
    observe(UIKit::ApplicationDidFinishLaunchingNotification,
            &TambletAnalytics::applicationDidFinishLaunching);
    observe(UIKit::ApplicationWillEnterForegroundNotification,
            &TambletAnalytics::applicationWillEnterForeground);
    observe(UIKit::ApplicationDidEnterBackgroundNotification,
            &TambletAnalytics::applicationDidEnterBackground);
    observe(UIKit::ApplicationWillTerminateNotification, &TambletAnalytics::applicationWillTerminate);
}

void TambletAnalytics::resignForNotifications()
{
    if (!m_registered)
        return;
    m_registered = false;
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void TambletAnalytics::startBackgroudTask()
{
    std::lock_guard guard(m_taskLock);
    if (m_backgroundTasksCount == 0) {
        std::weak_ptr<TambletAnalytics> weak = weakSelf<TambletAnalytics>();
        m_backgroundTaskID =
            UIKit::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([weak] {
                if (auto collector = weak.lock())
                    collector->endBackgroudTask();
            });
    }
    ++m_backgroundTasksCount;
}

void TambletAnalytics::endBackgroudTask()
{
    std::lock_guard guard(m_taskLock);
    if (m_backgroundTasksCount > 0)
        --m_backgroundTasksCount;
    if (m_backgroundTasksCount == 0 && m_backgroundTaskID != UIKit::BackgroundTaskInvalid) {
        UIKit::Application::sharedApplication()->endBackgroundTask(m_backgroundTaskID);
        m_backgroundTaskID = UIKit::BackgroundTaskInvalid;
    }
}

uint32_t TambletAnalytics::backgroundTasksCount() const
{
    std::lock_guard guard(m_taskLock);
    return m_backgroundTasksCount;
}

Foundation::Dictionary TambletAnalytics::dictionaryWithContextInfo(const Foundation::Dictionary& events)
{
    Foundation::Dictionary document;
    document.set("device", Foundation::Value(TambletDeviceInfo().deviceInfo()));
    document.set("events", Foundation::Value(events));
    return document;
}

void TambletAnalytics::setUrl(std::optional<std::string> url)
{
    m_url = url;
    m_communicator->setUrl(std::move(url));
}

void TambletAnalytics::setCommunicator(const std::shared_ptr<TambletAnalyticsCommunicator>& communicator)
{
    if (!communicator || communicator == m_communicator)
        return;
    communicator->setUrl(m_communicator->url());
    communicator->setStorage(m_communicator->storage());
    m_communicator = communicator;
}
