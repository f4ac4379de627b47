// The ad-log store, one per process: the ad log of every served ad's GUID, archived in the
// analytics file cache under "adLogManager". An upload moves every log's pending events into a
// new transfer, encodes the marked ones (type = event name) as one SdkLogRequest, keeps the bytes
// as a block file and posts them to the ad-log server; only an answer whose checksum matches and
// whose result reads "success" (any case) deletes the block and the transfer's events. Other
// blocks go again when the network comes back, after a confirmed upload and when the store is
// restored; a restored store keeps only the 200 logs of the newest sessions (blocks only the
// dropped logs used are deleted). A transfer that cannot be encoded puts its events back to
// pending.
//
//     AdLogManager::instance()->logAdEvent(guid, event, false);
//     AdLogManager::instance()->sendAdLogsAsync();   // what ZorvelAdOperations' defaults do
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/zorvel/ZorvelDataSenderBase.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"
#include "sdk/zorvelads/AdLogRequest.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ZorvelAdEvent;
class ZorvelAdLog;
class ZorvelDataSenderBlockInfo;

class AdLogManager : public Foundation::Named<AdLogManager, "AdLogManager", ZorvelDataSenderBase>,
                     public ZorvelHttpAsyncTaskDelegate,
                     public Foundation::Coding {
public:
    static constexpr const char* FileCacheKey = "adLogManager";
    static constexpr const char* QueueLabel = "com.Zorvel.AdLogManager";
    static constexpr size_t MaxAdLogs = 200;
    static constexpr int32_t UploadTimeoutSeconds = 20;

    // The shared store, load()ed on first use, then registered for the application's
    // notifications on the main thread.
    static std::shared_ptr<AdLogManager> instance();
    // A new manager over the saved store (trimmed, its blocks resent on its queue), or an empty
    // one when nothing is saved.
    static std::shared_ptr<AdLogManager> load();
    static void registerForArchiving();

    AdLogManager();

    void registerForNotifications();
    void storeAdLog(const std::shared_ptr<ZorvelAdLog>& log);
    // A copy of the GUID's log, or nothing.
    std::shared_ptr<ZorvelAdLog> getAdLog(const std::optional<std::string>& guid) const;
    // The live log's GUID, number and requested session, or nothing.
    std::optional<ZorvelFieldLookup::AdLogFacts> adLogFacts(const std::optional<std::string>& guid) const;
    // Copies of every log.
    std::vector<std::shared_ptr<ZorvelAdLog>> adLogs() const;
    // The stored blocks' identifiers (read on the store's queue).
    std::vector<std::string> blockIdentifiers() const;

    // Appends the event to the GUID's log (made for the current session when there is none),
    // moving the log to the current session when asked.
    void logAdEvent(const std::optional<std::string>& guid, const std::shared_ptr<ZorvelAdEvent>& event,
                    bool setSessionId);
    void sendAdLogsAsync();
    void sendSerializedAdLogsData(const std::optional<Foundation::Data>& data, const std::string& identifier);
    void removeAdLogsWithTransferIdentifier(const std::string& identifier);
    void discardOldAdLogs();
    void saveLogManager();
    void saveLogManagerSync();

    void retransmitNotSentBlocks() override;
    void didCompleteAllTasks() override;
    void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                        const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                          const std::shared_ptr<ZorvelHTTPResponse>& response) override;
    void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>& task,
                           const std::shared_ptr<ZorvelHTTPResponse>& response) override;

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

protected:
    // The transfer's request in Avro binary, or nothing when it cannot be built or encoded.
    virtual std::optional<Foundation::Data> encodeRequest(const AdLogRequest::Record& record);

private:
    using LogMap = std::map<std::optional<std::string>, std::shared_ptr<ZorvelAdLog>>;
    // The request of one transfer, from the logs as they are now (under the lock).
    AdLogRequest::Record recordForTransfer(const std::string& identifier) const;
    void returnTransferToPending(const std::string& identifier);

    mutable std::recursive_mutex m_lock; // the logs, their changes and the archiving
    LogMap m_adLogsMap;
    std::map<std::string, std::shared_ptr<ZorvelDataSenderBlockInfo>> m_dataBlocksMap; // store's queue
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
