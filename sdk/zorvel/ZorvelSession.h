// One analytics session: the span of application use from a launch (or a return after a long
// absence) to its replacement or the application's termination. It counts and logs events
// within fixed limits, keeps errors, location, page views, user facts and pause time, saves
// itself in the current-session file after every change that matters, and keeps a bounded
// list of binary records of earlier sessions not sent yet. When asked, it joins those records
// (and its own) into one report envelope and hands it to the uploader.
//
// Every instance method runs on the agent's session queue (the facade, ZorvelImpl, queues
// them), one at a time, so a session needs no lock. What the session reads from the agent
// around it (the application's version and launch options, the saved-response address, where
// reports go) reaches it as one immutable Environment that the facade hands over on the queue,
// so the queue never reads state the main thread writes.
//
//     auto session = ZorvelSession::sessionWithApiKey(key, Foundation::Date::now(), environment);
//     session->recordEvent("ios_version", {{"version", "6.1"}}, true);
//     session->pauseSession(); // finishes it, and with reports on pause sends it
//
// Files live in the agent's storage folder, named after the stable hash of the API key:
// ".zorvelCurrent<hash>_115.archive" (the live session), ".zorvelStored<hash>_115.archive" (the
// unsent records, oldest first) and ".initialTimestamp<hash>.archive" (the first session ever).
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "sdk/zorvel/ZorvelEnvelope.h"
#include "sdk/zorvel/ZorvelEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Foundation {
class KeyedUnarchiver;
}

class ZorvelSession : public Foundation::Named<ZorvelSession, "ZorvelSession">, public Foundation::Coding {
public:
    // What a session reads from the agent around it, handed over whole and never changed.
    struct Environment {
        // The version set with Zorvel::setAppVersion, when set (else the bundle's).
        std::optional<std::string> appVersion;
        // The launch options as the envelope carries them: each key with a list of elements.
        Foundation::Dictionary launchOptions;
        // A saved response to read in place of uploading (a debugging aid).
        std::optional<std::string> savedResponseURL;
        // Where finished reports go: the uploader's sendSessionsData.
        std::function<void(Foundation::Data)> sendSessionsData;
    };

    static constexpr size_t MaxEventParameters = 10;
    static constexpr size_t MaxEventNames = 100;
    static constexpr size_t MaxLoggedEvents = 1000;
    static constexpr size_t MaxKeptErrors = 10;
    static constexpr int32_t DefaultMaxSessions = 50;
    // A page view counts only when it comes more than this after the last counted one.
    static constexpr double PageViewInterval = 0.3;

    enum ErrorType : int32_t { ErrorObject = 1, ExceptionObject = 2 };

    // Class side: versions, creation, the saved records and the files.
    static std::string getAgentVersion();
    // Creates the new live session for the key. A session found in the current-session file
    // (the previous run was killed or crashed) is marked crashed, gets the pending crash report
    // when there is one, and its record joins the saved list; the report is purged once the
    // stored-sessions file holds it.
    static std::shared_ptr<ZorvelSession> sessionWithApiKey(const std::string& apiKey,
                                                            std::optional<Foundation::Date> startTime,
                                                            std::shared_ptr<const Environment> environment);
    // The saved records (session records as data, oldest first); empty without a file.
    static Foundation::Array savedSessions(const std::string& apiKey);
    // Writes the list and marks the file excluded from backup; false when it was not written.
    static bool setSavedSessions(const std::string& apiKey, const Foundation::Array& sessions);
    // Appends the session's record (when it gives one), trims, writes; answers whether the file
    // now holds the record.
    static bool addToSavedSessions(const ZorvelSession& session);
    static Foundation::Array removeOldSessionsIfNecessary(Foundation::Array sessions);
    static void setMaxSessions(int32_t maximum);
    static int32_t maxSessions();
    static std::string sessionsFilePath(const std::string& apiKey);
    static std::string currentSessionFilePath(const std::string& apiKey);
    static std::string initialTimestampFilePath(const std::string& apiKey);
    static std::string oldInitialTimestampFilePathUptilAgentVersion109(const std::string& apiKey);
    static void removeCurrentSessionFile(const std::string& apiKey);
    static double reduceLocationPrecision(double value);
    // Restores a session from its archive (nothing for a serialization version above 1).
    static std::shared_ptr<ZorvelSession> sessionWithCoder(Foundation::KeyedUnarchiver& coder);
    static void registerForArchiving();

    // initWithAPIKey:appVersion:startDate: event logging and reports on close on, reports on
    // pause and crash reporting off; the data reset and saved (so the current-session file
    // exists).
    static std::shared_ptr<ZorvelSession> initWithAPIKey(std::string apiKey, std::string appVersion,
                                                         std::optional<Foundation::Date> startDate,
                                                         std::shared_ptr<const Environment> environment = {});
    // Only the fields; initWithAPIKey makes a usable session.
    ZorvelSession(std::string apiKey, std::string appVersion, std::optional<Foundation::Date> startDate);

    void setEnvironment(std::shared_ptr<const Environment> environment);
    void resetSessionData();

