#include "platform/system/SystemLog.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace System {

namespace {

constexpr size_t KeptEntries = 1000;

std::mutex s_logMutex;
std::deque<SystemLog::Entry> s_entries;
bool s_writeToStderr = true;

} // namespace

void SystemLog::log(Level level, std::string_view message)
{
    std::lock_guard lock(s_logMutex);
    if (s_writeToStderr)
        std::fprintf(stderr, "<%s>: %.*s\n", levelName(level), int(message.size()), message.data());
    s_entries.push_back({level, std::string(message)});
    if (s_entries.size() > KeptEntries)
        s_entries.pop_front();
}

const char* SystemLog::levelName(Level level)
{
    static constexpr const char* s_names[] = {"Emergency", "Alert",  "Critical", "Error",
                                              "Warning",   "Notice", "Info",     "Debug"};
    int index = int(level);
    return index >= 0 && index < 8 ? s_names[index] : "Debug";
}

std::vector<SystemLog::Entry> SystemLog::entries()
{
    std::lock_guard lock(s_logMutex);
    return {s_entries.begin(), s_entries.end()};
}

void SystemLog::clearEntries()
{
    std::lock_guard lock(s_logMutex);
    s_entries.clear();
}

void SystemLog::setWriteToStderr(bool enabled)
{
    std::lock_guard lock(s_logMutex);
    s_writeToStderr = enabled;
}

} // namespace System
