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
#include <tuple>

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

// When a block was written, in seconds since 1970; 0 when unknown.
double writtenAt(const ZorvelDataSenderBlockInfo& block)
{
    return block.creationDate() ? block.creationDate()->timeIntervalSince1970() : 0;
}

bool hasEventToSend(const AdLogRequest::Record& record)
{
    return std::any_of(record.sdkAdLogs.begin(), record.sdkAdLogs.end(),
                       [](const AdLogRequest::Log& log) { return !log.events.empty(); });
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
        {
            // A store saved before the events were bounded may hold any number of them.
            std::lock_guard lock(manager->m_lock);
            manager->boundKeptEvents(nullptr);
        }
        manager->queue()->async([manager] {
            ZorvelUtil::guard([&] {
                // A store saved before the bound held may keep any number of blocks.
                manager->boundKeptBlocks();
                manager->retransmitNotSentBlocks();
            });
        });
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
                std::vector<std::shared_ptr<ZorvelDataSenderBlockInfo>> kept;
                if (Value blocks = coder.decodeObjectForKey("dataBlocksMap"); blocks.isArray())
                    for (const Value& item : blocks.array())
                        if (auto block = item.objectAs<ZorvelDataSenderBlockInfo>())
                            kept.push_back(block);
                // Oldest first, so that the bound on kept blocks drops the oldest; a store saved
                // before blocks were kept in order has them in any order.
                std::stable_sort(kept.begin(), kept.end(),
                                 [](const auto& a, const auto& b) { return writtenAt(*a) < writtenAt(*b); });
                for (const auto& block : kept)
                    if (manager->m_dataBlocksMap.emplace(block->identifier(), block).second)
                        manager->m_blockOrder.push_back(block->identifier());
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
    boundKeptEvents(log.get());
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
    return m_blockOrder;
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
    boundKeptEvents(log.get());
}

void AdLogManager::forgetEventsNotToBeSent(const std::optional<std::string>& guid)
{
    std::lock_guard lock(m_lock);
    if (auto found = m_adLogsMap.find(guid); found != m_adLogsMap.end())
        found->second->dropEventsNotToBeSent();
}

void AdLogManager::boundKeptEvents(ZorvelAdLog* only)
{
    std::vector<ZorvelAdLog*> all;
    all.reserve(m_adLogsMap.size());
    for (const auto& entry : m_adLogsMap)
        all.push_back(entry.second.get());
    for (ZorvelAdLog* log : only ? std::vector<ZorvelAdLog*>{only} : all) {
        std::optional<Dropped> dropped = dropPastBound({log}, MaxKeptEventsPerAd, MaxKeptEventBytesPerAd);
        if (!dropped || log->saidPastBound())
            continue;
        log->setSaidPastBound();
        ZorvelAdsLog::always(
            "AdLogManager: %@ held %d events (%d bytes), past its bound of %d events and %d bytes: "
            "%d of them (%d bytes, %d marked for upload) are dropped, first those no rule marked, then "
            "the oldest",
            log->guid() ? "the ad log of GUID " + *log->guid() : std::string("the ad log without GUID"),
            int32_t(dropped->heldEvents), int32_t(dropped->heldBytes), int32_t(MaxKeptEventsPerAd),
            int32_t(MaxKeptEventBytesPerAd), int32_t(dropped->events), int32_t(dropped->bytes),
            int32_t(dropped->marked));
    }
    std::optional<Dropped> dropped = dropPastBound(all, MaxKeptEvents, MaxKeptEventBytes);
    if (!dropped || std::exchange(m_saidPastKeptEventBound, true))
        return;
    ZorvelAdsLog::always(
        "AdLogManager: the ad logs held %d events (%d bytes), past their bound of %d events and %d "
        "bytes in all: %d of them (%d bytes, %d marked for upload) are dropped, first those no rule "
        "marked, then the oldest",
        int32_t(dropped->heldEvents), int32_t(dropped->heldBytes), int32_t(MaxKeptEvents),
        int32_t(MaxKeptEventBytes), int32_t(dropped->events), int32_t(dropped->bytes),
        int32_t(dropped->marked));
}

