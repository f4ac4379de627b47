#include "sdk/drovane/DVLogger.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "sdk/drovane/DVJSON.h"
#include "sdk/drovane/DrovaneInternalUtils.h"

#include <charconv>
#include <shared_mutex>

namespace {

struct LoggerSecrets {
    std::shared_mutex mutex;
    std::vector<std::string> texts;
};

LoggerSecrets& loggerSecrets()
{
    static Foundation::NoDestructor<LoggerSecrets> s_secrets;
    return *s_secrets;
}

// The source file's name without folder or extension: a view into the (static) path.
std::string_view sourceUnitName(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path.substr(0, path.find('.'));
}

// `text` with every secret replaced. Text that holds none, nearly every line, is answered as
// it is, without a copy; a redacted copy is made in `storage`.
std::string_view redactedView(std::string_view text, std::string& storage)
{
    std::shared_lock lock(loggerSecrets().mutex);
    bool copied = false;
    for (const std::string& secret : loggerSecrets().texts) {
        std::string_view current = copied ? std::string_view(storage) : text;
        size_t at = current.find(secret);
        if (at == std::string_view::npos)
            continue;
        if (!copied) {
            storage.assign(text);
            copied = true;
        }
        for (; at != std::string::npos; at = storage.find(secret, at)) {
            storage.replace(at, secret.size(), DVLogger::RedactedText);
            at += std::char_traits<char>::length(DVLogger::RedactedText);
        }
    }
    return copied ? std::string_view(storage) : text;
}

Foundation::RepeatedLineLimiter& consoleLimiter()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> s_limiter(
        [] { return std::string("DrovaneAgent"); });
    return *s_limiter;
}

} // namespace

DVLogger& DVLogger::logger()
{
    static Foundation::NoDestructor<DVLogger> s_logger;
    return *s_logger;
}

DVLogger::~DVLogger()
{
    std::lock_guard lock(m_mutex);
    if (m_logFile)
        std::fclose(m_logFile);
}

void DVLogger::addSecret(const std::string& secret)
{
    if (secret.size() < 8)
        return;
    std::unique_lock lock(loggerSecrets().mutex);
    for (const std::string& text : loggerSecrets().texts)
        if (text == secret)
            return;
    loggerSecrets().texts.push_back(secret);
}

std::string DVLogger::redact(std::string text)
{
    std::string storage;
    if (redactedView(text, storage).data() == storage.data())
        return storage;
    return text;
}

void DVLogger::log(uint32_t level, std::string_view file, uint32_t lineNumber, std::string_view method,
                   const std::string& message)
{
    DVLogger& logger = DVLogger::logger();
    uint32_t targets;
    {
        std::lock_guard lock(logger.m_mutex);
        if ((level & logger.m_logLevels) == 0)
            return;
        targets = logger.m_logTargets;
    }
    // The record (a dictionary with a timestamp) serves the file; a console-only line, the
    // common case, is written without it.
    if (targets & TargetFile) {
        Foundation::Dictionary record{{"level", Foundation::Value::unsignedNumber(level, 'I')},
                                      {"file", std::string(file)},
                                      {"lineNumber", Foundation::Value::unsignedNumber(lineNumber, 'I')},
                                      {"method", redact(std::string(method))},
                                      {"timestamp", Foundation::Date::now().description()},
                                      {"message", redact(message)}};
        logger.addLogMessage(record);
        return;
    }
    std::string methodStorage;
    std::string messageStorage;
    std::string_view redactedMethod = redactedView(method, methodStorage);
    std::string_view redactedMessage = redactedView(message, messageStorage);
    std::lock_guard lock(logger.m_mutex);
    if (logger.m_logTargets & TargetConsole)
        writeConsoleLine(file, lineNumber, redactedMethod, redactedMessage);
}

void DVLogger::writeConsoleLine(std::string_view file, uint32_t lineNumber, std::string_view method,
                                std::string_view message)
{
    // Put together directly: past the harvest's limit a line is written for every dropped request.
    static const Foundation::NoDestructor<std::string> s_prefix("DrovaneAgent(" +
                                                                DrovaneInternalUtils::agentVersion() + ",");
    // The thread's "%p" text, formatted once per thread.
    thread_local const void* t_thread = nullptr;
    thread_local std::string t_threadText;
    const void* thread = Foundation::Thread::current().get();
    if (thread != t_thread || t_threadText.empty()) {
        t_threadText = Foundation::format("%p", thread);
        t_thread = thread;
    }
    char number[16];
    auto numberEnd = std::to_chars(number, number + sizeof number, lineNumber).ptr;
    // One buffer per thread, reused line after line.
    thread_local std::string t_line;
    std::string& line = t_line;
    line.clear();
    line.reserve(s_prefix->size() + t_threadText.size() + file.size() + method.size() + message.size() + 24);
    line += *s_prefix;
    line += t_threadText;
    line += "):\t";
    line += file;
    line += ':';
    line.append(number, numberEnd);
    line += '\t';
    line += method;
    line += "\n\t";
    line += message;
    consoleLimiter().log(line);
    if (line.capacity() > 16 * 1024) // a rare long line (a logged body) is not kept
        std::string().swap(line);
}

