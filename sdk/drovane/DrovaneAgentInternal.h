// The performance agent's one engine. Started once per process (DrovaneAgent), it restores
// the connection and settings it stored at its last connect (or connects afresh when the
// application, the system, the agent or the token changed), observes the application's life
// cycle, runs a harvest timer on a thread of its own, takes every measured request from the
// instrumentation (the intake), and sends what it gathered to its collector as one data
// document per harvest. Its lists, counters, settings and the harvest timer are guarded by one
// re-entrant lock (dataLock).
//
// The collector may switch an agent version off for good ("DISABLE_DROVANE"); that version then
// starts disabled until revokePermanentDisable.
//
// Test hooks: engageTestMode (connects run on the calling thread, starts may repeat),
// setApplicationName, destroyAgent, clearServerState.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/network/MutableURLRequest.h"
#include "sdk/drovane/DVErrorData.h"
#include "sdk/drovane/DVSupportability.h"
#include "sdk/drovane/DVTimer.h"
#include "sdk/drovane/DVTransactionData.h"
#include "sdk/drovane/DrovaneConnectInfo.h"
#include "sdk/drovane/DrovaneInternalUtils.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class Thread;
}
namespace CoreLocation {
class Location;
}

class DrovaneAgentInternal : public Foundation::Named<DrovaneAgentInternal, "DrovaneAgentInternal"> {
public:
    using TransactionList = std::vector<std::shared_ptr<DVTransactionData>>;
    using ErrorList = std::vector<std::shared_ptr<DVErrorData>>;

    static constexpr int ProtocolVersion = 1;
    static constexpr size_t CompressionThreshold = 512;
    // The collector's answers: the connect answer is one small JSON object (a token, an id and
    // eight settings, under 1 KB), a data answer a status with at most a word. 64 KB is past any.
    static constexpr uint64_t CollectorAnswerLimit = 64 * 1024;
    // An exchange runs on the harvest's thread, one harvest a minute by default: one that took
    // longer would overlap the next.
    static constexpr std::chrono::seconds CollectorExchangeTimeLimit{60};

    // Start, once per process (in test mode at every call); nothing on system 4 or older.
    static void startWithApplicationToken(const std::string& token, const std::string& collectorHost,
                                          bool withSSL);
    static std::shared_ptr<DrovaneAgentInternal> sharedInstance();
    static void engageTestMode();
    static bool isTestMode();
    static void setApplicationName(const std::optional<std::string>& name,
                                   const std::optional<std::string>& version,
                                   const std::optional<std::string>& bundleId);
    static void revokePermanentDisable();

    // Made by the start; `initialize` runs the rest of the initialisation once the object is shared.
    DrovaneAgentInternal(const std::string& collectorHost, const std::string& token, bool withSSL);
    ~DrovaneAgentInternal() override;
    void initialize();

    // Stored state and life cycle.
    bool restoreState();
    void clearState();
    bool isDisabled() const;
    void permanentlyDisable();
    bool shutdown();
    void resetMetrics();
    std::recursive_mutex& dataLock() const { return m_dataLock; }
    void initializeInstrumentation();
    void deinitializeInstrumentation();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    // The process is ending: no harvest starts any more, the harvest timer stops, and the call
    // waits (two seconds at most) for a harvest that is under way, so that it does not run on
    // into what the process's exit tears down.
    void applicationWillTerminate();
    void setDeviceLocation(const CoreLocation::Location& location);
    bool isConnected() const;
    double appBackgroundedTimeInMillis() const;
    void destroyAgent();
    void clearServerState();

    // Collector exchanges.
    std::string getFullCollectorAddress(const std::string& host) const;
    std::string collectorHostName() const;
    std::shared_ptr<Foundation::MutableURLRequest>
    prepareJSONRequestForUrl(const std::string& address, const Foundation::Data& postData,
                             const Foundation::Value& serverTimestamp) const;
    std::optional<Foundation::Array> applicationInfo();
    Foundation::Array immutableDeviceInfo() const;
    Foundation::Array deviceInfo() const;
    std::optional<std::string> applicationDeviceIdentityAsString();
    void connect();
    std::optional<DrovaneConnectInfo> connectSync();
    std::optional<DrovaneConnectInfo> setState(const Foundation::Dictionary& state);

