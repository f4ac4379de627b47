#include "sdk/zorvel/Zorvel.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelDataSender.h"
#include "sdk/zorvel/ZorvelFileCache.h"
#include "sdk/zorvel/ZorvelHeartBeater.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelPageViewDelegate.h"
#include "sdk/zorvel/ZorvelProtocolData.h"
#include "sdk/zorvel/ZorvelSession.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>

namespace {

// Class-level state. The started flag is guarded by the start lock; the rest is written on the
// main thread. What the session queue reads reaches it only as immutable snapshots.
struct AgentState {
    std::mutex startMutex;
    bool started = false;
    std::string apiKey;
    std::optional<std::string> appVersion;
    std::optional<Foundation::Dictionary> launchOptions;
    bool crashReportingEnabled = false;
    bool sessionReportsOnCloseEnabled = true;
    bool sessionReportsOnPauseEnabled = true;
    bool eventLoggingEnabled = true;
    int32_t sessionContinueSeconds = 10;
    int32_t age = -1;
    std::optional<std::string> userID;
    std::optional<std::string> gender;
    std::optional<std::string> pushToken;
    std::optional<Foundation::Date> pauseDate;
    std::optional<std::string> savedResponseURL;
    std::vector<Foundation::NotificationCenter::Observer> observers;
    Zorvel::CrashReporterEnabler enabler;
};

AgentState& agentState()
{
    static Foundation::NoDestructor<AgentState> s_state;
    return *s_state;
}

// The current facade: nothing until the first session setup (a message to it is then a no-op).
// The facade lives for the process (ZorvelImpl::instance keeps it), so every recording call
// reads it with one atomic load instead of taking the setup lock.
std::mutex s_facadeMutex;
std::atomic<ZorvelImpl*> s_facade{nullptr};

ZorvelImpl* facade()
{
    return s_facade.load(std::memory_order_acquire);
}

void setupCurrentSessionWithKey(const std::optional<std::string>& apiKey)
{
    std::lock_guard lock(s_facadeMutex);
    std::shared_ptr<ZorvelImpl> impl = ZorvelImpl::instance();
    s_facade.store(impl.get(), std::memory_order_release);
    impl->setupForApiKey(apiKey);
}

// What the sessions read from the agent, as it stands now.
std::shared_ptr<const ZorvelSession::Environment> environmentSnapshot()
{
    auto environment = std::make_shared<ZorvelSession::Environment>();
    environment->appVersion = agentState().appVersion;
    environment->launchOptions = agentState().launchOptions.value_or(Foundation::Dictionary());
    environment->savedResponseURL = agentState().savedResponseURL;
    environment->sendSessionsData = [](Foundation::Data report) {
        ZorvelDataSender::instance()->sendSessionsData(report);
    };
    return environment;
}

void handToSessions()
{
    if (auto impl = facade())
        impl->setEnvironment(environmentSnapshot());
}

// How long the termination observer gives the session queue to save the ended session.
constexpr std::chrono::seconds TerminationGrace{2};

// Waits, at most `limit`, until the session queue has run what was queued before. The process
// ends right after the termination notification: without the wait the queue would still be
// saving the ended session (or handing its report over) while the process tears down its
// statics, and a session cut off there is reported again as killed at the next launch.
void waitForSessionQueue(std::chrono::milliseconds limit)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    ZorvelImpl::instance()->enqueue([done] { done->set_value(); });
    finished.wait_for(limit);
}

// One launch-option value as text; nothing for kinds that have no text form here.
std::optional<std::string> launchOptionText(const Foundation::Value& value)
{
    if (value.isString())
        return value.string();
    if (value.isNumber())
        return value.stringValue();
    if (value.isDate())
        return Foundation::format("%lld", (long long)std::trunc(value.date().timeIntervalSince1970() * 1000));
    if (auto url = value.objectAs<Foundation::Object>(); url && value.isObject())
        return url->description();
    return std::nullopt;
}

void parseDictionary(const Foundation::Dictionary& map, Foundation::Dictionary& into)
{
    for (const auto& [key, value] : map) {
        Foundation::Array texts;
        if (value.isArray()) {
            for (const auto& element : value.array())
                if (auto text = launchOptionText(element))
                    texts.push_back(*text);
        } else if (auto text = launchOptionText(value)) {
            texts.push_back(*text);
        }
        if (!texts.empty())
            into.set(key, Foundation::Value(std::move(texts)));
    }
}

void parsePropertyList(const Foundation::Value& list, Foundation::Dictionary& into)
{
    if (list.isDictionary()) {
        parseDictionary(list.dictionary(), into);
    } else if (list.isArray()) {
        for (const auto& element : list.array())
            if (element.isDictionary())
                parseDictionary(element.dictionary(), into);
    }
}

