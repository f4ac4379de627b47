// The whole surface an application sees of the beta-testing SDK. The application calls
// takeOff once with its application token (after setOptions where it wants options), then may
// pass checkpoints, submit feedback, add custom environment values and log lines. Sessions open
// and close with the application's active state unless manual sessions are chosen. Every call
// hands its work to the SDK queue; none returns an error or raises: problems are log lines
// ("**BEKLOFT WARNING**: ..." and "Bekloft: ...").
//
//     Bekloft::setOptions({{"BKOptionFlushSecondsInterval", Foundation::Value(120)}});
//     Bekloft::takeOff("0123456789abcdef0123456789abcdef");
//     Bekloft::passCheckpoint("Opened the catalogue");
//     BKLogFormat("Loaded %d shows", count);
#pragma once

#include "sdk/bekloft/BKLogFormat.h"

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class Bekloft {
public:
    static void takeOff(const std::optional<std::string>& applicationToken);
    static void setOptions(const Foundation::Dictionary& options);
    static void passCheckpoint(const std::optional<std::string>& name);
    static void submitFeedback(const std::optional<std::string>& text);
    static void flush();
    static void manuallyStartSession();
    static void manuallyEndSession();
    static void setDeviceIdentifier(const std::string& identifier);
    static void addCustomEnvironmentInformation(const std::string& value, const std::string& key);

    // The notification targets and the session steps they take.
    static void _automaticStartSession();
    static void _automaticEndSession();
    static void _startSession(bool manual);
    static void _endSession(bool manual);

    // Class state, read on the SDK queue.
    static bool tookOff();
    static bool sessionRunning();
    static bool manualSessions();
    static bool reportCrashes();
    static uint64_t flushInterval();
    static bool hasFlushTimer();

    Bekloft() = delete;
};

// Stores the flush interval (1 to 29 are raised to 30; 0 turns the timer off) and logs it.
void bk_set_flush_interval(uint64_t seconds);
void bk_start_flush_timer_if_needed();

// The service's application dashboard, named in the Team Token warning.
inline constexpr const char* BKDashboardAddress = "https://www.bekloftapp.com/dashboard";
