// The harvest: a repeating timer on the agent's own thread, one harvest per fire on a global
// queue, and one more when the application enters the background. A harvest takes the
// gathered records within their limits, adds the machine measurements, sends the data document
// and keeps, puts back or drops the records as the collector answers.
#include "sdk/drovane/DrovaneAgentInternal.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "sdk/drovane/DVJSON.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVReachability.h"
#include "sdk/drovane/detail/AgentProcessState.h"
#include "sdk/drovane/detail/CollectorExchange.h"

using Drovane::detail::agentProcessState;

namespace {

double harvestNow()
{
    return Foundation::Date::now().timeIntervalSinceReferenceDate();
}

// What the collector's answer asks of the harvest.
enum class HarvestAnswer { Delivered, PutBack, Drop, DropAndDisable, PutBackAndClear, DropAndClear };

} // namespace

void DrovaneAgentInternal::startHarvestTimer()
{
    // Both the initialisation and a connect answer (on a global queue) restart the thread: the
    // swap, the end of the previous thread's loop and the invalidation of its timer happen under
    // the data lock, so only the newest thread may schedule a timer.
    std::shared_ptr<Foundation::Thread> previous;
    std::shared_ptr<Foundation::Thread> thread;
    {
        std::lock_guard lock(m_dataLock);
        previous = m_harvestThread;
        if (previous && previous->isExecuting())
            previous->cancel();
        if (m_harvestTimer) {
            m_harvestTimer->invalidate();
            m_harvestTimer.reset();
        }
        uint64_t generation = ++m_harvestGeneration;
        std::weak_ptr<DrovaneAgentInternal> weak = weakSelf<DrovaneAgentInternal>();
        thread = Foundation::Thread::create(
            [weak, generation] {
                if (auto agent = weak.lock())
                    agent->rescheduleHarvestTimerAndWait(generation);
            },
            "com.drovane.harvest");
        m_harvestThread = thread;
    }
    if (previous)
        if (auto loop = previous->runLoop())
            loop->wakeUp();
    thread->start();
}

void DrovaneAgentInternal::rescheduleHarvestTimerAndWait(uint64_t generation)
{
    {
        std::lock_guard lock(m_dataLock);
        // A newer restart came first, or the agent was shut down: this thread ends at once and
        // leaves the newer thread's timer alone.
        if (generation != m_harvestGeneration || !m_enabled)
            return;
        if (m_harvestTimer) {
            m_harvestTimer->invalidate();
            m_harvestTimer.reset();
        }
        double period = m_harvestInterval.floatValue();
        if (period < 10 || period > 3600)
            period = 60;
        std::weak_ptr<DrovaneAgentInternal> weak = weakSelf<DrovaneAgentInternal>();
        m_harvestTimer = Foundation::Timer::scheduled(period, true, [weak](Foundation::Timer&) {
            if (auto agent = weak.lock())
                agent->harvest();
        });
        std::lock_guard processLock(agentProcessState().mutex);
        auto& timers = agentProcessState().harvestTimers;
        std::erase_if(timers, [](const std::weak_ptr<Foundation::Timer>& timer) { return timer.expired(); });
        timers.push_back(m_harvestTimer);
    }
    // Runs while the timer is scheduled; invalidating it (restart, shutdown) ends the thread.
    Foundation::RunLoop::current().run();
}

std::optional<double> DrovaneAgentInternal::harvestTimerPeriod() const
{
    std::lock_guard lock(m_dataLock);
    if (!m_harvestTimer || !m_harvestTimer->isValid())
        return std::nullopt;
    return m_harvestTimer->timeInterval();
}

std::shared_ptr<Foundation::Thread> DrovaneAgentInternal::harvestThread() const
{
    std::lock_guard lock(m_dataLock);
    return m_harvestThread;
}

size_t DrovaneAgentInternal::liveHarvestTimerCount()
{
    std::lock_guard lock(agentProcessState().mutex);
    size_t count = 0;
    for (const auto& weak : agentProcessState().harvestTimers)
        if (auto timer = weak.lock(); timer && timer->isValid())
            ++count;
    return count;
}

void DrovaneAgentInternal::harvest()
{
    if (m_terminating)
        return;
    {
        std::lock_guard lock(m_harvestsMutex);
        ++m_harvestsUnderWay;
    }
    std::weak_ptr<DrovaneAgentInternal> weak = weakSelf<DrovaneAgentInternal>();
    Dispatch::Queue::global().async([weak] {
        auto agent = weak.lock();
        if (!agent)
            return;
        if (!agent->m_terminating)
            agent->harvestSync(false, true);
        std::lock_guard lock(agent->m_harvestsMutex);
        if (--agent->m_harvestsUnderWay == 0)
            agent->m_harvestsEnded.notify_all();
    });
}

