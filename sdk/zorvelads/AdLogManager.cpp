#include "sdk/zorvelads/AdLogManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogResponse.h"
#include "sdk/zorvelads/AdRequest.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdLog.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <algorithm>
#include <set>

using Foundation::Value;

namespace {

std::optional<std::string> fieldText(int32_t field)
{
    return ZorvelFieldLookup::getStringValueForFieldType(field, false);
}

int64_t currentSessionId()
{
    return Foundation::longLongValue(fieldText(ZorvelFieldLookup::Sid).value_or(""));
}

// The signed "%d" checksum a reply carries over its body; 0 when it has none.
int64_t replyChecksum(const ZorvelHTTPResponse& response)
{
    if (response.headers())
        if (const Value* header = response.headers()->find("fm-checksum"))
            return Foundation::longLongValue(header->stringValue());
    return 0;
}

} // namespace

std::shared_ptr<AdLogManager> AdLogManager::instance()
{
    static std::mutex s_lock;
    static Foundation::NoDestructor<std::shared_ptr<AdLogManager>> s_manager;
    std::lock_guard lock(s_lock);
    if (!*s_manager) {
        *s_manager = load();
        Dispatch::Queue::main().async([manager = *s_manager] { manager->registerForNotifications(); });
    }
    return *s_manager;
}

std::shared_ptr<AdLogManager> AdLogManager::load()
{
    registerForArchiving();
    std::shared_ptr<AdLogManager> manager;
    if (std::shared_ptr<ZorvelFileCache> cache = ZorvelFileCache::instance())
        manager = cache->get(FileCacheKey).objectAs<AdLogManager>();
    if (!manager) {
        manager = std::make_shared<AdLogManager>();
    } else {
        manager->discardOldAdLogs();
        manager->queue()->async(
            [manager] { ZorvelUtil::guard([&] { manager->retransmitNotSentBlocks(); }); });
    }
    manager->observeNetworkStatus();
    return manager;
}

void AdLogManager::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZorvelAdLog::registerForArchiving();
        ZorvelDataSenderBlockInfo::registerForArchiving();
        Foundation::KeyedUnarchiver::registerClass(
            staticClassName(), [](Foundation::KeyedUnarchiver& coder) -> std::shared_ptr<Foundation::Object> {
                auto manager = std::make_shared<AdLogManager>();
                if (Value logs = coder.decodeObjectForKey("adLogsMap"); logs.isArray())
                    for (const Value& item : logs.array())
                        if (auto log = item.objectAs<ZorvelAdLog>())
                            manager->m_adLogsMap[log->guid()] = log;
                if (Value blocks = coder.decodeObjectForKey("dataBlocksMap"); blocks.isArray())
                    for (const Value& item : blocks.array())
                        if (auto block = item.objectAs<ZorvelDataSenderBlockInfo>())
                            manager->m_dataBlocksMap[block->identifier()] = block;
                return manager;
            });
    });
}

AdLogManager::AdLogManager() : Named(Dispatch::Queue::createSerial(QueueLabel)) {}

void AdLogManager::registerForNotifications()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<AdLogManager> weak = self<AdLogManager>();
    auto observe = [&](const char* name, const char* line) {
        m_observers.push_back(center.addObserver(name, {}, [weak, line](const Foundation::Notification&) {
            ZorvelAdsLog::debug(line);
            if (auto manager = weak.lock())
                manager->saveLogManager();
        }));
    };
    observe(UIKit::ApplicationWillTerminateNotification, "AdLogManager: end session called");
    observe(UIKit::ApplicationWillResignActiveNotification, "AdLogManager: pause session called");
}

void AdLogManager::storeAdLog(const std::shared_ptr<ZorvelAdLog>& log)
{
    if (!log)
        return;
    std::lock_guard lock(m_lock);
    m_adLogsMap[log->guid()] = log;
}

std::shared_ptr<ZorvelAdLog> AdLogManager::getAdLog(const std::optional<std::string>& guid) const
{
    std::lock_guard lock(m_lock);
    auto found = m_adLogsMap.find(guid);
    return found == m_adLogsMap.end() ? nullptr : found->second->copy();
}

std::optional<ZorvelFieldLookup::AdLogFacts>
AdLogManager::adLogFacts(const std::optional<std::string>& guid) const
{
    std::lock_guard lock(m_lock);
    auto found = m_adLogsMap.find(guid);
    if (found == m_adLogsMap.end())
        return std::nullopt;
    const ZorvelAdLog& log = *found->second;
    return ZorvelFieldLookup::AdLogFacts{log.guid(), log.adLogId(), log.requestedSessionId()};
}

std::vector<std::shared_ptr<ZorvelAdLog>> AdLogManager::adLogs() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<ZorvelAdLog>> logs;
    for (const auto& entry : m_adLogsMap)
        logs.push_back(entry.second->copy());
    return logs;
}

std::vector<std::string> AdLogManager::blockIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (const auto& entry : m_dataBlocksMap)
        identifiers.push_back(entry.first);
    return identifiers;
}