    // Harvest.
    void startHarvestTimer();
    void harvest();
    // The data document it built, or nothing when it stopped before building one.
    std::optional<Foundation::Value> harvestSync(bool background, bool retry);
    TransactionList filteredTransactionData();
    ErrorList filteredHttpErrorData();
    Foundation::Dictionary getMachineMeasurements(const DVCpuTime& cpuTime, double duration);

    // Intake. `finishedAt` dates the transaction record (now when not given).
    bool noticeResponseDataForUrl(const Foundation::URL* url, const std::optional<std::string>& appData,
                                  const DVTimer& timer, int32_t statusCode, int32_t errorCode,
                                  uint64_t bytesSent, uint64_t bytesReceived,
                                  const std::optional<Foundation::Data>& responseBody,
                                  const std::optional<Foundation::Dictionary>& params,
                                  std::optional<Foundation::Date> finishedAt = std::nullopt);
    // Past the harvest's limit a request is counted as dropped, with a line for each (under
    // m_dataLock). `transactionBufferFull` says whether the next one would be.
    bool transactionBufferFull() const;
    void dropTransaction();
    // Whether a request with this status makes an error record (under m_dataLock).
    bool makesErrorRecord(int32_t statusCode) const { return m_collectNetworkErrors && statusCode >= 400; }

    // A request the instrumentation measured, as its thread hands it to the intake.
    struct Notice {
        std::optional<Foundation::URL> url;
        // The URL as text when `url` is empty: the request library hands its URL as text and
        // the intake parses it, so the request's thread does not.
        std::optional<std::string> urlText;
        // Set by the request library's instrumentation: the response headers (a dictionary
        // shared with the request, or null), from which the drain makes `appData` and `params`.
        std::optional<Foundation::Value> requestLibraryHeaders;
        std::optional<std::string> appData;
        std::shared_ptr<DVTimer> timer; // stopped
        int32_t statusCode = 0;
        int32_t errorCode = 0;
        uint64_t bytesSent = 0;
        uint64_t bytesReceived = 0;
        std::optional<Foundation::Data> responseBody;
        std::optional<Foundation::Dictionary> params;
        Foundation::Date finishedAt = Foundation::Date::now();
    };
    // The hand-off. The request's thread only appends the notice to one waiting list (no
    // thread is woken per request); the list goes to the intake in order, in one batch, at the
    // latest NoticeBatchDelay seconds after its first notice or once it holds NoticeBatchLimit,
    // and at once before anything reads what the intake keeps (the counts and lists below, a
    // harvest, a reset, the entry into the background), so a reader sees every request that
    // finished before it. Nothing happens while no agent runs.
    static void handOff(Notice notice);
    static constexpr double NoticeBatchDelay = 0.1;
    static constexpr size_t NoticeBatchLimit = 256;
    void queueNotice(Notice notice);
    void drainNotices();
    // How many notices wait for the intake.
    size_t waitingNoticeCount() const;
    void addError(const std::shared_ptr<DVErrorData>& error);
    std::string getStackTrace();
    void captureStackTraceForURL(const Foundation::URL& url);
    std::string getStackTraceForURL(const Foundation::URL& url);

    // Readers.
    bool enabled() const;
    std::string collectorAddress() const;
    std::optional<std::string> crossProcessId() const;
    // The same, shared rather than copied (null when there is none): every marked request
    // reads it.
    std::shared_ptr<const std::string> sharedCrossProcessId() const;
    uint32_t lifetimeRequestCount() const;
    uint32_t lifetimeErrorCount() const;
    Foundation::Value dataToken() const;
    Foundation::Value serverTimestamp() const;
    Foundation::Value harvestInterval() const;
    Foundation::Value harvestTransactionCount() const;
    Foundation::Value harvestTransactionAge() const;
    Foundation::Value errorLimit() const;
    Foundation::Value responseBodyLimit() const;
    Foundation::Value stackTraceLimit() const;
    std::string appToken() const { return m_appToken; }
    bool collectNetworkErrors() const;
    std::optional<std::string> locatedCountry() const;
    std::optional<std::string> locatedRegion() const;
    bool captureNetworkStackTraces() const;
    void setCaptureNetworkStackTraces(bool capture);
    TransactionList transactionData() const;
    ErrorList errorData() const;
    Foundation::Dictionary supportabilityMetrics() const;
    DVSupportability& supportability() { return m_supportability; }
    double lastDataSendTimestamp() const;
    DVCpuTime lastCpuTime() const;
    // The period the live harvest timer fires at, or nothing without one; how many harvest
    // timers are valid now (tests: there is never more than one).
    std::optional<double> harvestTimerPeriod() const;
    static size_t liveHarvestTimerCount();
    std::shared_ptr<Foundation::Thread> harvestThread() const;

private:
    struct HarvestOutcome;
    void installObservers();
    void rescheduleHarvestTimerAndWait(uint64_t generation);
    void putBack(const TransactionList& transactions, const ErrorList& errors);
    void logExchangeFailure(const char* format, const Foundation::MutableURLRequest& request,
                            const Foundation::Data& body, const Foundation::Value& response,
                            const Foundation::Data& answer, uint32_t level, int status = 0);