std::optional<AdLogManager::Dropped> AdLogManager::dropPastBound(const std::vector<ZorvelAdLog*>& logs,
                                                                 size_t maxEvents, size_t maxBytes)
{
    Dropped dropped;
    for (const ZorvelAdLog* log : logs) {
        dropped.heldEvents += log->held().events;
        dropped.heldBytes += log->held().bytes;
    }
    if (dropped.heldEvents <= maxEvents && dropped.heldBytes <= maxBytes)
        return std::nullopt;
    const size_t keepEvents = maxEvents * KeptEventsAfterADropNumerator / KeptEventsAfterADropDenominator;
    const size_t keepBytes = maxBytes * KeptEventsAfterADropNumerator / KeptEventsAfterADropDenominator;
    std::vector<ZorvelAdLog::HeldEvent> held;
    held.reserve(dropped.heldEvents);
    for (ZorvelAdLog* log : logs)
        log->collectHeldEvents(held);
    // Those no rule marked for upload first, then the marked ones; each oldest first.
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) {
        return std::tie(a.marked, a.order) < std::tie(b.marked, b.order);
    });
    std::map<ZorvelAdLog*, std::set<const ZorvelAdEvent*>> going;
    size_t events = dropped.heldEvents, bytes = dropped.heldBytes;
    for (const ZorvelAdLog::HeldEvent& each : held) {
        if (events <= keepEvents && bytes <= keepBytes)
            break;
        going[each.log].insert(each.event);
        --events;
        bytes -= std::min(bytes, each.bytes);
        dropped.marked += each.marked;
    }
    for (const auto& [log, theirs] : going) {
        const ZorvelAdLog::Held gone = log->dropEvents(theirs);
        dropped.events += gone.events;
        dropped.bytes += gone.bytes;
    }
    return dropped;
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
    {
        std::lock_guard lock(m_lock);
        if (m_uploadUnderWay) {
            m_uploadWaiting = true;
            return;
        }
        m_uploadUnderWay = true;
    }
    startUpload();
}

void AdLogManager::startUpload()
{
    ZorvelImpl::BackgroundTaskIdentifier task = ZorvelImpl::registerBackgoundTask();
    std::shared_ptr<ZorvelDataSenderBlockInfo> block = ZorvelDataSenderBlockInfo::initWithData(std::nullopt);
    if (!block) {
        ZorvelImpl::unregisterBackgoundTask(task);
        uploadEnded();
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
    if (!hasEventToSend(record)) {
        // Nothing a request would carry: no block, no post. The events of the transfer are of
        // those never sent, and go as a confirmation of it would take them.
        discardTransfers({identifier});
        ZorvelImpl::unregisterBackgoundTask(task);
        uploadEnded();
        return;
    }
    queue()->async([self = self<AdLogManager>(), block, record = std::move(record), task] {
        bool posted = false;
        ZorvelUtil::guard([&] {
            std::optional<Foundation::Data> data = self->encodeRequest(record);
            if (data && !data->empty() && block->setData(data)) {
                self->keepBlock(block);
                self->saveLogManager();
                self->m_uploadTask = self->postBlock(*data, block->identifier());
                posted = self->m_uploadTask != nullptr;
            } else {
                // Nothing was stored or posted: the events go with the next upload instead.
                self->returnTransferToPending(block->identifier());
            }
        });
        if (!posted)
            self->uploadEnded();
        ZorvelImpl::unregisterBackgoundTask(task);
    });
}

void AdLogManager::uploadEnded()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_uploadWaiting) {
            m_uploadUnderWay = false;
            return;
        }
        m_uploadWaiting = false;
    }
    // The upload asked for meanwhile takes its transfer on the main thread, after what the ended
    // one left there to do (a confirmation's clean-up), so it carries only what is left.
    Dispatch::Queue::main().async(
        [self = self<AdLogManager>()] { ZorvelUtil::guard([&] { self->startUpload(); }); });
}

void AdLogManager::taskEnded(const std::shared_ptr<ZorvelHttpAsyncTask>& task)
{
    if (!task || task != m_uploadTask)
        return;
    m_uploadTask.reset();
    uploadEnded();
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
    if (data)
        postBlock(*data, identifier);
}

std::shared_ptr<ZorvelHttpAsyncTask> AdLogManager::postBlock(const Foundation::Data& data,
                                                             const std::string& identifier)
{
    Foundation::Dictionary fields{
        {"content-type", "avro/binary"},
        {"accept", "avro/binary"},
        {"fm-checksum", Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(data)))}};
    auto task = ZorvelHttpAsyncTask::sendMethod(
        "POST", Foundation::URL::fromString(ZorvelNetworkUtil::adLogServerUrl()), data, fields,
        UploadTimeoutSeconds, self<AdLogManager>(), false);
    if (!task)
        return nullptr;
    task->setTag(identifier);
    registerNewTask(task);
    Dispatch::Queue::main().async([task] { task->startInRunLoop(Foundation::RunLoop::current()); });
    return task;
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
        self->taskEnded(task);
    });
}

