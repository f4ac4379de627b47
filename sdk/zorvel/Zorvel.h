// The analytics agent's public class, never instantiated. The application sets its version,
// starts the agent once with its API key and logs events; the agent then follows the
// application's life cycle (resigning active pauses the session and sends its report, becoming
// active resumes it or, after more than the continue seconds, starts a new one, termination
// ends it). Every recording call hands its work to the session queue and returns at once, and
// no failure inside the agent reaches the caller.
//
//     Zorvel::setAppVersion("1.0");
//     Zorvel::startSession(apiKey);
//     Zorvel::logEvent("ios_version", {{"version", "6.1"}}, true);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ViewController;
}

class Zorvel {
public:
    Zorvel() = delete;

    static constexpr const char* AgentVersion = "115";

    static void startSession(const std::string& apiKey);
    static void startSession(const std::string& apiKey, const Foundation::Value& launchOptions);
    static void setAppVersion(const std::string& version);
    static std::optional<std::string> appVersion();
    static void setLaunchOptions(const Foundation::Value& launchOptions);
    static Foundation::Dictionary launchOptions();
    static std::string getZorvelAgentVersion();

    static void setDebugLogEnabled(bool enabled);
    static void setShowErrorInLogEnabled(bool enabled);
    static void setSessionContinueSeconds(int32_t seconds);
    static void setMaxSessionsSaved(int32_t count);
    static void setSessionReportsOnCloseEnabled(bool enabled);
    static void setSessionReportsOnPauseEnabled(bool enabled);
    static void setEventLoggingEnabled(bool enabled);
    static void setCrashReportingEnabled(bool enabled);
    static void setAge(int32_t years);
    static void setUserID(const std::string& userID);
    static void setGender(const std::string& gender);
    // The token's bytes as lower-case hex; nothing for no token.
    static void setPushToken(const std::optional<Foundation::Data>& deviceToken);
    static void setLatitude(double latitude, double longitude, float horizontalAccuracy,
                            float verticalAccuracy);

    static void logEvent(const std::string& eventName);
    static void logEvent(const std::string& eventName, const Foundation::Dictionary& parameters);
    static void logEvent(const std::string& eventName, bool timed);
    static void logEvent(const std::string& eventName, const Foundation::Dictionary& parameters, bool timed);
    static void endTimedEvent(const std::string& eventName, const Foundation::Dictionary& parameters);
    static void logError(const std::string& errorId, const std::string& message,
                         const std::optional<Foundation::Exception>& exception);
    static void logError(const std::string& errorId, const std::string& message,
                         const Foundation::ErrorPtr& error);
    static void logPageView();
    // A navigation or tab-bar controller: its page views are counted from now on.
    static void logAllPageViews(const std::shared_ptr<UIKit::ViewController>& controller);

    // The life-cycle observers.
    static void pauseSession();
    static void resumeSession();
    static void endSession();
    static void createAndSendSession();

    static void setServerURL(const std::string& url);
    static void setSecureTransportEnabled(bool enabled);
    static void setSavedResponseURL(const std::optional<std::string>& url);
    static std::optional<std::string> savedResponseURL();
    static bool sendUsageInfo() { return true; }
    static bool udidEnabled() { return true; }

    // Replaces how the crash reporter is enabled at start (by default the shared reporter's
    // enableCrashReporterAndReturnError). Answers whether it worked, with the error when not;
    // may raise.
    using CrashReporterEnabler = std::function<bool(Foundation::ErrorPtr* error)>;
    static void setCrashReporterEnabler(CrashReporterEnabler enabler);
    // The API key as debug lines show it: its first four characters, the rest masked.
    static std::string redactedKey(const std::string& apiKey);
};
