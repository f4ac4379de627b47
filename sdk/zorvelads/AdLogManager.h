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
// What a page may make it do stays bounded: one upload runs at a time, and those asked for
// meanwhile, by anyone, join the one that follows it; an upload without an event to send is
// neither stored nor posted (its events, which no request would carry, go as a confirmation
// would take them); the blocks kept for a retry are at most MaxKeptBlocks and
// MaxKeptBlockBytes, past which the oldest go, with their events, and a line says so; and the
// events the logs hold beside the blocks (pending ones, and those in a transfer that no request
// carries) are bounded per ad and in all (MaxKeptEventsPerAd, MaxKeptEventBytesPerAd,
// MaxKeptEvents, MaxKeptEventBytes): past a bound, the events no rule marked for upload go
// first, then the oldest, and one line says so. An ad whose page is stopped lets its unmarked
// events go.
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
    // The blocks kept for a retry. An honest ad asks for an upload about once for each ad it
    // shows (a rule of "rendered" or "adClosed"), and ads are shown at most every few tens of
    // seconds: 64 refused uploads are more than half an hour of them, past what a passing outage
    // of the ad-log server leaves. A block carries the store's logs (at most 200, about 50 bytes
    // each with their GUID) and the few events of the ads shown since the last upload, some
    // 10 to 16 KB at the most, so 1 MiB holds 64 of the largest.
    static constexpr size_t MaxKeptBlocks = 64;
    static constexpr size_t MaxKeptBlockBytes = size_t(1) << 20;
    // The events kept beside the blocks, per ad and in all. An honest ad records a few events each
    // time it is shown (requested, filled, rendered, a click, a video's quartiles, its close, and
    // its page's own notifications), a few hundred bytes each, and asks for an upload about once
    // per ad shown; what a log holds between two uploads is a few tens of them. 512 events and
    // 512 KiB per ad are ten times that and hold the largest event a page can make (a bridge call
    // of 256 KiB); 4,096 events and 2 MiB in all are hundreds of honest ads' worth (the store keeps
    // 200 logs past a trimming), and keep the saved store, written after every upload and at the
    // end of the run, to a few MB.
    static constexpr size_t MaxKeptEventsPerAd = 512;
    static constexpr size_t MaxKeptEventBytesPerAd = size_t(512) << 10;
    static constexpr size_t MaxKeptEvents = 4096;
    static constexpr size_t MaxKeptEventBytes = size_t(2) << 20;
    // Past a bound, events go until what is held is at most this share of it, so that a storm
    // pays for choosing what goes once every quarter of the bound, not for each event.
    static constexpr size_t KeptEventsAfterADropNumerator = 3;
    static constexpr size_t KeptEventsAfterADropDenominator = 4;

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
    // The stored blocks' identifiers, oldest first (read on the store's queue).
    std::vector<std::string> blockIdentifiers() const;

    // Appends the event to the GUID's log (made for the current session when there is none),
    // moving the log to the current session when asked.
    void logAdEvent(const std::optional<std::string>& guid, const std::shared_ptr<ZorvelAdEvent>& event,
                    bool setSessionId);
    // The events not marked to be sent that the GUID's log holds go (its ad's page was stopped);
    // the log and its marked events stay.
    void forgetEventsNotToBeSent(const std::optional<std::string>& guid);
    // Starts an upload, or, while one is under way, has the next one start once it ends (as
    // many asks as there are, one upload).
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
    // An upload, its transfer taken now (on the main thread, where logs change).
    void startUpload();
    // The upload under way ended: the one asked for meanwhile starts, or none is under way.
    void uploadEnded();
    // On the store's queue, once a posted block's request has ended (any way).
    void taskEnded(const std::shared_ptr<ZorvelHttpAsyncTask>& task);
    // Posts one block and registers its task.
    std::shared_ptr<ZorvelHttpAsyncTask> postBlock(const Foundation::Data& data,
                                                   const std::string& identifier);
    // On the store's queue: a new block kept for a retry, the oldest dropped past the bounds.
    void keepBlock(const std::shared_ptr<ZorvelDataSenderBlockInfo>& block);
    void boundKeptBlocks();
    // On the store's queue: the block's file and entry go.
    void forgetBlock(const std::string& identifier);
    // On the main thread: the logs drop their events of these transfers, and the logs that left
    // complete leave the store.
    void discardTransfers(const std::vector<std::string>& identifiers);
    // Under the lock: the events held past the bounds go, of the log given (its own bound, then
    // the bound in all) or of every log (each one's, then in all).
    void boundKeptEvents(ZorvelAdLog* log);
    // Under the lock: the events of these logs past the bound go; what went, or nothing.
    struct Dropped {
        size_t events = 0, bytes = 0, marked = 0;
        size_t heldEvents = 0, heldBytes = 0;
    };
    static std::optional<Dropped> dropPastBound(const std::vector<ZorvelAdLog*>& logs, size_t maxEvents,
                                                size_t maxBytes);

    mutable std::recursive_mutex m_lock; // the logs, their changes and the archiving
    LogMap m_adLogsMap;
    std::map<std::string, std::shared_ptr<ZorvelDataSenderBlockInfo>> m_dataBlocksMap; // store's queue
    std::vector<std::string> m_blockOrder; // store's queue: the kept blocks, oldest first
    // Under m_lock: an upload started and not yet ended, and another asked for meanwhile.
    bool m_uploadUnderWay = false;
    bool m_uploadWaiting = false;
    // Under m_lock: the bound in all was said.
    bool m_saidPastKeptEventBound = false;
    std::shared_ptr<ZorvelHttpAsyncTask> m_uploadTask; // store's queue: the posted upload's request
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
};
