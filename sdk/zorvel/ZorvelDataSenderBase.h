// The reusable upload engine under the analytics uploader and the vendor's ad-log store: the
// list of running HTTP tasks (at most 9 at once), a background task kept open while any runs,
// and a retransmission pass whenever the network is reported reachable. The bookkeeping runs
// on the subclass's serial queue; a subclass resends its stored blocks
// (retransmitNotSentBlocks) and trims its store once the last task ended (didCompleteAllTasks).
#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelHttpAsyncTask;

class ZorvelDataSenderBase : public Foundation::Named<ZorvelDataSenderBase, "ZorvelDataSenderBase"> {
public:
    static constexpr size_t MaxRunningTasks = 9;

    explicit ZorvelDataSenderBase(std::shared_ptr<Dispatch::Queue> queue);
    ~ZorvelDataSenderBase() override;

    // YES while fewer than 9 tasks are registered.
    bool hasOngoingTasksWindow() const;
    void registerNewTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task);
    // Removes the task; with success a retransmission pass follows; an empty list ends the
    // background task after didCompleteAllTasks.
    void unregisterTask(const std::shared_ptr<ZorvelHttpAsyncTask>& task, bool completedSuccessfuly);
    // The subclass's: the base raises, as an unimplemented method would.
    virtual void retransmitNotSentBlocks();
    virtual void didCompleteAllTasks();
    void cancelTasks();
    void startBackgroundTaskTrackingIfNeeded();
    void stopBackgroundTasksTracking();
    void networkStatusChanged(const Foundation::Notification& notification);

    const std::vector<std::shared_ptr<ZorvelHttpAsyncTask>>& runningTasks() const { return m_runningTasks; }
    const std::shared_ptr<Dispatch::Queue>& queue() const { return m_queue; }
    unsigned long backgroundTask() const { return m_backgroundTask->load(); }

protected:
    // Starts observing the network status (once the object is held by a shared_ptr).
    void observeNetworkStatus();
    // On the sender's queue: the failure's debug line (none for a cancel), then the task is
    // forgotten as not completed.
    void unregisterUnfinishedTaskAsync(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                       std::optional<std::string> failureLine);

private:
    std::vector<std::shared_ptr<ZorvelHttpAsyncTask>> m_runningTasks;
    // Shared with the expiration handler, which may end the task from the main thread.
    std::shared_ptr<std::atomic<unsigned long>> m_backgroundTask;
    std::shared_ptr<Dispatch::Queue> m_queue;
    Foundation::NotificationCenter::Observer m_networkObserver;
};