void AdLogManager::logAdEvent(const std::optional<std::string>& guid,
                              const std::shared_ptr<ZorvelAdEvent>& event, bool setSessionId)
{
    std::lock_guard lock(m_lock);
    std::shared_ptr<ZorvelAdLog>& log = m_adLogsMap[guid];
    if (!log)
        log = std::make_shared<ZorvelAdLog>(currentSessionId(), guid);
    else if (setSessionId)
        log->setSessionId(currentSessionId());
    log->logAdEvent(event);
}

AdLogRequest::Record AdLogManager::recordForTransfer(const std::string& identifier) const
{
    AdLogRequest::Record record;
    record.apiKey = fieldText(ZorvelFieldLookup::Apik).value_or("");
    record.adReportedIds = AdRequest::reportedIds();
    record.agentTimestamp = int64_t(Foundation::Date::now().timeIntervalSince1970() * 1000);
    record.testDevice = Foundation::boolValue(fieldText(ZorvelFieldLookup::Tdv).value_or(""));
    for (const auto& [guid, log] : m_adLogsMap) {
        AdLogRequest::Log& entry = record.sdkAdLogs.emplace_back();
        entry.sessionId = log->sessionId();
        entry.adLogGUID = guid.value_or("");
        const ZorvelAdLog::Events* events = log->eventsWithTransferIdentifier(identifier);
        for (const auto& event : events ? *events : ZorvelAdLog::Events()) {
            if (!event->toBeSent())
                continue;
            AdLogRequest::Event& sent = entry.events.emplace_back();
            sent.type = event->eventName();
            sent.timeOffset = event->sessionStartTimeOffset();
            if (event->paramMap())
                for (const auto& [key, value] : *event->paramMap())
                    sent.params.emplace_back(key, value.stringValue());
        }
    }
    return record;
}

std::optional<Foundation::Data> AdLogManager::encodeRequest(const AdLogRequest::Record& record)
{
    return std::make_shared<AdLogRequest>()->encodeRecord(record);
}

void AdLogManager::sendAdLogsAsync()
{
    ZorvelImpl::BackgroundTaskIdentifier task = ZorvelImpl::registerBackgoundTask();
    std::shared_ptr<ZorvelDataSenderBlockInfo> block = ZorvelDataSenderBlockInfo::initWithData(std::nullopt);
    if (!block) {
        ZorvelImpl::unregisterBackgoundTask(task);
        return;
    }
    const std::string& identifier = block->identifier();
    AdLogRequest::Record record;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_adLogsMap)
            entry.second->pushEventsForTransferWithIdentifier(identifier);
        // Taken now, under the lock, so that the queue never reads a log the main thread changes.
        record = recordForTransfer(identifier);
    }
    queue()->async([self = self<AdLogManager>(), block, record = std::move(record), task] {
        ZorvelUtil::guard([&] {
            std::optional<Foundation::Data> data = self->encodeRequest(record);
            if (data && !data->empty() && block->setData(data)) {
                self->m_dataBlocksMap[block->identifier()] = block;
                self->saveLogManager();
                self->sendSerializedAdLogsData(data, block->identifier());
            } else {
                // Nothing was stored or posted: the events go with the next upload instead.
                self->returnTransferToPending(block->identifier());
            }
        });
        ZorvelImpl::unregisterBackgoundTask(task);
    });
}

void AdLogManager::returnTransferToPending(const std::string& identifier)
{
    std::lock_guard lock(m_lock);
    for (const auto& entry : m_adLogsMap)
        entry.second->returnEventsOfTransferWithIdentifier(identifier);
}

void AdLogManager::sendSerializedAdLogsData(const std::optional<Foundation::Data>& data,
                                            const std::string& identifier)
{
    if (!data)
        return;
    Foundation::Dictionary fields{
        {"content-type", "avro/binary"},
        {"accept", "avro/binary"},
        {"fm-checksum", Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(*data)))}};
    auto task = ZorvelHttpAsyncTask::sendMethod(
        "POST", Foundation::URL::fromString(ZorvelNetworkUtil::adLogServerUrl()), *data, fields,
        UploadTimeoutSeconds, self<AdLogManager>(), false);
    task->setTag(identifier);
    registerNewTask(task);
    Dispatch::Queue::main().async([task] { task->startInRunLoop(Foundation::RunLoop::current()); });
}

void AdLogManager::requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                     const std::shared_ptr<ZorvelHTTPResponse>& response)
{
    queue()->async([self = self<AdLogManager>(), task, response] {
        ZorvelUtil::guard([&] {
            if (!response || !response->isSuccess()) {
                ZorvelAdsLog::debug("AdLogReponse: Could not connect to server");
                return self->unregisterTask(task, false);
            }
            const std::optional<Foundation::Data>& body = response->body();
            if (!body || body->empty())
                return self->unregisterTask(task, false);
            ZorvelAdsLog::debug("AdLogReponse of len %d", int32_t(body->length()));
            if (replyChecksum(*response) != int32_t(ZorvelUtil::dataChecksum(*body))) {
                ZorvelAdsLog::debug("AdLogReponse:Computed Checksum and Response checksum do not match. Not "
                                    "processing ad log response.");
                return self->unregisterTask(task, false);
            }
            auto reply = std::make_shared<AdLogResponse>();
            bool confirmed =
                reply->parseAdLogResponse(body->bytes(), body->length()) && reply->isResultSuccess();
            if (confirmed && task->tag())
                self->removeAdLogsWithTransferIdentifier(*task->tag());
            self->unregisterTask(task, confirmed);
        });
    });
}

