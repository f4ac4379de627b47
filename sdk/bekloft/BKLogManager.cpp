#include "sdk/bekloft/BKLogManager.h"

#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr off_t MaxLogSize = 16 * 1024 * 1024;
constexpr off_t HurryLogSize = 65536;
constexpr const char* TooLargeNote =
    "Bekloft: Your log file was larger than 16MB. Bekloft does not support sending log files of this size.";

off_t fileSize(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

} // namespace

std::shared_ptr<BKLogManager> BKLogManager::sharedManager()
{
    static Foundation::NoDestructor<std::shared_ptr<BKLogManager>> s_manager(
        std::make_shared<BKLogManager>());
    return *s_manager;
}

BKLogManager::BKLogManager() : m_queue(Dispatch::Queue::createSerial("com.bekloftapp.BKLogManager"))
{
    m_remoteLog.uncompressed_file = -1;
    m_remoteLog.path_set = -1;
    m_consoleLimiter = std::make_unique<Foundation::RepeatedLineLimiter>(
        [] { return std::string("Bekloft"); }, Foundation::RepeatedLineLimiter::Window,
        [this](std::string_view line) { writeToConsoles(line); });
}

BKLogManager::~BKLogManager()
{
    bk_remote_log_close(&m_remoteLog);
}

void BKLogManager::onQueue(const std::function<void()>& block)
{
    if (m_queue->isCurrent())
        block();
    else
        m_queue->sync(block);
}

void BKLogManager::log(const std::string& text)
{
    double date = Foundation::Clock::now();
    auto thread = static_cast<uint64_t>(::syscall(SYS_gettid));
    m_queue->sync([&] { writeLine(text, date, thread); });
}

void BKLogManager::logAsync(const std::string& text)
{
    double date = Foundation::Clock::now();
    auto thread = static_cast<uint64_t>(::syscall(SYS_gettid));
    m_queue->async(
        [self = self<BKLogManager>(), text, date, thread] { self->writeLine(text, date, thread); });
}

void BKLogManager::writeLine(const std::string& text, double date, uint64_t threadNumber)
{
    if (m_sessionID) {
        int result = bk_remote_log_write_entry(&m_remoteLog, text, static_cast<int32_t>(std::trunc(date)));
        if (result != 0)
            reportFailure(m_remoteFailed, "**** Bekloft: Remote Logging Failed with errno %i", result);
    }
    if (!m_logToConsole && !m_logToSTDERR)
        return;
    m_lineDate = date;
    m_lineThread = threadNumber;
    m_consoleLimiter->log(text);
}

void BKLogManager::writeToConsoles(std::string_view line)
{
    // The count of what was dropped comes when a window ends, from the main queue: it goes to
    // the log queue as every other line does.
    if (!m_queue->isCurrent()) {
        m_queue->async([weak = weakSelf<BKLogManager>(), text = std::string(line)] {
            if (auto self = weak.lock()) {
                self->m_lineDate = Foundation::Clock::now();
                self->m_lineThread = static_cast<uint64_t>(::syscall(SYS_gettid));
                self->writeToConsoles(text);
            }
        });
        return;
    }
    std::string text(line);
    if (m_logToConsole) {
        if (int result = bk_console_log(text.c_str()); result != 0)
            reportFailure(m_consoleFailed, "**** Bekloft: Console Logging Failed with errno %i", result);
    }
    if (m_logToSTDERR) {
        if (int result = bk_stderr_log(text.c_str(), m_lineDate, m_lineThread); result != 0)
            reportFailure(m_stderrFailed, "**** Bekloft: STDERR Logging Failed with errno %i", result);
    }
}

void BKLogManager::reportFailure(std::atomic<bool>& reported, const char* format, int code)
{
    if (reported.exchange(true))
        return;
    logAsync(Foundation::format(format, code));
}

