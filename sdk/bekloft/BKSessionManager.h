// The SDK's model of a testing session. It opens, continues and ends sessions, turns
// checkpoints, feedback and session boundaries into events for its event queue, keeps enough
// in the "session_info" folder that a session cut short by a crash or a kill is still reported
// at the next launch, and shakes hands with the service, which validates the application token
// and answers the permissions and the update offer.
//
// One shared instance, driven from Bekloft on the SDK queue; endOldSessions and
// sessionIDsWithOldSavedSessionInformation run on a global queue and reach the state through the
// SDK queue. The bk_ functions at the end run at crash time: no heap, only file descriptors.
#pragma once

#include "sdk/bekloft/BKEventManager.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BKTimer;

namespace Foundation {
class URLResponse;
}

class BKSessionManager : public Foundation::Named<BKSessionManager, "BKSessionManager"> {
public:
    // The keep-alive time when neither the service nor the application set one.
    static constexpr double DefaultKeepAliveTimeout = 30;
    // How often the end-session information is saved while a session is open.
    static constexpr double PersistInterval = 30;
    // Old sessions reported at one launch; the rest wait for the next.
    static constexpr size_t MaxOldSessionsPerLaunch = 5;
    // The service's web address, named in the invalid-token line.
    static constexpr const char* ServiceWebAddress = "https://www.bekloftapp.com";

    static std::shared_ptr<BKSessionManager> sharedSessionManager();
    BKSessionManager();

    // Keeps the token, builds the base address (the token's SHA-1 as the first label of the SDK
    // host) and gives the event queue its upload address.
    void setApplicationToken(const std::string& token);
    const std::optional<Foundation::URL>& baseURL() const { return m_url; }

    std::optional<std::string> sessionID() const { return m_sessionID; }
    bool inSession() const { return m_inSession; }
    uint32_t nextSeqNumber() const { return m_nextSeqNumber; }
    // The application's value unless it is -1 (not set), else the service's.
    double sessionKeepAliveTimeout() const;
    void setSessionKeepAliveTimeout(double seconds) { m_sessionKeepAliveTimeout = seconds; }
    bool sendLogOnlyOnCrash() const { return m_sendLogOnlyOnCrash.load(); }
    void setSendLogOnlyOnCrash(bool value) { m_sendLogOnlyOnCrash.store(value); }

    bool applicationTokenValid() const { return m_applicationTokenValid; }
    bool sendsCheckpoints() const { return m_sendsCheckpoints; }
    bool sendsLogs() const { return m_sendsLogs; }
    bool sendsCrashes() const { return m_sendsCrashes; }

    void startSession(bool manual);
    void endSession(bool manual);
    void checkpointHit(const std::optional<std::string>& name,
                       const std::optional<Foundation::Dictionary>& parameters);
    void respondToFeedbackCustom(const std::optional<std::string>& text);
    void respondTofeedback(const std::string& text, const std::string& feedbackType);
    void recordEvent(const std::string& type);
    void recordEvent(const std::string& type, const Foundation::Dictionary& entries);
    void recordEvent(const std::string& type, const Foundation::Dictionary& entries, bool highPriority);
    Foundation::Dictionary currentSessionInformation() const;

    void endOldSessions();
    void sendOldCrashReport(const std::string& path);

    void doApiHandshake();
    void finishedHandshakeWithData(const std::optional<Foundation::Data>& data,
                                   const std::shared_ptr<Foundation::URLResponse>& response,
                                   const Foundation::ErrorPtr& error);

    void _savePermissions() const;
    void _loadPermissions();
    void saveLastSessionInformation() const;
    void saveEndSessionInformation();
    // The path of a file in "session_info"; nothing for a missing name.
    std::optional<std::string> sessionFilePathForFileName(const std::optional<std::string>& name,
                                                          const std::string& extension) const;
    std::optional<std::string>
    sequenceNumberPathForSessionID(const std::optional<std::string>& sessionID) const;
    std::optional<Foundation::Dictionary>
    savedEndSessionInformationForSessionID(const std::string& sessionID) const;
    void deleteSavedEndSessionInformationForSessionID(const std::string& sessionID) const;
    std::set<std::string> sessionIDsWithOldSavedSessionInformation();
    bool shouldSendLogs() const;

    static std::optional<std::string> getStringOrNilFrom(const Foundation::Dictionary& dictionary,
                                                         const std::string& key);
    static std::optional<Foundation::Value> getNumberOrNilFrom(const Foundation::Dictionary& dictionary,
                                                               const std::string& key);
    double unixTime() const;
    static std::string getUUID();
    uint32_t useSeqNumber() { return m_nextSeqNumber++; }

    const std::shared_ptr<BKEventManager>& eventManager() const { return m_eventManager; }
    const std::vector<Foundation::Value>& eventsRecordedOutOfSession() const
    {
        return m_eventsRecordedOutOfSession;
    }

private:
    static std::string sessionInfoFolder();
    void restartPersistTimer();
    // Enqueues the event with its "log" written by the session log; when that fails, or logs
    // are not to be sent, a copy with an empty "log". Answers whether the session's end is
    // reported for good: its log went out, or the log was damaged and deleted.
    bool enqueueSessionEnd(const Foundation::Dictionary& event, bool sendLogs, bool inAHurry);
    void endOldSession(const std::string& sessionID, bool sendLogs);

    std::optional<std::string> m_appToken;
    std::optional<Foundation::URL> m_url;
    double m_bkSessionKeepAliveTimeout = DefaultKeepAliveTimeout;
    double m_sessionKeepAliveTimeout = -1;
    double m_startTime = 0;
    double m_fragmentStartTime = 0;
    double m_lastSessionEndTime = 0;
    bool m_applicationTokenValid = true;
    bool m_sendsCheckpoints = true;
    bool m_sendsLogs = true;
    bool m_sendsCrashes = true;
    std::shared_ptr<BKTimer> m_persistSessionTimer;
    std::shared_ptr<BKEventManager> m_eventManager;
    std::vector<Foundation::Value> m_eventsRecordedOutOfSession;
    uint32_t m_nextSeqNumber = 0;
    std::atomic<bool> m_sendLogOnlyOnCrash{false};
    bool m_inSession = false;
    std::optional<std::string> m_sessionID;
};

// The path of a "session_info" file under `cachePath`: folder, "/session_info/", name, ".",
// extension. -1 when it does not fit in `size` bytes (with its terminating zero), else 0.
int bk_session_info_path(char* buffer, size_t size, const char* cachePath, const char* name,
                         const char* extension);
// Creates or truncates the file (mode 0644) and writes the number as int 32.
bool bk_write_sequence_number(const char* path, int32_t number);
// Writes one event map header announcing `extraEntries` + 8 pairs and its first eight pairs,
// read from the "session_info" files; the session identifier goes to `sessionID` as well (up to
// 50 bytes, within `sessionIDSize`).
bool bk_write_crash_session_event(int fd, const char* type, uint32_t extraEntries, const char* cachePath,
                                  char* sessionID, size_t sessionIDSize);
// Marks the session's "session.mpack" file as sent.
void bk_mark_session_sent(const char* cachePath, const char* sessionID);