void AdLogManager::requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                  const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, "AdLogReponse: could not connect to server");
}

void AdLogManager::requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                    const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, std::nullopt);
}

void AdLogManager::removeAdLogsWithTransferIdentifier(const std::string& identifier)
{
    if (auto found = m_dataBlocksMap.find(identifier); found != m_dataBlocksMap.end()) {
        found->second->deletePersistentData();
        m_dataBlocksMap.erase(found);
    }
    Dispatch::Queue::main().async([self = self<AdLogManager>(), identifier] {
        ZorvelUtil::guard([&] {
            {
                std::lock_guard lock(self->m_lock);
                for (auto it = self->m_adLogsMap.begin(); it != self->m_adLogsMap.end();) {
                    if (it->second->discardEventsWithTransferIdentifier(identifier) &&
                        it->second->isComplete()) {
                        ZorvelAdsLog::debug("AdLogManager: remove %@", it->second->description());
                        it = self->m_adLogsMap.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            self->saveLogManager();
        });
    });
}

void AdLogManager::retransmitNotSentBlocks()
{
    if (!hasOngoingTasksWindow())
        return;
    std::set<std::string> inFlight;
    for (const auto& task : runningTasks())
        if (auto tag = task->tag())
            inFlight.insert(*tag);
    for (const auto& [identifier, block] : m_dataBlocksMap) {
        if (inFlight.count(identifier))
            continue;
        if (!hasOngoingTasksWindow())
            return;
        // A block whose file cannot be read stays stored, unsent.
        if (std::optional<Foundation::Data> data = block->data())
            sendSerializedAdLogsData(data, identifier);
    }
}

void AdLogManager::didCompleteAllTasks()
{
    discardOldAdLogs();
}

void AdLogManager::discardOldAdLogs()
{
    ZorvelImpl::BackgroundTaskIdentifier task = ZorvelImpl::registerBackgoundTask();
    ZorvelUtil::guard([&] {
        std::lock_guard lock(m_lock);
        if (m_adLogsMap.size() <= MaxAdLogs)
            return;
        ZorvelAdsLog::debug("AdLogManager: ad logs limit reached");
        std::vector<std::shared_ptr<ZorvelAdLog>> logs;
        for (const auto& entry : m_adLogsMap)
            logs.push_back(entry.second);
        std::stable_sort(logs.begin(), logs.end(),
                         [](const auto& a, const auto& b) { return a->sessionId() > b->sessionId(); });
        std::set<std::string> kept, dropped;
        for (size_t i = 0; i < logs.size(); ++i)
            logs[i]->storeTransferIdentifiersInSet(i < MaxAdLogs ? kept : dropped);
        for (const std::string& identifier : dropped) {
            if (kept.count(identifier))
                continue;
            if (auto found = m_dataBlocksMap.find(identifier); found != m_dataBlocksMap.end()) {
                found->second->deletePersistentData();
                m_dataBlocksMap.erase(found);
            }
        }
        m_adLogsMap.clear();
        for (size_t i = 0; i < MaxAdLogs; ++i)
            m_adLogsMap[logs[i]->guid()] = logs[i];
    });
    ZorvelImpl::unregisterBackgoundTask(task);
}

void AdLogManager::saveLogManager()
{
    ZorvelImpl::BackgroundTaskIdentifier task = ZorvelImpl::registerBackgoundTask();
    if (Dispatch::Queue::current() == queue()) {
        saveLogManagerSync();
        ZorvelImpl::unregisterBackgoundTask(task);
        return;
    }
    queue()->async([self = self<AdLogManager>(), task] {
        self->saveLogManagerSync();
        ZorvelImpl::unregisterBackgoundTask(task);
    });
}

void AdLogManager::saveLogManagerSync()
{
    ZorvelUtil::guard([&] {
        if (std::shared_ptr<ZorvelFileCache> cache = ZorvelFileCache::instance())
            cache->save(Value(self<AdLogManager>()), FileCacheKey);
    });
}

void AdLogManager::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    std::lock_guard lock(m_lock);
    Foundation::Array logs;
    for (const auto& entry : m_adLogsMap)
        logs.emplace_back(entry.second);
    Foundation::Array blocks;
    for (const auto& entry : m_dataBlocksMap)
        blocks.emplace_back(entry.second);
    coder.encodeObject(Value(std::move(logs)), "adLogsMap");
    coder.encodeObject(Value(std::move(blocks)), "dataBlocksMap");
}