void DrovaneAgentInternal::applicationWillTerminate()
{
    m_terminating = true;
    std::shared_ptr<Foundation::Thread> thread;
    {
        std::lock_guard lock(m_dataLock);
        ++m_harvestGeneration;
        thread = m_harvestThread;
        if (thread && thread->isExecuting())
            thread->cancel();
        if (m_harvestTimer) {
            m_harvestTimer->invalidate();
            m_harvestTimer.reset();
        }
    }
    if (thread)
        if (auto loop = thread->runLoop())
            loop->wakeUp();
    std::unique_lock lock(m_harvestsMutex);
    m_harvestsEnded.wait_for(lock, std::chrono::seconds(2), [this] { return m_harvestsUnderWay == 0; });
}

DrovaneAgentInternal::TransactionList DrovaneAgentInternal::filteredTransactionData()
{
    TransactionList taken;
    float maxAge;
    int64_t maxCount;
    {
        std::lock_guard lock(m_dataLock);
        taken.swap(m_transactionDataList);
        maxAge = m_harvestTransactionAge.floatValue();
        maxCount = m_harvestTransactionCount.integerValue();
    }
    if (taken.empty() || (maxAge <= 0 && maxCount <= 0))
        return taken;
    Foundation::Date now = Foundation::Date::now();
    TransactionList kept;
    for (const auto& transaction : taken) {
        if (maxAge <= 0 || now.timeIntervalSinceDate(transaction->createdAt()) <= maxAge) {
            kept.push_back(transaction);
            if (maxCount > 0 && int64_t(kept.size()) >= maxCount)
                break;
        }
    }
    if (kept.size() < taken.size())
        m_supportability.addDroppedTransactions(uint32_t(taken.size() - kept.size()));
    return kept;
}

DrovaneAgentInternal::ErrorList DrovaneAgentInternal::filteredHttpErrorData()
{
    ErrorList taken;
    uint64_t limit;
    {
        std::lock_guard lock(m_dataLock);
        taken.swap(m_errorDataList);
        limit = uint64_t(m_errorLimit.integerValue());
    }
    if (taken.empty())
        return taken;
    ErrorList copied;
    for (const auto& error : taken) {
        copied.push_back(error);
        if (uint64_t(copied.size()) >= limit)
            break;
    }
    return copied;
}

Foundation::Dictionary DrovaneAgentInternal::getMachineMeasurements(const DVCpuTime& cpuTime, double duration)
{
    DVCpuTime last = lastCpuTime();
    double user = (cpuTime.utime - last.utime) / duration;
    double system = (cpuTime.stime - last.stime) / duration;
    Foundation::Dictionary measurements{{"Memory/Used", DrovaneInternalUtils::memoryUseInMegabytes()},
                                        {"CPU/User/Utilization", user},
                                        {"CPU/System/Utilization", system},
                                        {"CPU/Total/Utilization", user + system}};
    Foundation::Dictionary metrics = m_supportability.asDictionary();
    if (!metrics.empty())
        measurements.merge(metrics);
    return measurements;
}

void DrovaneAgentInternal::putBack(const TransactionList& transactions, const ErrorList& errors)
{
    std::lock_guard lock(m_dataLock);
    m_transactionDataList.insert(m_transactionDataList.end(), transactions.begin(), transactions.end());
    m_errorDataList.insert(m_errorDataList.end(), errors.begin(), errors.end());
}