void AdLogManager::requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                  const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, "AdLogReponse: could not connect to server");
    queue()->async([self = self<AdLogManager>(), task] { self->taskEnded(task); });
}

void AdLogManager::requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                    const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, std::nullopt);
    queue()->async([self = self<AdLogManager>(), task] { self->taskEnded(task); });
}

void AdLogManager::removeAdLogsWithTransferIdentifier(const std::string& identifier)
{
    forgetBlock(identifier);
    Dispatch::Queue::main().async([self = self<AdLogManager>(), identifier] {
        ZorvelUtil::guard([&] {
            self->discardTransfers({identifier});
            self->saveLogManager();
        });
    });
}

void AdLogManager::discardTransfers(const std::vector<std::string>& identifiers)
{
    std::lock_guard lock(m_lock);
    for (auto it = m_adLogsMap.begin(); it != m_adLogsMap.end();) {
        bool had = false;
        for (const std::string& identifier : identifiers)
            had = it->second->discardEventsWithTransferIdentifier(identifier) || had;
        if (had && it->second->isComplete()) {
            ZorvelAdsLog::debug("AdLogManager: remove %@", it->second->description());
            it = m_adLogsMap.erase(it);
        } else {
            ++it;
        }
    }
}

void AdLogManager::keepBlock(const std::shared_ptr<ZorvelDataSenderBlockInfo>& block)
{
    if (m_dataBlocksMap.emplace(block->identifier(), block).second)
        m_blockOrder.push_back(block->identifier());
    boundKeptBlocks();
}

void AdLogManager::boundKeptBlocks()
{
    size_t bytes = 0;
    for (const auto& entry : m_dataBlocksMap)
        bytes += entry.second->dataSize();
    const size_t keptBlocks = m_blockOrder.size(), keptBytes = bytes;
    std::vector<std::string> dropped;
    size_t droppedBytes = 0;
    // The newest stays, however large: it is what the ad asked to send last.
    while (m_blockOrder.size() > 1 && (m_blockOrder.size() > MaxKeptBlocks || bytes > MaxKeptBlockBytes)) {
        const std::string oldest = m_blockOrder.front();
        auto found = m_dataBlocksMap.find(oldest);
        const size_t size =
            std::min<size_t>(bytes, found == m_dataBlocksMap.end() ? 0 : found->second->dataSize());
        forgetBlock(oldest);
        bytes -= size;
        droppedBytes += size;
        dropped.push_back(oldest);
    }
    if (dropped.empty())
        return;
    ZorvelAdsLog::always(
        "AdLogManager: %d blocks (%d bytes) kept for a retry are past the bound of %d blocks "
        "and %d bytes: the oldest %d (%d bytes) are dropped, their events unsent",
        int32_t(keptBlocks), int32_t(keptBytes), int32_t(MaxKeptBlocks), int32_t(MaxKeptBlockBytes),
        int32_t(dropped.size()), int32_t(droppedBytes));
    Dispatch::Queue::main().async([self = self<AdLogManager>(), dropped = std::move(dropped)] {
        ZorvelUtil::guard([&] {
            self->discardTransfers(dropped);
            self->saveLogManager();
        });
    });
}

void AdLogManager::forgetBlock(const std::string& identifier)
{
    if (auto found = m_dataBlocksMap.find(identifier); found != m_dataBlocksMap.end()) {
        found->second->deletePersistentData();
        m_dataBlocksMap.erase(found);
    }
    std::erase(m_blockOrder, identifier);
}

void AdLogManager::retransmitNotSentBlocks()
{
    if (!hasOngoingTasksWindow())
        return;
    std::set<std::string> inFlight;
    for (const auto& task : runningTasks())
        if (auto tag = task->tag())
            inFlight.insert(*tag);
    for (const std::string& identifier : m_blockOrder) {
        if (inFlight.count(identifier))
            continue;
        if (!hasOngoingTasksWindow())
            return;
        // A block whose file cannot be read stays stored, unsent.
        auto block = m_dataBlocksMap.find(identifier);
        if (block == m_dataBlocksMap.end())
            continue;
        if (std::optional<Foundation::Data> data = block->second->data())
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
            if (!kept.count(identifier))
                forgetBlock(identifier);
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
    for (const std::string& identifier : m_blockOrder)
        if (auto found = m_dataBlocksMap.find(identifier); found != m_dataBlocksMap.end())
            blocks.emplace_back(found->second);
    coder.encodeObject(Value(std::move(logs)), "adLogsMap");
    coder.encodeObject(Value(std::move(blocks)), "dataBlocksMap");
}
