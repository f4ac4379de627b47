#include "sdk/zorvel/ZorvelDataSenderBase.h"

#include "platform/foundation/Exception.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <algorithm>

ZorvelDataSenderBase::ZorvelDataSenderBase(std::shared_ptr<Dispatch::Queue> queue)
    : m_backgroundTask(std::make_shared<std::atomic<unsigned long>>(UIKit::BackgroundTaskInvalid)),
      m_queue(std::move(queue))
{
}

ZorvelDataSenderBase::~ZorvelDataSenderBase()
{
    m_networkObserver.remove();
    cancelTasks();
}

void ZorvelDataSenderBase::observeNetworkStatus()
{
    std::weak_ptr<ZorvelDataSenderBase> weak = weakSelf<ZorvelDataSenderBase>();
    m_networkObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
        ZorvelNetworkStatusChangedNotification, {}, [weak](const Foundation::Notification& notification) {
            if (auto sender = weak.lock())
                sender->networkStatusChanged(notification);
        });
}

bool ZorvelDataSenderBase::hasOngoingTasksWindow() const
{
    return m_runningTasks.size() < MaxRunningTasks;
}

void ZorvelDataSenderBase::registerNewTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task)
{
    if (!task)
        return;
    startBackgroundTaskTrackingIfNeeded();
    m_runningTasks.push_back(task);
}

void ZorvelDataSenderBase::unregisterTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                          bool completedSuccessfuly)
{
    if (!task)
        return;
    m_runningTasks.erase(std::remove(m_runningTasks.begin(), m_runningTasks.end(), task),
                         m_runningTasks.end());
    if (completedSuccessfuly)
        retransmitNotSentBlocks();
    if (m_runningTasks.empty()) {
        didCompleteAllTasks();
        stopBackgroundTasksTracking();
    }
}

void ZorvelDataSenderBase::retransmitNotSentBlocks()
{
    Foundation::Exception::raiseInvalidArgument(
        "-[ZorvelDataSenderBase retransmitNotSentBlocks]: unrecognized "
        "selector sent to instance");
}

void ZorvelDataSenderBase::didCompleteAllTasks()
{
    Foundation::Exception::raiseInvalidArgument("-[ZorvelDataSenderBase didCompleteAllTasks]: unrecognized "
                                                "selector sent to instance");
}

void ZorvelDataSenderBase::cancelTasks()
{
    for (const auto& task : m_runningTasks)
        task->cancelTask();
    m_runningTasks.clear();
}

void ZorvelDataSenderBase::startBackgroundTaskTrackingIfNeeded()
{
    if (!ZorvelImpl::instance()->isBackgroundSupported() ||
        m_backgroundTask->load() != UIKit::BackgroundTaskInvalid)
        return;
    ZorvelUtil::debugLog("Zorvel: start background task");
    // Time running out ends the task here and now; a later stop finds none open.
    auto open = m_backgroundTask;
    unsigned long task =
        UIKit::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler([open] {
            ZorvelUtil::debugLog("Zorvel: expiration handler reached");
            unsigned long running = open->exchange(UIKit::BackgroundTaskInvalid);
            if (running != UIKit::BackgroundTaskInvalid)
                UIKit::Application::sharedApplication()->endBackgroundTask(running);
        });
    m_backgroundTask->store(task);
}

void ZorvelDataSenderBase::stopBackgroundTasksTracking()
{
    if (!ZorvelImpl::instance()->isBackgroundSupported())
        return;
    unsigned long running = m_backgroundTask->exchange(UIKit::BackgroundTaskInvalid);
    if (running == UIKit::BackgroundTaskInvalid)
        return;
    ZorvelUtil::debugLog("Zorvel: stop background task");
    UIKit::Application::sharedApplication()->endBackgroundTask(running);
}

void ZorvelDataSenderBase::networkStatusChanged(const Foundation::Notification&)
{
    bool reachable = ZorvelNetworkUtil::isNetworkReachable();
    ZorvelUtil::debugLog("ZorvelSession: networkStatusChanged to %@ reachable", reachable ? "" : "not");
    if (!reachable)
        return;
    std::weak_ptr<ZorvelDataSenderBase> weak = weakSelf<ZorvelDataSenderBase>();
    m_queue->async([weak] {
        if (auto sender = weak.lock())
            ZorvelUtil::guard([&] { sender->retransmitNotSentBlocks(); });
    });
}

void ZorvelDataSenderBase::unregisterUnfinishedTaskAsync(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                                         std::optional<std::string> failureLine)
{
    m_queue->async([self = self<ZorvelDataSenderBase>(), task, line = std::move(failureLine)] {
        if (line)
            ZorvelUtil::debugLog("%@", *line);
        ZorvelUtil::guard([&] { self->unregisterTask(task, false); });
    });
}
