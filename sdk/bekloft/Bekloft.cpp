#include "sdk/bekloft/Bekloft.h"

#include "sdk/bekloft/BKAppUpdater.h"
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKCrashCapture.h"
#include "sdk/bekloft/BKCrashUpload.h"
#include "sdk/bekloft/BKDeviceInfo.h"
#include "sdk/bekloft/BKEventManager.h"
#include "sdk/bekloft/BKLogManager.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKSDKUpgradeManager.h"
#include "sdk/bekloft/BKSessionManager.h"
#include "sdk/bekloft/BKTimer.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Application.h"

#include <mutex>

namespace {

// The class's state: one copy per process, read and written on the SDK queue only.
struct BekloftState {
    bool tookOff = false;
    bool manualSessions = false;
    bool reportCrashes = true;
    bool sessionRunning = false;
    uint64_t flushInterval = 60;
    std::shared_ptr<BKTimer> flushTimer;
};

BekloftState& bekloftState()
{
    static Foundation::NoDestructor<BekloftState> s_state;
    return *s_state;
}

// What the class does the first time it is used: the cache layout is brought up to date and the
// cache folder made.
void initializeBekloft()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        BKSDKUpgradeManager::sharedSDKUpgradeManager()->upgradeSDKIfNecessary();
        Foundation::FileManager::defaultManager().createDirectoryAtPath(bk_cache_directory(), true);
    });
}

// A key compared with the option keys, in their table's order.
enum class Option {
    ReinstallCrashHandlers,
    ReportCrashes,
    LogOnCheckpoint,
    LogToConsole,
    LogToSTDERR,
    SendLogOnlyOnCrash,
    ManualSessions,
    DisableInAppUpdates,
    SessionKeepAliveTimeout,
    FlushSecondsInterval,
    Unknown
};

Option optionNamed(const std::string& key)
{
    static const std::pair<const char*, Option> options[] = {
        {"reinstallCrashHandlers", Option::ReinstallCrashHandlers},
        {"BKOptionReportCrashes", Option::ReportCrashes},
        {"BKOptionLogOnCheckpoint", Option::LogOnCheckpoint},
        {"logToConsole", Option::LogToConsole},
        {"logToSTDERR", Option::LogToSTDERR},
        {"sendLogOnlyOnCrash", Option::SendLogOnlyOnCrash},
        {"BKOptionManualSessions", Option::ManualSessions},
        {"disableInAppUpdates", Option::DisableInAppUpdates},
        {"BKOptionSessionKeepAliveTimeout", Option::SessionKeepAliveTimeout},
        {"BKOptionFlushSecondsInterval", Option::FlushSecondsInterval},
    };
    for (const auto& [name, option] : options)
        if (key == name)
            return option;
    return Option::Unknown;
}

void applyOption(const std::string& key, const Foundation::Value& value)
{
    auto& s = bekloftState();
    switch (optionNamed(key)) {
    case Option::ReinstallCrashHandlers:
        if (value.boolValue())
            bk_install_crash_handlers();
        return;
    case Option::ReportCrashes:
        if (s.tookOff)
            BKLogFormat("**BEKLOFT WARNING**: You must set the `BKOptionReportCrashes` option before calling "
                        "`takeOff:`");
        else
            s.reportCrashes = value.boolValue();
        return;
    case Option::LogOnCheckpoint:
        BKLogManager::sharedManager()->setLogCheckpoints(value.boolValue());
        return;
    case Option::LogToConsole:
        BKLogManager::sharedManager()->setLogToConsole(value.boolValue());
        return;
    case Option::LogToSTDERR:
        BKLogManager::sharedManager()->setLogToSTDERR(value.boolValue());
        return;
    case Option::SendLogOnlyOnCrash:
        BKSessionManager::sharedSessionManager()->setSendLogOnlyOnCrash(value.boolValue());
        return;
    case Option::ManualSessions:
        if (s.tookOff)
            BKLogFormat(
                "**BEKLOFT WARNING**: You must set the `BKOptionManualSessions` option before calling "
                "`takeOff:`");
        else
            s.manualSessions = value.boolValue();
        return;
    case Option::DisableInAppUpdates:
        BKAppUpdater::setInAppUpdatesDisabled(value.boolValue());
        return;
    case Option::SessionKeepAliveTimeout:
        BKSessionManager::sharedSessionManager()->setSessionKeepAliveTimeout(value.doubleValue());
        return;
    case Option::FlushSecondsInterval:
        // Only a number counts; anything else turns the timer off.
        bk_set_flush_interval(value.isNumber() ? value.unsignedLongLongValue() : 0);
        return;
    case Option::Unknown:
        BKLogFormat("Bekloft: The key %@ is not a valid option", key);
        return;
    }
}

