// The analytics agent's public class, as the application calls it at launch. Unfinished: the
// agent's sessions, reports and uploads are built with the agent itself; until then these
// operations only keep what they are given and write the agent's console lines. Nothing is
// recorded, stored or sent.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

class Zorvel {
public:
    Zorvel() = delete;
    static void setAppVersion(const std::string& version);
    static void startSession(const std::string& apiKey);
    static void logEvent(const std::string& eventName, const Foundation::Dictionary& parameters, bool timed);
};