// With crash reporting on, a report of the calling thread goes with each logged error; empty
// bytes otherwise, or when the report cannot be made.
Foundation::Data liveReport()
{
    if (!agentState().crashReportingEnabled)
        return Foundation::Data();
    Foundation::ErrorPtr error;
    std::optional<Foundation::Data> report =
        ZorvelCrashReporter::sharedReporter()->generateLiveReportAndReturnError(&error);
    if (!report) {
        ZorvelUtil::debugLog("ZorvelSession: Failed to generate crash report: %@", error);
        return Foundation::Data();
    }
    return std::move(*report);
}

Foundation::Value listOf(const Foundation::Value& value)
{
    return Foundation::Value(Foundation::Array{value});
}

} // namespace

std::string Zorvel::redactedKey(const std::string& apiKey)
{
    if (apiKey.size() <= 8)
        return "****";
    return apiKey.substr(0, 4) + "****";
}

void Zorvel::setCrashReporterEnabler(CrashReporterEnabler enabler)
{
    agentState().enabler = std::move(enabler);
}

void Zorvel::startSession(const std::string& apiKey)
{
    {
        std::lock_guard lock(agentState().startMutex);
        if (agentState().started) {
            ZorvelUtil::log(
                "Zorvel: startSession has been called already. It should only be called once. Returning.");
            return;
        }
        agentState().started = true;
    }
    ZorvelUtil::debugLog("Zorvel: startSession called for the first time");
    ZorvelUtil::debugLog("Zorvel: Start session called with apiKey[%@]", redactedKey(apiKey));
    ZorvelUtil::log("Zorvel: Starting session on Agent Version [%@] ", std::string(AgentVersion));
    // Enabling the crash reporter may raise (a second enable, an unusable bundle): guarded too.
    ZorvelUtil::guard([] {
        if (!agentState().crashReportingEnabled)
            return;
        ZorvelUtil::log("Zorvel: crash reporting enabled");
        Foundation::ErrorPtr error;
        bool enabled = false;
        if (agentState().enabler)
            enabled = agentState().enabler(&error);
        else
            enabled = ZorvelCrashReporter::sharedReporter()->enableCrashReporterAndReturnError(&error);
        if (!enabled)
            ZorvelUtil::log("Zorvel: Failed to initialize crash reporter: %@", error);
    });
    ZorvelUtil::guard([&] {
        std::string key;
        for (char c : apiKey)
            if (c != ' ')
                key += c;
        agentState().apiKey = key;
        ZorvelUtil::debugLog("Zorvel: Trim white space and use apiKey[%@]", redactedKey(key));
        auto& center = Foundation::NotificationCenter::defaultCenter();
        agentState().observers.push_back(center.addObserver(UIKit::ApplicationWillTerminateNotification, {},
                                                            [](const Foundation::Notification&) {
                                                                endSession();
                                                                waitForSessionQueue(TerminationGrace);
                                                            }));
        agentState().observers.push_back(
            center.addObserver(UIKit::ApplicationWillResignActiveNotification, {},
                               [](const Foundation::Notification&) { pauseSession(); }));
        agentState().observers.push_back(
            center.addObserver(UIKit::ApplicationDidBecomeActiveNotification, {},
                               [](const Foundation::Notification&) { resumeSession(); }));
        ZorvelNetworkUtil::initNetworkReachability();
        ZorvelHeartBeater::createAndStartInstance(1.0);
        ZorvelFileCache::createInstanceWithApiKey(key, AgentVersion);
        createAndSendSession();
        ZorvelUtil::debugLog("Zorvel: Finish starting session with apiKey[%@]", redactedKey(key));
    });
}

void Zorvel::startSession(const std::string& apiKey, const Foundation::Value& launchOptions)
{
    setLaunchOptions(launchOptions);
    startSession(apiKey);
}

void Zorvel::createAndSendSession()
{
    ZorvelUtil::guard([] {
        // The snapshot goes to the facade before the setup block that creates the session.
        ZorvelImpl::instance()->setEnvironment(environmentSnapshot());
        setupCurrentSessionWithKey(agentState().apiKey.empty() ? std::nullopt
                                                               : std::optional(agentState().apiKey));
        setSessionReportsOnCloseEnabled(agentState().sessionReportsOnCloseEnabled);
        setSessionReportsOnPauseEnabled(agentState().sessionReportsOnPauseEnabled);
        setEventLoggingEnabled(agentState().eventLoggingEnabled);
        setCrashReportingEnabled(agentState().crashReportingEnabled);
        setAge(agentState().age);
        if (agentState().userID)
            setUserID(*agentState().userID);
        if (agentState().gender)
            setGender(*agentState().gender);
        if (auto impl = facade())
            impl->sendSessionsToServerForCreateSession();
    });
}

