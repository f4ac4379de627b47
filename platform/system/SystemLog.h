// The system log (the device console): SDKs that write to it rather than to the
// application's own log (the crash reporter's logger routes lines here when no debugger is
// attached) call log() with one of the eight levels. Each line goes to stderr prefixed with
// its level name, and the most recent lines are kept so tests can read what was written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace System {

class SystemLog {
public:
    enum class Level : int { Emergency = 0, Alert, Critical, Error, Warning, Notice, Info, Debug };

    struct Entry {
        Level level;
        std::string message;
    };

    static void log(Level level, std::string_view message);
    // "Emergency", "Alert", "Critical", "Error", "Warning", "Notice", "Info", "Debug".
    static const char* levelName(Level level);

    // The last lines logged (at most 1000), oldest first.
    static std::vector<Entry> entries();
    static void clearEntries();
    static void setWriteToStderr(bool enabled);
};

} // namespace System