void registerForApplicationState()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    static const char s_owner = 0;
    center.addObserver(&s_owner, UIKit::ApplicationDidBecomeActiveNotification, {},
                       [](const Foundation::Notification&) { Bekloft::_automaticStartSession(); });
    center.addObserver(&s_owner, UIKit::ApplicationWillResignActiveNotification, {},
                       [](const Foundation::Notification&) { Bekloft::_automaticEndSession(); });
    center.addObserver(&s_owner, UIKit::ApplicationWillTerminateNotification, {},
                       [](const Foundation::Notification&) { Bekloft::_automaticEndSession(); });
}

} // namespace

void bk_set_flush_interval(uint64_t seconds)
{
    auto& s = bekloftState();
    if (seconds >= 1 && seconds <= 29)
        seconds = 30;
    s.flushInterval = seconds;
    if (seconds != 0) {
        if (s.flushTimer)
            s.flushTimer->setInterval(double(seconds));
        if (s.sessionRunning)
            bk_start_flush_timer_if_needed();
        BKLogFormat("Bekloft: Flush interval changed to %lu", static_cast<unsigned long>(s.flushInterval));
    } else {
        if (s.flushTimer)
            s.flushTimer->invalidate();
        s.flushTimer.reset();
        BKLogFormat("Bekloft: Flush Timer turned off");
    }
}

void bk_start_flush_timer_if_needed()
{
    auto& s = bekloftState();
    if (s.flushInterval == 0 || s.flushTimer)
        return;
    s.flushTimer = BKTimer::create(double(s.flushInterval), bk_sdk_queue().self<Dispatch::Queue>(),
                                   [] { BKEventManager::flush(); });
}

void Bekloft::takeOff(const std::optional<std::string>& applicationToken)
{
    initializeBekloft();
    std::optional<std::string> token = applicationToken;
    bool tookOffNow = false;
    bk_sync_on_sdk_queue([&] {
        auto& s = bekloftState();
        if (s.tookOff) {
            BKLogFormat("**BEKLOFT WARNING**: You may not call takeOff: more than once");
            return;
        }
        if (!token || token->find('_') != std::string::npos) {
            BKLogFormat(
                "**BEKLOFT WARNING**:\nIt looks like you have used a Team Token. Bekloft SDK 1.2 and higher "
                "require an Application Token.\nYou can get your application token from %@.\nSelect this "
                "application and then select SDK.",
                BKDashboardAddress);
            return;
        }
        BKApplicationInformation::setApplicationToken(*token);
        BKSessionManager::sharedSessionManager()->setApplicationToken(*token);
        s.tookOff = true;
        tookOffNow = true;
        if (!s.manualSessions) {
            auto application = UIKit::Application::sharedApplication();
            if (application && application->applicationState() == UIKit::ApplicationState::Active)
                _automaticStartSession();
            registerForApplicationState();
        }
        if (s.reportCrashes) {
            bk_install_crash_handlers();
            bk_prepare_crash_upload(token);
        }
    });
    if (!tookOffNow)
        return;
    Dispatch::Queue::global().async([] {
        bk_send_old_crash_reports([](const std::string& path) {
            BKSessionManager::sharedSessionManager()->sendOldCrashReport(path);
        });
        BKSessionManager::sharedSessionManager()->endOldSessions();
    });
}

void Bekloft::setOptions(const Foundation::Dictionary& options)
{
    initializeBekloft();
    bk_sync_on_sdk_queue([&] {
        for (const auto& [key, value] : options)
            applyOption(key, value);
    });
}

void Bekloft::_automaticStartSession()
{
    _startSession(false);
}

void Bekloft::_automaticEndSession()
{
    _endSession(false);
}