void BKLogManager::setCurrentSessionID(std::optional<std::string> sessionID)
{
    m_queue->async([self = self<BKLogManager>(), sessionID = std::move(sessionID)] {
        if (self->m_sessionID == sessionID)
            return;
        bk_remote_log_close(&self->m_remoteLog);
        self->m_sessionID = sessionID;
        if (!sessionID)
            return;
        self->m_newSessionIDs.push_back(*sessionID);
        bk_remote_log_init(&self->m_remoteLog, bk_cache_directory().c_str(), sessionID->c_str());
        bk_remote_log_open(&self->m_remoteLog);
    });
}

void BKLogManager::setLogToConsole(bool enabled)
{
    m_queue->async([self = self<BKLogManager>(), enabled] { self->m_logToConsole = enabled; });
}

void BKLogManager::setLogToSTDERR(bool enabled)
{
    m_queue->async([self = self<BKLogManager>(), enabled] { self->m_logToSTDERR = enabled; });
}

std::string BKLogManager::_pathForSessionID(const std::string& sessionID) const
{
    return bk_cache_directory() + "/logs/" + sessionID;
}

void BKLogManager::startLogAfresh(const std::string& sessionID, const char* note)
{
    // The session being written now goes on in the new file.
    std::string path = _pathForSessionID(sessionID);
    bool current = m_sessionID == sessionID;
    bk_remote_log replacement{};
    bk_remote_log* log = current ? &m_remoteLog : &replacement;
    bk_remote_log_close(log);
    ::unlink((path + ".ulog").c_str());
    ::unlink((path + ".zlog").c_str());
    if (!current && note == nullptr)
        return;
    bk_remote_log_init(log, bk_cache_directory().c_str(), sessionID.c_str());
    if (bk_remote_log_open(log) == 0 && note != nullptr)
        bk_remote_log_write_entry(log, note, static_cast<int32_t>(std::trunc(Foundation::Clock::now())));
    if (!current)
        bk_remote_log_close(log);
}

bool BKLogManager::writeLogFor(const std::string& sessionID, int fd, bool inAHurry, int32_t* bytesWritten,
                               bool* damaged)
{
    bool answer = false;
    if (damaged)
        *damaged = false;
    onQueue([&] {
        if (bytesWritten)
            *bytesWritten = 0;
        std::string path = _pathForSessionID(sessionID);
        off_t total = fileSize(path + ".ulog") + fileSize(path + ".zlog");
        if (total > MaxLogSize) {
            startLogAfresh(sessionID, TooLargeNote);
        } else if (inAHurry && total > HurryLogSize) {
            return;
        }
        // A log the service could not unpack would have the whole upload refused; it can never be
        // read again, so it goes, and the session ends without it.
        std::string ulog = path + ".ulog";
        if (::access(ulog.c_str(), F_OK) == 0 && bk_file_is_unsent(ulog.c_str()) &&
            !bk_log_unpacks(bk_cache_directory().c_str(), sessionID.c_str())) {
            startLogAfresh(sessionID, nullptr);
            if (damaged)
                *damaged = true;
            logAsync(Foundation::format("Bekloft: The log of session %@ cannot be read; the session ends "
                                        "without it.",
                                        sessionID));
            return;
        }
        answer =
            bk_write_log_to_fd(bk_cache_directory().c_str(), sessionID.c_str(), fd, false, bytesWritten) == 0;
    });
    return answer;
}

std::set<std::string> BKLogManager::sessionIDsWithOldLogs()
{
    std::set<std::string> result;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(bk_cache_directory() + "/logs", ec)) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with("ulog") || name.size() < 5)
            continue;
        std::string session = name.substr(0, name.size() - 5);
        if (bk_file_is_unsent(entry.path().c_str()))
            result.insert(session);
        else
            deleteLogFor(session);
    }
    onQueue([&] {
        for (const auto& id : m_newSessionIDs)
            result.erase(id);
    });
    return result;
}

void BKLogManager::deleteLogFor(const std::string& sessionID)
{
    m_queue->async([self = self<BKLogManager>(), sessionID] { self->internalDeleteLogFor(sessionID); });
}

void BKLogManager::internalDeleteLogFor(const std::string& sessionID)
{
    std::string path = _pathForSessionID(sessionID);
    ::unlink((path + ".ulog").c_str());
    ::unlink((path + ".zlog").c_str());
}