    // Settings and user facts.
    void setSessionReportsOnCloseEnabled(bool enabled);
    void setSessionReportsOnPauseEnabled(bool enabled);
    void setCrashReportingEnabled(bool enabled);
    void setEventLoggingEnabled(bool enabled);
    void setUserID(std::optional<std::string> userID);
    void setPushToken(std::optional<std::string> pushToken);
    void setGenderAsString(const std::optional<std::string>& gender);
    void setAgeInYears(int32_t years);
    void setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy);
    void maybeIncrementPageView();

    // Events and errors.
    void recordEvent(const std::string& name, const Foundation::Dictionary& parameters);
    void recordEvent(const std::string& name, const Foundation::Dictionary& parameters, bool timed);
    void endTimedEvent(const std::string& name, const Foundation::Dictionary& parameters);
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const Foundation::Exception* exception,
                     const std::optional<Foundation::Data>& liveReport);
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const Foundation::Error* error, const std::optional<Foundation::Data>& liveReport);
    void recordError(const std::optional<std::string>& errorId, const std::optional<std::string>& message,
                     const std::optional<std::string>& exceptionString, int32_t errorType,
                     const std::optional<Foundation::Data>& liveReport);
    void recordPurchaseItem(const Foundation::Value& item);

    // Life cycle.
    void pauseSession();
    void resumeSession();
    void finishSession();
    void endSession();
    // Replacement by a new session: the record is saved (or dropped when the last pause sent
    // it) and the current-session file removed. The facade then lets the session go.
    void archiveSession();

    // Sending.
    void sendSessionsToServerForCreateSession();
    void sendSessionsToServerIncludingCurrentSession(bool includeCurrent);

    void saveToDisk();
    std::optional<Foundation::Date> initialTimestamp() const;
    int64_t timeIntervalSinceSessionStart(const std::optional<Foundation::Date>& date) const;
    int64_t sessionLength() const;

    // The binary session record; nothing when the session's data is malformed.
    std::optional<Foundation::Data> data() const;
    // The report envelope for the list (records as data, or ZorvelSession objects).
    Foundation::Data dataForSessions(const Foundation::Array& sessions) const;

    void encodeWithCoder(Foundation::KeyedArchiver& coder) const override;

    // Read access (for the facade's synchronous reads and for tests).
    bool crashed() const { return m_crashed; }
    void setCrashed(bool crashed) { m_crashed = crashed; }
    const std::optional<Foundation::Data>& crashReportData() const { return m_crashReportData; }
    void setCrashReportData(std::optional<Foundation::Data> data) { m_crashReportData = std::move(data); }
    const std::optional<Foundation::Date>& startTime() const { return m_startTime; }
    const std::string& apiKey() const { return m_apiKey; }
    const std::string& appVersion() const { return m_appVersion; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    float accuracy() const { return m_accuracy; }
    int32_t pageViewCount() const { return m_pageViewCount; }
    const std::optional<Foundation::Date>& endTime() const { return m_endTime; }
    const std::optional<Foundation::Date>& pauseTime() const { return m_pauseTime; }
    int64_t totalPauseIntervalMillis() const { return m_totalPauseIntervalMillis; }
    const Foundation::Dictionary& eventCounts() const { return m_eventCounts; }
    const std::vector<std::shared_ptr<ZorvelEvent>>& eventLog() const { return m_eventLog; }
    bool eventLogComplete() const { return m_eventLogComplete; }
    const Foundation::Array& errors() const { return m_errors; }
    int32_t totalErrorCount() const { return m_totalErrorCount; }
    int32_t gender() const { return m_gender; }
    const std::optional<Foundation::Date>& age() const { return m_age; }
    const std::optional<std::string>& pushToken() const { return m_pushToken; }
    std::string userID() const { return m_userID.value_or(std::string()); }
    bool sessionReportsOnPauseEnabled() const { return m_sessionReportsOnPauseEnabled; }
    bool sessionReportsOnCloseEnabled() const { return m_sessionReportsOnCloseEnabled; }

private:
    struct Restored {};
    explicit ZorvelSession(Restored) {}

    void endTimedEvents();
    std::shared_ptr<const Environment> environment() const;

    bool m_crashed = false;
    std::optional<Foundation::Data> m_crashReportData;
    std::optional<Foundation::Date> m_startTime;
    std::string m_apiKey;
    double m_latitude = 0;
    double m_longitude = 0;
    float m_accuracy = 0;
    std::string m_appVersion;
    int32_t m_pageViewCount = 0;
    std::optional<Foundation::Date> m_endTime;
    Foundation::Array m_purchaseItems;
    std::optional<Foundation::Date> m_pauseTime;
    int64_t m_totalPauseIntervalMillis = 0;
    Foundation::Dictionary m_eventCounts;
    std::vector<std::shared_ptr<ZorvelEvent>> m_eventLog;
    bool m_eventLogComplete = true;
    Foundation::Array m_errors;
    int32_t m_totalErrorCount = 0;
    std::string m_locale;
    std::string m_timeZone;
    int32_t m_gender = -1;
    std::optional<std::string> m_pushToken;
    int32_t m_serializationVersion = 0;
    std::optional<std::string> m_userID;
    bool m_eventLoggingEnabled = false;
    bool m_sessionReportsOnCloseEnabled = false;
    bool m_sessionReportsOnPauseEnabled = false;
    bool m_crashReportingEnabled = false;
    std::optional<Foundation::Date> m_age;
    // An archive whose event log held something other than events: the session gives no record.
    bool m_malformed = false;
    std::shared_ptr<const Environment> m_environment;
};