void Bekloft::manuallyStartSession()
{
    _startSession(true);
}

void Bekloft::manuallyEndSession()
{
    _endSession(true);
}

void Bekloft::_startSession(bool manual)
{
    initializeBekloft();
    bk_async_on_sdk_queue([manual] {
        auto& s = bekloftState();
        if (!s.tookOff) {
            BKLogFormat("**BEKLOFT WARNING**: You cannot start a session without properly taking off");
            return;
        }
        if (manual && !s.manualSessions) {
            BKLogFormat("**BEKLOFT WARNING**: You cannot manually start a session without turning on manual "
                        "sessions. Use option `BKOptionManualSessions`");
            return;
        }
        if (s.sessionRunning)
            return;
        s.sessionRunning = true;
        auto sessions = BKSessionManager::sharedSessionManager();
        std::optional<std::string> previous = sessions->sessionID();
        sessions->startSession(manual);
        bk_start_flush_timer_if_needed();
        std::optional<std::string> current = sessions->sessionID();
        BKLogManager::sharedManager()->setCurrentSessionID(current);
        BKLogFormat(current == previous ? "Bekloft: Continuing Session" : "Bekloft: Started Session");
    });
}

void Bekloft::_endSession(bool manual)
{
    initializeBekloft();
    bool ended = false;
    bk_sync_on_sdk_queue([&] {
        auto& s = bekloftState();
        if (manual && !s.manualSessions) {
            BKLogFormat(
                "**BEKLOFT WARNING**: You cannot manually end a session without turning on manual sessions. "
                "Use option `BKOptionManualSessions`");
            return;
        }
        if (!s.sessionRunning)
            return;
        s.sessionRunning = false;
        BKLogFormat("Bekloft: Ending Session");
        BKSessionManager::sharedSessionManager()->endSession(manual);
        if (s.flushTimer)
            s.flushTimer->invalidate();
        s.flushTimer.reset();
        ended = true;
    });
    if (ended)
        flush();
}

void Bekloft::passCheckpoint(const std::optional<std::string>& name)
{
    initializeBekloft();
    if (BKLogManager::sharedManager()->logCheckpoints())
        BKLogFormat("Bekloft: Checkpoint Passed - %@", name ? name->c_str() : nullptr);
    bk_async_on_sdk_queue([name] {
        if (bekloftState().tookOff)
            BKSessionManager::sharedSessionManager()->checkpointHit(name, std::nullopt);
    });
}

void Bekloft::submitFeedback(const std::optional<std::string>& text)
{
    initializeBekloft();
    bk_async_on_sdk_queue([text] {
        if (bekloftState().tookOff)
            BKSessionManager::sharedSessionManager()->respondToFeedbackCustom(text);
    });
}

void Bekloft::setDeviceIdentifier(const std::string& identifier)
{
    initializeBekloft();
    bk_async_on_sdk_queue([identifier] {
        if (bekloftState().tookOff)
            BKLogFormat("**BEKLOFT WARNING**: UDID must be set before `takeOff:` is called");
        else
            BKDeviceInfo::setDeviceIdentifier(identifier);
    });
}

void Bekloft::addCustomEnvironmentInformation(const std::string& value, const std::string& key)
{
    initializeBekloft();
    bk_async_on_sdk_queue([value, key] {
        BKDeviceInfo::addCustomEnvironmentInformation(value, key);
        BKEventManager::bustCachedNetworkStartData();
    });
}

void Bekloft::flush()
{
    initializeBekloft();
    bk_run_in_background_task([] {
        BKEventManager::flush();
        if (bekloftState().flushTimer)
            bekloftState().flushTimer->restart();
    });
}

bool Bekloft::tookOff()
{
    return bekloftState().tookOff;
}
bool Bekloft::sessionRunning()
{
    return bekloftState().sessionRunning;
}
bool Bekloft::manualSessions()
{
    return bekloftState().manualSessions;
}
bool Bekloft::reportCrashes()
{
    return bekloftState().reportCrashes;
}
uint64_t Bekloft::flushInterval()
{
    return bekloftState().flushInterval;
}
bool Bekloft::hasFlushTimer()
{
    return bekloftState().flushTimer != nullptr;
}