    void setCrossProcessId(std::optional<std::string> identifier);
    // The reads that see the intake's work first take in the waiting notices.
    void takeWaitingNotices() const { const_cast<DrovaneAgentInternal*>(this)->drainNotices(); }

    mutable std::recursive_mutex m_dataLock;
    mutable std::mutex m_noticesMutex;
    std::vector<Notice> m_notices;
    // A drained batch's emptied list, kept for its capacity: the waiting list takes it over at
    // the next drain, so a request's hand-off does not grow a fresh list (under m_noticesMutex).
    std::vector<Notice> m_spareNotices;
    bool m_drainScheduled = false;  // under m_noticesMutex
    bool m_drainingNotices = false; // under m_dataLock
    std::atomic<bool> m_terminating{false};
    std::mutex m_harvestsMutex;
    std::condition_variable m_harvestsEnded;
    int m_harvestsUnderWay = 0;
    TransactionList m_transactionDataList;
    ErrorList m_errorDataList;
    DVSupportability m_supportability;
    std::vector<std::string> m_stackTraceBlacklist;
    std::optional<std::string> m_locatedCountry;
    std::optional<std::string> m_locatedRegion;
    std::shared_ptr<Foundation::Timer> m_harvestTimer;
    std::shared_ptr<Foundation::Thread> m_harvestThread;
    uint64_t m_harvestGeneration = 0;
    double m_lastDataSendTimestamp;
    Foundation::Date m_appSessionStartDate;
    uint64_t m_appLastBackgrounded = 0;
    uint64_t m_lastUIThreadStackCapture = 0;
    uint64_t m_lastNonUIThreadStackCapture = 0;
    DVCpuTime m_lastCpuTime;
    bool m_useSSL;
    bool m_isConnecting = false;
    bool m_isHarvesting = false;
    bool m_enabled = false;
    std::string m_collectorAddress;
    std::optional<std::string> m_crossProcessId;
    // The same, readable without the data lock: every request's thread reads it, and the
    // intake or a harvest may hold the lock for a while.
    std::atomic<std::shared_ptr<const std::string>> m_publishedCrossProcessId;
    std::string m_appToken;
    Foundation::Value m_dataToken;
    Foundation::Value m_serverTimestamp = 0;
    Foundation::Value m_harvestInterval = 60;
    Foundation::Value m_harvestTransactionCount = 30;
    // The line a dropped transaction logs, kept for the limit it names (under m_dataLock).
    std::string m_dropMessage;
    int64_t m_dropMessageLimit = -1;
    Foundation::Value m_harvestTransactionAge = 600;
    bool m_collectNetworkErrors = true;
    Foundation::Value m_errorLimit = 10;
    Foundation::Value m_responseBodyLimit = 1024;
    Foundation::Value m_stackTraceLimit = 100;
    std::atomic<bool> m_captureNetworkStackTraces{false};
    uint32_t m_lifetimeRequestCount = 0;
    uint32_t m_lifetimeErrorCount = 0;
    // Stack traces travel with their request's URL, keyed by its text.
    std::map<std::string, std::string> m_stackTraces;
    std::vector<Foundation::NotificationCenter::Observer> m_observers;
    bool m_applicationInfoFailed = false;
};