void Zorvel::setAppVersion(const std::string& version)
{
    ZorvelUtil::guard([&] {
        if (facade()) {
            ZorvelUtil::log("Zorvel: Please call setAppVersion before startSession.");
            return;
        }
        agentState().appVersion = version;
        ZorvelUtil::debugLog("Zorvel: setAppVersion[%@]", version);
    });
}

std::optional<std::string> Zorvel::appVersion()
{
    return agentState().appVersion;
}

void Zorvel::setLaunchOptions(const Foundation::Value& launchOptions)
{
    if (launchOptions.isNull())
        return;
    if (!agentState().launchOptions)
        agentState().launchOptions = Foundation::Dictionary();
    Foundation::Dictionary& options = *agentState().launchOptions;
    size_t count = options.size();
    ZorvelUtil::debugLog("ZorvelSession: Setting launchOptions [%@], count %d ", Foundation::Value(options),
                         int(count));
    if (launchOptions.isDictionary()) {
        const Foundation::Dictionary& given = launchOptions.dictionary();
        auto take = [&](const char* key, const char* storedAs) {
            if (const Foundation::Value* value = given.find(key))
                options.set(storedAs, listOf(*value));
        };
        if (given.contains("UIApplicationLaunchOptionsURLKey")) {
            take("UIApplicationLaunchOptionsURLKey", "UIApplicationLaunchOptionsURLKey");
            ZorvelUtil::debugLog(
                "ZorvelSession: Getting launchOptions from UIApplicationLaunchOptionsURLKey[%@] ",
                launchOptions);
        }
        if (given.contains("UIApplicationLaunchOptionsSourceApplicationKey")) {
            take("UIApplicationLaunchOptionsSourceApplicationKey",
                 "UIApplicationLaunchOptionsSourceApplicationKey");
            ZorvelUtil::debugLog("ZorvelSession: Getting launchOptions from "
                                 "UIApplicationLaunchOptionsSourceApplicationKey[%@] ",
                                 launchOptions);
        }
        take("UIApplicationLaunchOptionsRemoteNotificationKey",
             "UIApplicationLaunchOptionsRemoteNotificationKeyFlag");
        take("UIApplicationLaunchOptionsLocationKey", "UIApplicationLaunchOptionsLocationKeyFlag");
        if (const Foundation::Value* downloads =
                given.find("UIApplicationLaunchOptionsNewsstandDownloadsKey"))
            options.set("UIApplicationLaunchOptionsNewsstandDownloadsKey", *downloads);
        if (const Foundation::Value* annotation = given.find("UIApplicationLaunchOptionsAnnotationKey"))
            parsePropertyList(*annotation, options);
    }
    if (options.size() == count)
        parsePropertyList(launchOptions, options);
}

Foundation::Dictionary Zorvel::launchOptions()
{
    return agentState().launchOptions.value_or(Foundation::Dictionary());
}

std::string Zorvel::getZorvelAgentVersion()
{
    return AgentVersion;
}

void Zorvel::setDebugLogEnabled(bool enabled)
{
    ZorvelUtil::setDebugLogEnabled(enabled);
}

void Zorvel::setShowErrorInLogEnabled(bool enabled)
{
    ZorvelUtil::setShowErrorInLogEnabled(enabled);
}

void Zorvel::setSessionContinueSeconds(int32_t seconds)
{
    agentState().sessionContinueSeconds = seconds;
}

void Zorvel::setMaxSessionsSaved(int32_t count)
{
    ZorvelSession::setMaxSessions(count);
}

void Zorvel::setSessionReportsOnCloseEnabled(bool enabled)
{
    ZorvelUtil::guard([&] {
        agentState().sessionReportsOnCloseEnabled = enabled;
        if (auto impl = facade())
            impl->setSessionReportsOnCloseEnabled(enabled);
    });
}

void Zorvel::setSessionReportsOnPauseEnabled(bool enabled)
{
    ZorvelUtil::guard([&] {
        agentState().sessionReportsOnPauseEnabled = enabled;
        if (auto impl = facade())
            impl->setSessionReportsOnPauseEnabled(enabled);
    });
}

void Zorvel::setEventLoggingEnabled(bool enabled)
{
    ZorvelUtil::guard([&] {
        agentState().eventLoggingEnabled = enabled;
        if (auto impl = facade())
            impl->setEventLoggingEnabled(enabled);
    });
}

void Zorvel::setCrashReportingEnabled(bool enabled)
{
    agentState().crashReportingEnabled = enabled;
    if (auto impl = facade())
        impl->setCrashReportingEnabled(enabled);
}

void Zorvel::setAge(int32_t years)
{
    ZorvelUtil::guard([&] {
        agentState().age = years;
        if (auto impl = facade())
            impl->setAgeInYears(years);
    });
}

