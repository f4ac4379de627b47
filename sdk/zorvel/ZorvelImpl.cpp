#include "sdk/zorvel/ZorvelImpl.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <atomic>
#include <map>

namespace {

struct FacadeShared {
    std::mutex mutex;
    std::shared_ptr<ZorvelImpl> facade;
};

FacadeShared& sharedFacade()
{
    static Foundation::NoDestructor<FacadeShared> s_shared;
    return *s_shared;
}

} // namespace

std::shared_ptr<ZorvelImpl> ZorvelImpl::instance()
{
    std::lock_guard lock(sharedFacade().mutex);
    if (!sharedFacade().facade)
        sharedFacade().facade = std::make_shared<ZorvelImpl>();
    return sharedFacade().facade;
}

ZorvelImpl::ZorvelImpl() : m_queue(Dispatch::Queue::createSerial(QueueLabel))
{
    m_backgroundSupported = UIKit::Device::currentDevice()->isMultitaskingSupported();
}

ZorvelImpl::BackgroundTaskIdentifier ZorvelImpl::registerBackgoundTask()
{
    if (!instance()->isBackgroundSupported())
        return UIKit::BackgroundTaskInvalid;
    // The expiration handler ends the task, so time running out never leaves it open; the
    // holder's later unregister then finds it ended and does nothing.
    auto identifier = std::make_shared<std::atomic<BackgroundTaskIdentifier>>(UIKit::BackgroundTaskInvalid);
    BackgroundTaskIdentifier task =
        UIKit::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([identifier] {
            BackgroundTaskIdentifier open = identifier->exchange(UIKit::BackgroundTaskInvalid);
            if (open != UIKit::BackgroundTaskInvalid)
                UIKit::Application::sharedApplication()->endBackgroundTask(open);
        });
    identifier->store(task);
    return task;
}

void ZorvelImpl::unregisterBackgoundTask(BackgroundTaskIdentifier identifier)
{
    if (identifier != UIKit::BackgroundTaskInvalid)
        UIKit::Application::sharedApplication()->endBackgroundTask(identifier);
}

void ZorvelImpl::enqueue(std::function<void()> block)
{
    m_queue->async([self = self<ZorvelImpl>(), block = std::move(block)] {
        (void)self;
        block();
    });
}

std::shared_ptr<ZorvelSession> ZorvelImpl::session() const
{
    return m_session;
}

void ZorvelImpl::setSession(std::shared_ptr<ZorvelSession> session)
{
    m_session = std::move(session);
}

void ZorvelImpl::discardCurrentSession()
{
    m_session.reset();
}

std::optional<std::string> ZorvelImpl::apiKey() const
{
    std::lock_guard lock(m_mutex);
    return m_apiKey;
}

void ZorvelImpl::setApiKey(std::optional<std::string> apiKey)
{
    std::lock_guard lock(m_mutex);
    m_apiKey = std::move(apiKey);
}

std::optional<Foundation::Date> ZorvelImpl::startTime() const
{
    std::lock_guard lock(m_mutex);
    return m_startTime;
}

void ZorvelImpl::setStartTime(std::optional<Foundation::Date> startTime)
{
    std::lock_guard lock(m_mutex);
    m_startTime = startTime;
}

void ZorvelImpl::resetStartDate()
{
    setStartTime(Foundation::Date::now());
}
