// Where every line logged through the SDK goes: the current session's log file (BKRemoteLog.h),
// the system log, and standard error while a debugger is attached. All work runs on the serial
// queue "com.bekloftapp.BKLogManager"; log() and writeLogFor() wait for it, the rest does not.
// log() must never be called from a block on the log queue (it would wait for itself); the
// manager's own failure reports go through logAsync(). The session log keeps every line (it has
// its own size bound); what goes to the system log and standard error passes one repeated-line
// limiter, so a storm of lines writes a few alike and a count of the rest (droppedConsoleLines).
//
//     BKLogManager::sharedManager()->setCurrentSessionID("3F2504E0-...");
//     BKLogManager::sharedManager()->log("Bekloft: Checkpoint Passed - level 2");
#pragma once

#include "sdk/bekloft/BKRemoteLog.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RepeatedLineLimiter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BKLogManager : public Foundation::Named<BKLogManager, "BKLogManager"> {
public:
    static std::shared_ptr<BKLogManager> sharedManager();

    void log(const std::string& text);
    void logAsync(const std::string& text);
    // The same identifier keeps the open file; nothing stops file logging.
    void setCurrentSessionID(std::optional<std::string> sessionID);
    void setLogToConsole(bool enabled);
    void setLogToSTDERR(bool enabled);
    bool logCheckpoints() const { return m_logCheckpoints.load(); }
    void setLogCheckpoints(bool enabled) { m_logCheckpoints.store(enabled); }

    // Writes the session's upload form into the descriptor. A log over 16 MiB is replaced first
    // by one explanatory entry; in a hurry a log whose files exceed 64 KiB is refused. A log that
    // does not unpack is deleted (the current session's starts afresh), said in the log, and
    // answered NO with `damaged` set: the session is to end with an empty log.
    bool writeLogFor(const std::string& sessionID, int fd, bool inAHurry, int32_t* bytesWritten,
                     bool* damaged = nullptr);
    // Sessions with unsent logs on disk from earlier runs (sent ones are deleted on the way).
    std::set<std::string> sessionIDsWithOldLogs();
    void deleteLogFor(const std::string& sessionID);
    void internalDeleteLogFor(const std::string& sessionID);
    std::string _pathForSessionID(const std::string& sessionID) const;
    // Lines the console limiter dropped so far.
    size_t droppedConsoleLines() const { return m_consoleLimiter->droppedInAll(); }

    BKLogManager();
    ~BKLogManager() override;

private:
    void writeLine(const std::string& text, double date, uint64_t threadNumber);
    // The limiter's writer: the line to the system log and standard error, on the log queue.
    void writeToConsoles(std::string_view line);
    void reportFailure(std::atomic<bool>& reported, const char* format, int code);
    // Deletes the session's log files; the current session's log (and, with a note, any
    // session's) starts again holding only the note.
    void startLogAfresh(const std::string& sessionID, const char* note);
    // Runs on the log queue; synchronously unless already on it.
    void onQueue(const std::function<void()>& block);

    std::shared_ptr<Dispatch::Queue> m_queue;
    std::optional<std::string> m_sessionID;
    std::vector<std::string> m_newSessionIDs;
    bool m_logToConsole = true;
    bool m_logToSTDERR = true;
    bk_remote_log m_remoteLog{};
    std::atomic<bool> m_logCheckpoints{true};
    std::atomic<bool> m_remoteFailed{false};
    std::atomic<bool> m_consoleFailed{false};
    std::atomic<bool> m_stderrFailed{false};
    // The date and thread of the line writeLine is passing to the limiter (on the log queue).
    double m_lineDate = 0;
    uint64_t m_lineThread = 0;
    // Last, so that it goes first: what it still has to tell finds the rest of the manager.
    std::unique_ptr<Foundation::RepeatedLineLimiter> m_consoleLimiter;
};
