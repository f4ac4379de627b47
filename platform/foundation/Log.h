// The console log: every line the system writes for a developer ("Already has DB", the SDKs'
// prefixed lines) goes through log(), which prints it as a plain line to stderr and hands it
// to any observers (tests capture lines through them).
#pragma once

#include "platform/foundation/Format.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Foundation {

void logLine(std::string_view line);

template <class... Args> void log(std::string_view fmt, const Args&... args)
{
    logLine(format(fmt, args...));
}

// Observers see every line, on the thread that logged it.
using LogObserverToken = uint64_t;
LogObserverToken addLogObserver(std::function<void(const std::string&)> observer);
void removeLogObserver(LogObserverToken token);
// Switches the stderr copy off (tests that log a lot keep their output readable).
void setLogToStderr(bool enabled);

// While one lives on a thread, that thread's lines still reach observers at once, but their
// stderr copy is gathered and written in one piece when the outermost one ends (or once it
// has grown large): a burst of lines costs one write, not one each.
class LogBurst {
public:
    LogBurst();
    ~LogBurst();
    LogBurst(const LogBurst&) = delete;
    LogBurst& operator=(const LogBurst&) = delete;
};

} // namespace Foundation
