// The performance agent's public class, as the application starts it at launch. Unfinished:
// the instrumentation and the collector are built with the agent itself; until then starting
// it keeps the token and measures nothing.
#pragma once

#include <string>

class DrovaneAgent {
public:
    DrovaneAgent() = delete;
    static void startWithApplicationToken(const std::string& applicationToken);
    static bool isStarted();
};