size_t DVLogger::droppedConsoleLines()
{
    return consoleLimiter().droppedInAll();
}

uint32_t DVLogger::logLevels() const
{
    std::lock_guard lock(m_mutex);
    return m_logLevels;
}

uint32_t DVLogger::logTargets() const
{
    std::lock_guard lock(m_mutex);
    return m_logTargets;
}

void DVLogger::addLogMessage(const Foundation::Dictionary& record)
{
    std::lock_guard lock(m_mutex);
    if (m_logTargets & TargetConsole)
        writeConsoleLine(record["file"].stringValue(), uint32_t(record["lineNumber"].unsignedLongLongValue()),
                         record["method"].stringValue(), record["message"].stringValue());
    if ((m_logTargets & TargetFile) && m_logFile) {
        auto json = DVJSON::dataWithJSONObject(record, 1, nullptr);
        if (json) {
            if (std::ftell(m_logFile) != 0)
                std::fputc(',', m_logFile);
            std::fwrite(json->bytes(), 1, json->length(), m_logFile);
            std::fflush(m_logFile);
        }
    }
}

void DVLogger::setLevels(uint32_t levels)
{
    std::lock_guard lock(m_mutex);
    switch (levels) {
    case 1:
        m_logLevels = 1;
        break;
    case 2:
        m_logLevels = 3;
        break;
    case 4:
        m_logLevels = 7;
        break;
    case 8:
        m_logLevels = 15;
        break;
    default:
        m_logLevels = levels;
    }
}

void DVLogger::setTargets(uint32_t targets)
{
    std::string failure;
    {
        std::lock_guard lock(m_mutex);
        m_logTargets = targets;
        if ((targets & TargetFile) && !m_logFile) {
            auto path = logFilePath();
            if (!path) {
                m_logTargets &= ~TargetFile;
            } else {
                auto& files = Foundation::FileManager::defaultManager();
                std::string folder = Foundation::deletingLastPathComponent(*path);
                Foundation::ErrorPtr error;
                if (!files.createDirectoryAtPath(folder, true, &error))
                    failure = Foundation::format("Cannot create log file directory '%@': %@", folder,
                                                 error ? error->description() : std::string());
                else if (!files.fileExistsAtPath(*path) && !files.createFileAtPath(*path, {}))
                    failure = Foundation::format("Cannot create log file '%@'", *path);
                else if (!(m_logFile = std::fopen(path->c_str(), "r+b")) ||
                         std::fseek(m_logFile, 0, SEEK_END) != 0)
                    failure = Foundation::format("Cannot write log file '%@'", *path);
                if (!failure.empty()) {
                    if (m_logFile)
                        std::fclose(m_logFile);
                    m_logFile = nullptr;
                    m_logTargets &= ~TargetFile;
                }
            }
        } else if (!(targets & TargetFile) && m_logFile) {
            std::fclose(m_logFile);
            m_logFile = nullptr;
        }
    }
    if (failure.empty())
        return;
    if (logTargets() != 0 && logLevels() != 0)
        log(1, "DVLogger", __LINE__, "-[DVLogger setLogTargets:]", failure);
    else
        Foundation::log("DrovaneAgent: %@", failure);
}

void DVLogger::clear()
{
    std::lock_guard lock(m_mutex);
    if (!m_logFile)
        return;
    std::fclose(m_logFile);
    m_logFile = nullptr;
    auto path = logFilePath();
    if (path && !Foundation::FileManager::defaultManager().removeItemAtPath(*path))
        Foundation::log("DrovaneAgent: Unable to truncate log file at '%@'", *path);
    setTargets(m_logTargets);
}

void DVLogger::setLogLevels(uint32_t levels)
{
    logger().setLevels(levels);
}

void DVLogger::setLogTargets(uint32_t targets)
{
    logger().setTargets(targets);
}

void DVLogger::clearLog()
{
    logger().clear();
}

std::optional<std::string> DVLogger::logFilePath()
{
    std::string documents = Foundation::Sandbox::documentsDirectory();
    if (documents.empty()) {
        Foundation::log("DrovaneAgent: No NSDocumentDirectory found, file logging will not be available.");
        return std::nullopt;
    }
    return Foundation::appendingPathComponent(Foundation::appendingPathComponent(documents, "drovane"),
                                              "log.json");
}

void DVLog(uint32_t level, std::string_view method, const std::string& message, const char* file,
           uint32_t line)
{
    DVLogger::log(level, sourceUnitName(file), line, method, message);
}
