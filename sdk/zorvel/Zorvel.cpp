#include "sdk/zorvel/Zorvel.h"

#include "platform/foundation/Log.h"

#include <mutex>

namespace {

std::mutex s_mutex;
bool s_sessionStarted = false;
std::string s_appVersion;

// The agent's version as it announces it at start.
constexpr const char* kAgentVersion = "115";

} // namespace

void Zorvel::setAppVersion(const std::string& version)
{
    std::lock_guard lock(s_mutex);
    if (s_sessionStarted) {
        Foundation::log("Zorvel: Please call setAppVersion before startSession.");
        return;
    }
    s_appVersion = version;
}

void Zorvel::startSession(const std::string& apiKey)
{
    std::lock_guard lock(s_mutex);
    if (s_sessionStarted) {
        Foundation::log(
            "Zorvel: startSession has been called already. It should only be called once. Returning.");
        return;
    }
    s_sessionStarted = true;
    Foundation::log("Zorvel: Starting session on Agent Version [%@] ", std::string(kAgentVersion));
    (void)apiKey; // the key is never logged
}

void Zorvel::logEvent(const std::string&, const Foundation::Dictionary&, bool)
{
    // Recorded by the session once the agent is built.
}
