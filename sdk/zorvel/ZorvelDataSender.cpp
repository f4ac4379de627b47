#include "sdk/zorvel/ZorvelDataSender.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "sdk/zorvel/ZorvelDataSenderBlockInfo.h"
#include "sdk/zorvel/ZorvelDataSenderIndex.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <mutex>
#include <set>

namespace {

struct SenderShared {
    std::mutex mutex;
    std::shared_ptr<ZorvelDataSender> sender;
};

SenderShared& sharedSender()
{
    static Foundation::NoDestructor<SenderShared> s_shared;
    return *s_shared;
}

} // namespace

std::shared_ptr<ZorvelDataSender> ZorvelDataSender::instance()
{
    std::lock_guard lock(sharedSender().mutex);
    if (!sharedSender().sender) {
        auto queue = Dispatch::Queue::current();
        bool onQueue = queue != nullptr;
        if (!queue)
            queue = ZorvelImpl::instance()->queue();
        auto sender = std::make_shared<ZorvelDataSender>(queue);
        sharedSender().sender = sender;
        // The set-up's file work belongs on the uploader's queue.
        if (onQueue)
            sender->setup();
        else
            queue->async([sender] { sender->setup(); });
    }
    return sharedSender().sender;
}

std::optional<std::string> ZorvelDataSender::dataKey()
{
    auto apiKey = ZorvelImpl::instance()->apiKey();
    if (!apiKey)
        return std::nullopt;
    return Foundation::format("Data_%u_%d", ZorvelUtil::fileNameHash(*apiKey), 115);
}

ZorvelDataSender::ZorvelDataSender(std::shared_ptr<Dispatch::Queue> queue)
    : Named(std::move(queue)), m_dataIndex(ZorvelDataSenderIndex::instantiatedIndex())
{
}

void ZorvelDataSender::setup()
{
    observeNetworkStatus();
    ZorvelUtil::guard([&] {
        m_dataIndex->setupForCurrentDataKey(dataKey());
        retransmitNotSentBlocks();
    });
}

std::optional<std::string> ZorvelDataSender::storeData(const Foundation::Data& data)
{
    auto key = dataKey();
    if (!key)
        return std::nullopt;
    auto block = ZorvelDataSenderBlockInfo::initWithData(data);
    if (!block)
        return std::nullopt;
    m_dataIndex->addBlockInfo(block, key);
    return block->identifier();
}

void ZorvelDataSender::removeStoredDataWithIdentifier(const std::optional<std::string>& identifier)
{
    m_dataIndex->removeBlockInfoWithIdentifier(identifier, dataKey());
}

std::shared_ptr<ZorvelHttpAsyncTask> ZorvelDataSender::makeUploadTask(const Foundation::Data& data)
{
    return ZorvelHttpAsyncTask::sendMethod(
        "POST", Foundation::URL::fromString(ZorvelNetworkUtil::serverURL()), data,
        Foundation::Dictionary{{"content-type", "application/octet-stream"}}, UploadTimeoutSeconds,
        self<ZorvelDataSender>(), false);
}

void ZorvelDataSender::sendData(const std::optional<Foundation::Data>& data,
                                const std::optional<std::string>& identifier)
{
    if (!data)
        return;
    auto task = makeUploadTask(*data);
    task->setTag(identifier);
    registerNewTask(task);
    Dispatch::Queue::main().async([task] { task->startInRunLoop(Foundation::RunLoop::current()); });
}

void ZorvelDataSender::sendSessionsData(const Foundation::Data& data)
{
    ZorvelUtil::guard([&] {
        auto identifier = storeData(data);
        if (hasOngoingTasksWindow())
            sendData(data, identifier);
    });
}

void ZorvelDataSender::requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                      const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, "ZorvelSession: Could not connect to server.");
}

void ZorvelDataSender::requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                        const std::shared_ptr<ZorvelHTTPResponse>&)
{
    unregisterUnfinishedTaskAsync(task, std::nullopt);
}

void ZorvelDataSender::requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                                         const std::shared_ptr<ZorvelHTTPResponse>& response)
{
    queue()->async([self = self<ZorvelDataSender>(), task, response] {
        ZorvelUtil::guard([&] {
            if (ZorvelUtil::isDebugLogEnabled()) {
                response->saveToDisk();
                ZorvelUtil::debugLog(
                    "ZorvelSession: async http response code: %d, id [%@]", response->statusCode(),
                    Foundation::Value(task->tag() ? Foundation::Value(*task->tag()) : Foundation::Value()));
                if (!response->isSuccess())
                    ZorvelUtil::debugLog("ZorvelSession: Could not connect to server.");
            }
            // Any answer, an error status too, means the server has seen the report.
            self->removeStoredDataWithIdentifier(task->tag());
            self->unregisterTask(task, true);
        });
    });
}

void ZorvelDataSender::didCompleteAllTasks()
{
    m_dataIndex->discardOutdatedBlocksForDataKey(dataKey());
}

void ZorvelDataSender::retransmitNotSentBlocks()
{
    if (!hasOngoingTasksWindow())
        return;
    std::set<std::string> inFlight;
    for (const auto& task : runningTasks())
        if (auto tag = task->tag())
            inFlight.insert(*tag);
    for (const auto& block : m_dataIndex->notSentBlocksForDataKey(dataKey())) {
        if (inFlight.count(block->identifier()))
            continue;
        if (!hasOngoingTasksWindow())
            return;
        ZorvelUtil::guard([&] {
            // A block whose file went away stays in the index unsent.
            if (auto data = block->data())
                sendData(data, block->identifier());
        });
    }
}