void Zorvel::setUserID(const std::string& userID)
{
    ZorvelUtil::guard([&] {
        if (auto impl = facade())
            impl->setUserID(userID);
        ZorvelUtil::debugLog("Zorvel: setUserID[%@]", userID);
        agentState().userID = userID;
    });
}

void Zorvel::setGender(const std::string& gender)
{
    ZorvelUtil::guard([&] {
        if (auto impl = facade())
            impl->setGenderAsString(gender);
        ZorvelUtil::debugLog("Zorvel: setGender[%@]", gender);
        agentState().gender = gender;
    });
}

void Zorvel::setPushToken(const std::optional<Foundation::Data>& deviceToken)
{
    if (!deviceToken)
        return;
    std::string text = deviceToken->hexString(false);
    if (auto impl = facade())
        impl->setPushToken(text);
    ZorvelUtil::debugLog("Zorvel: setPushToken[%@]", text);
    agentState().pushToken = text;
}

void Zorvel::setLatitude(double latitude, double longitude, float horizontalAccuracy, float verticalAccuracy)
{
    ZorvelUtil::guard([&] {
        if (auto impl = facade())
            impl->setLatitude(latitude, longitude, horizontalAccuracy, verticalAccuracy);
    });
}

void Zorvel::logEvent(const std::string& eventName)
{
    logEvent(eventName, Foundation::Dictionary(), false);
}

void Zorvel::logEvent(const std::string& eventName, const Foundation::Dictionary& parameters)
{
    logEvent(eventName, parameters, false);
}

void Zorvel::logEvent(const std::string& eventName, bool timed)
{
    logEvent(eventName, Foundation::Dictionary(), timed);
}

void Zorvel::logEvent(const std::string& eventName, const Foundation::Dictionary& parameters, bool timed)
{
    ZorvelUtil::guard([&] {
        if (auto impl = facade())
            impl->recordEvent(eventName, parameters, timed);
    });
}

void Zorvel::endTimedEvent(const std::string& eventName, const Foundation::Dictionary& parameters)
{
    ZorvelUtil::guard([&] {
        if (auto impl = facade())
            impl->endTimedEvent(eventName, parameters);
    });
}

void Zorvel::logError(const std::string& errorId, const std::string& message,
                      const std::optional<Foundation::Exception>& exception)
{
    ZorvelUtil::guard([&] {
        Foundation::Data report = liveReport();
        if (auto impl = facade())
            impl->recordError(errorId, message, exception, report);
    });
}

void Zorvel::logError(const std::string& errorId, const std::string& message,
                      const Foundation::ErrorPtr& error)
{
    ZorvelUtil::guard([&] {
        Foundation::Data report = liveReport();
        if (auto impl = facade())
            impl->recordError(errorId, message, error, report);
    });
}

void Zorvel::logPageView()
{
    ZorvelUtil::guard([] {
        if (auto impl = facade())
            impl->maybeIncrementPageView();
    });
}

void Zorvel::logAllPageViews(const std::shared_ptr<UIKit::ViewController>& controller)
{
    ZorvelUtil::guard([&] { ZorvelPageViewDelegate::createDelegateOnTarget(controller); });
}

void Zorvel::pauseSession()
{
    ZorvelUtil::guard([] {
        agentState().pauseDate = Foundation::Date::now();
        if (auto impl = facade())
            impl->pauseSession();
    });
}

void Zorvel::resumeSession()
{
    ZorvelUtil::guard([] {
        int64_t away = ZorvelProtocolData::timeIntervalFrom(agentState().pauseDate, Foundation::Date::now());
        if (away > int64_t(agentState().sessionContinueSeconds) * 1000) {
            createAndSendSession();
            // Numbering starts at 1 again for the new session: the reset is queued right after
            // the new session's blocks, on the queue that numbers events.
            ZorvelImpl::instance()->enqueue([] { ZorvelAutoIncrement::instance().resetAll(); });
        } else if (auto impl = facade()) {
            impl->resumeSession();
        }
    });
}

void Zorvel::endSession()
{
    ZorvelUtil::guard([] {
        if (auto impl = facade())
            impl->endSession();
    });
}

void Zorvel::setServerURL(const std::string& url)
{
    ZorvelUtil::guard([&] { ZorvelNetworkUtil::setServerURL(url); });
}

void Zorvel::setSecureTransportEnabled(bool enabled)
{
    ZorvelUtil::guard([&] { ZorvelNetworkUtil::setSecureTransportEnabled(enabled); });
}

void Zorvel::setSavedResponseURL(const std::optional<std::string>& url)
{
    ZorvelUtil::guard([&] {
        agentState().savedResponseURL = url;
        handToSessions();
    });
}

std::optional<std::string> Zorvel::savedResponseURL()
{
    return agentState().savedResponseURL;
}
