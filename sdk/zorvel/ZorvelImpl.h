// The process-wide facade in front of the live analytics session. It owns the agent's one
// serial queue ("com.Zorvel.Analytics.Session"): every recording call is queued there and
// returns at once, and the session is touched only there, in the order the calls were made.
// Six synchronous reads (location, gender, age, page views) answer the live session's values
// for the vendor's ad library, waiting for the queue unless they already run on it. It also
// offers the background tasks that the uploads and the pause keep open.
//
//     ZorvelImpl::instance()->setupForApiKey(key);      // queues the new session
//     ZorvelImpl::instance()->recordEvent("ios_version", {{"version", "6.1"}}, true);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/zorvel/IZorvelSession.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "sdk/zorvel/ZorvelUtil.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ZorvelImpl : public Foundation::Named<ZorvelImpl, "ZorvelImpl">, public IZorvelSession {
public:
    static constexpr const char* QueueLabel = "com.Zorvel.Analytics.Session";
    using BackgroundTaskIdentifier = unsigned long;

    static std::shared_ptr<ZorvelImpl> instance();
    // A background task kept open until unregistered or expired (an expired one ends itself);
    // the invalid identifier without multitasking.
    static BackgroundTaskIdentifier registerBackgoundTask();
    // Ends the task unless it is the invalid identifier or already ended.
    static void unregisterBackgoundTask(BackgroundTaskIdentifier identifier);

    ZorvelImpl();

    // Sets the key and the start time now, then queues: archive the live session, create the
    // new one with the key and the start time (none for a nil key).
    void setupForApiKey(const std::optional<std::string>& apiKey);
    // What sessions read from the agent around them: an immutable snapshot made on the caller's
    // thread, handed to the sessions on the queue (to the live one too, in order).
    void setEnvironment(std::shared_ptr<const ZorvelSession::Environment> environment);
    std::shared_ptr<const ZorvelSession::Environment> environment() const;
    void discardCurrentSession();
    void resetStartDate();
    // Queues a block on the session queue (after everything asked before it).
    void enqueue(std::function<void()> block);

    // IZorvelSession: each queued, forwarded to the live session when there is one.
    void setLatitude(double latitude, double longitude, float horizontalAccuracy,
                     float verticalAccuracy) override;
    void setEventLoggingEnabled(bool enabled) override;
    void setUserID(const std::optional<std::string>& userID) override;
    void setSessionReportsOnCloseEnabled(bool enabled) override;
    void setSessionReportsOnPauseEnabled(bool enabled) override;
    void setCrashReportingEnabled(bool enabled) override;
    void maybeIncrementPageView() override;
    void setGenderAsString(const std::optional<std::string>& gender) override;
    void setAgeInYears(int32_t years) override;
    void setPushToken(const std::optional<std::string>& pushToken) override;
    void recordEvent(const std::string& name, const Foundation::Dictionary& parameters) override;
    void recordEvent(const std::string& name, const Foundation::Dictionary& parameters, bool timed) override;
    void endTimedEvent(const std::string& name, const Foundation::Dictionary& parameters) override;
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const std::optional<Foundation::Exception>& exception,
                     const std::optional<Foundation::Data>& liveReport) override;
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const Foundation::ErrorPtr& error,
                     const std::optional<Foundation::Data>& liveReport) override;
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const std::optional<std::string>& exceptionString, int32_t errorType,
                     const std::optional<Foundation::Data>& liveReport) override;
    void recordPurchaseItem(const Foundation::Value& item) override;
    // Queued inside a background task that the block ends.
    void pauseSession() override;
    void resumeSession() override;
    void endSession() override;
    void sendSessionsToServerForCreateSession() override;

    // Synchronous reads: 0 or nothing without a session.
    double latitude();
    double longitude();
    double accuracy();
    int32_t gender();
    std::optional<Foundation::Date> age();
    int32_t pageViewCount();

    // Read and written only on the queue.
    std::shared_ptr<ZorvelSession> session() const;
    void setSession(std::shared_ptr<ZorvelSession> session);
    std::optional<std::string> apiKey() const;
    void setApiKey(std::optional<std::string> apiKey);
    std::optional<Foundation::Date> startTime() const;
    void setStartTime(std::optional<Foundation::Date> startTime);
    const std::shared_ptr<Dispatch::Queue>& queue() const { return m_queue; }
    bool isBackgroundSupported() const { return m_backgroundSupported; }
    void setBackgroundSupported(bool supported) { m_backgroundSupported = supported; }

private:
    // Runs `read` with the session on the queue (at once when already on it).
    template <class T> T readSession(T none, const std::function<T(ZorvelSession&)>& read);
    // Queues `work` with the live session. The closure goes onto the queue as it is, so a
    // recording call costs its caller one block beside the copies of its arguments, and it holds
    // no reference to the facade: instance() keeps the facade for the life of the process.
    template <class Work> void withSession(Work work)
    {
        m_queue->async([this, work = std::move(work)]() mutable {
            if (std::shared_ptr<ZorvelSession> session = m_session)
                ZorvelUtil::guard([&] { work(*session); });
        });
    }

    const std::shared_ptr<Dispatch::Queue> m_queue;
    bool m_backgroundSupported = false;
    mutable std::mutex m_mutex; // apiKey and startTime are written on the main thread, read anywhere
    std::optional<std::string> m_apiKey;
    std::optional<Foundation::Date> m_startTime;
    std::shared_ptr<ZorvelSession> m_session;
    std::shared_ptr<const ZorvelSession::Environment> m_environment;
};
