// The performance agent's one logger. Every diagnostic line carries a level bit (1 faults of
// the agent, 2 limits reached and data dropped, 4 state changes, 8 per-request traces), its
// source unit, line, method label and message; the level mask (default 1 and 2) decides what
// is written, the target mask where: the console (bit 1, the default) as
// "DrovaneAgent(<version>,<thread>):\t<unit>:<line>\t<method>\n\t<message>", and the file
// "log.json" in Documents/drovane (bit 2), pretty-printed records separated by commas.
//
// Console lines pass one repeated-line limiter: a storm (a request failing in a loop, a harvest
// dropping thousands of requests) writes a few lines alike and a count of the rest
// (droppedConsoleLines); the file keeps every record.
//
// Secrets the agent holds (its application token) are registered with addSecret and masked in
// every line and record, whatever the caller put into the message.
//
//     DVLog(4, "-[DrovaneAgentInternal setState:]", Foundation::format("setState: %@", answer));
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DVLogger : public Foundation::Named<DVLogger, "DVLogger"> {
public:
    static constexpr uint32_t TargetConsole = 1;
    static constexpr uint32_t TargetFile = 2;
    // What a registered secret becomes in every line.
    static constexpr const char* RedactedText = "[redacted]";

    static DVLogger& logger();

    static void log(uint32_t level, std::string_view file, uint32_t lineNumber, std::string_view method,
                    const std::string& message);
    static void setLogLevels(uint32_t levels);
    static void setLogTargets(uint32_t targets);
    static void clearLog();
    // Documents/drovane/log.json, or nothing without a Documents folder.
    static std::optional<std::string> logFilePath();
    // Masks the text in every later line and record (texts shorter than 8 characters are not
    // taken: they would mask ordinary words).
    static void addSecret(const std::string& secret);
    static std::string redact(std::string text);
    // Console lines the limiter dropped so far in this process.
    static size_t droppedConsoleLines();

    uint32_t logLevels() const;
    uint32_t logTargets() const;

    void addLogMessage(const Foundation::Dictionary& record);
    void setLevels(uint32_t levels);
    void setTargets(uint32_t targets);
    void clear();

    DVLogger() = default;
    ~DVLogger() override;

private:
    // "DrovaneAgent(<version>,<thread>):\t<unit>:<line>\t<method>\n\t<message>"; called holding the lock.
    static void writeConsoleLine(std::string_view file, uint32_t lineNumber, std::string_view method,
                                 std::string_view message);

    mutable std::recursive_mutex m_mutex;
    uint32_t m_logLevels = 3;
    uint32_t m_logTargets = TargetConsole;
    std::FILE* m_logFile = nullptr;
};

// Logs through the logger with the caller's source unit and line.
// (The default arguments are the compiler's own: the caller's file and line.)
void DVLog(uint32_t level, std::string_view method, const std::string& message,
           const char* file = __builtin_FILE(), uint32_t line = __builtin_LINE());