std::optional<Foundation::Value> DrovaneAgentInternal::harvestSync(bool background, bool retry)
{
    // Requests that finished before the harvest belong to it.
    drainNotices();
    auto reachability = DVReachability::reachabilityWithHostName(collectorHostName());
    if (DVReachability::statusOf(reachability) == DVNotReachable)
        return std::nullopt;
    auto connection = connectSync();
    if (!connection) {
        DVLog(2, "-[DrovaneAgentInternal harvestSync:withRetry:]", "connectSync failed.  Skipping harvest.");
        return std::nullopt;
    }
    {
        std::lock_guard lock(m_dataLock);
        if (m_isHarvesting) {
            DVLog(4, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                  "concurrent entry into harvestSync, ignoring");
            return std::nullopt;
        }
        m_isHarvesting = true;
    }
    TransactionList transactions = filteredTransactionData();
    ErrorList errors = filteredHttpErrorData();
    double now = harvestNow();
    double duration = now - lastDataSendTimestamp();
    DVCpuTime cpu;
    DrovaneInternalUtils::cpuTime(&cpu);
    Foundation::Dictionary measurements = getMachineMeasurements(cpu, duration);
    if (background) {
        Foundation::Date sessionStart;
        {
            std::lock_guard lock(m_dataLock);
            sessionStart = m_appSessionStartDate;
        }
        measurements.set("Session/Duration", Foundation::Date::now().timeIntervalSinceDate(sessionStart));
    }
    Foundation::Array transactionValues;
    for (const auto& transaction : transactions)
        transactionValues.push_back(transaction->asValue());
    Foundation::Array errorValues;
    for (const auto& error : errors)
        errorValues.push_back(error->asValue());
    Foundation::Value document = Foundation::Array{connection->dataToken, deviceInfo(), duration,
                                                   transactionValues,     measurements, errorValues};

    HarvestAnswer outcome = HarvestAnswer::Drop;
    Foundation::ErrorPtr error;
    auto json = DVJSON::dataWithJSONObject(document, 0, &error);
    if (!json) {
        DVLog(1, "-[DrovaneAgentInternal harvestSync:withRetry:]",
              Foundation::format("harvestSync: Unable to serialize data to JSON. %@",
                                 error ? error->description() : std::string()));
    } else if (auto request = prepareJSONRequestForUrl(Foundation::format("%@/data", collectorAddress()),
                                                       *json, connection->serverTimestamp)) {
        Drovane::detail::Exchange exchange = Drovane::detail::sendExchange(request);
        if (!exchange.response) {
            m_supportability.addHarvestWithCallTime(exchange.milliseconds, exchange.error);
            int code = int(exchange.error->code());
            if (code == -1012) {
                DVLog(2, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("harvest response session reset: %i", code));
                outcome = HarvestAnswer::PutBackAndClear;
            } else {
                DVLog(2, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("network failure sending data to drovane: %i", code));
                outcome = HarvestAnswer::PutBack;
            }
        } else {
            int status = exchange.response->statusCode();
            m_supportability.reset();
            m_supportability.addHarvestWithCallTime(exchange.milliseconds, uint32_t(status));
            if (status == 200) {
                DVLog(4, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("harvest response OK: %d", status));
                outcome = HarvestAnswer::Delivered;
            } else if (status == 401 || status == 450) {
                DVLog(2, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("harvest response session reset: %i", status));
                outcome = HarvestAnswer::PutBackAndClear;
            } else if (status == 403) {
                if (Foundation::trim(exchange.body.toString()) == "DISABLE_DROVANE") {
                    DVLog(2, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                          Foundation::format("Permanently disabling agent version %@",
                                             DrovaneInternalUtils::agentVersion()));
                    outcome = HarvestAnswer::DropAndDisable;
                } else {
                    outcome = HarvestAnswer::PutBack;
                }
            } else if (status == 413 || status == 415) {
                DVLog(4, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("harvest bad data response: %d", status));
                outcome = HarvestAnswer::DropAndClear;
            } else {
                DVLog(4, "-[DrovaneAgentInternal harvestSync:withRetry:]",
                      Foundation::format("harvest unhandled response: %d", status));
                outcome = HarvestAnswer::PutBack;
            }
        }
    }

    switch (outcome) {
    case HarvestAnswer::Delivered: {
        std::lock_guard lock(m_dataLock);
        m_lastDataSendTimestamp = now;
        m_lastCpuTime = cpu;
        break;
    }
    case HarvestAnswer::PutBack:
    case HarvestAnswer::PutBackAndClear:
        putBack(transactions, errors);
        break;
    case HarvestAnswer::DropAndDisable:
        permanentlyDisable();
        shutdown();
        break;
    case HarvestAnswer::Drop:
    case HarvestAnswer::DropAndClear:
        break;
    }
    {
        std::lock_guard lock(m_dataLock);
        m_isHarvesting = false;
    }
    if (outcome == HarvestAnswer::PutBackAndClear || outcome == HarvestAnswer::DropAndClear) {
        clearState();
        if (retry && !background)
            harvestSync(false, false);
    }
    return document;
}

void DrovaneAgentInternal::applicationDidEnterBackground()
{
    DVLog(4, "-[DrovaneAgentInternal applicationDidEnterBackground]", "applicationDidEnterBackground");
    // Requests that finished before the entry are judged against the earlier one.
    drainNotices();
    {
        std::lock_guard lock(m_dataLock);
        m_appLastBackgrounded = DV_machAbsoluteTime();
    }
    if (!UIKit::Device::currentDevice()->isMultitaskingSupported()) {
        DVLog(1, "-[DrovaneAgentInternal applicationDidEnterBackground]",
              "Multitasking is not supported.  Clearing data.");
        resetMetrics();
        return;
    }
    auto application = UIKit::Application::sharedApplication();
    auto task = std::make_shared<std::atomic<UIKit::BackgroundTaskIdentifier>>(UIKit::BackgroundTaskInvalid);
    task->store(application->beginBackgroundTaskWithExpirationHandler([application, task] {
        application->endBackgroundTask(task->exchange(UIKit::BackgroundTaskInvalid));
    }));
    std::weak_ptr<DrovaneAgentInternal> weak = weakSelf<DrovaneAgentInternal>();
    Dispatch::Queue::global().async([weak, application, task] {
        if (auto agent = weak.lock()) {
            DVLog(8, "-[DrovaneAgentInternal applicationDidEnterBackground]",
                  "Harvesting data in background");
            agent->harvestSync(true, false);
            DVLog(8, "-[DrovaneAgentInternal applicationDidEnterBackground]", "Background harvest complete.");
        }
        UIKit::BackgroundTaskIdentifier identifier = task->exchange(UIKit::BackgroundTaskInvalid);
        if (identifier != UIKit::BackgroundTaskInvalid)
            application->endBackgroundTask(identifier);
    });
}
