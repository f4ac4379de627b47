#include "sdk/zorvel/ZorvelSession.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TimeZone.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelProtocolData.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"
#include "sdk/zorvel/detail/ArchivedDate.h"

#include <atomic>
#include <cmath>
#include <mutex>

using Foundation::Array;
using Foundation::Data;
using Foundation::Date;
using Foundation::Value;
using P = ZorvelProtocolData;

namespace {

constexpr int32_t SerializationVersion = 1;
constexpr const char* AgentVersion = "115";

struct ClassState {
    std::mutex mutex;
    int32_t maxSessions = ZorvelSession::DefaultMaxSessions;
    std::optional<Date> lastPageView;
};

ClassState& classState()
{
    static Foundation::NoDestructor<ClassState> s_state;
    return *s_state;
}

Value dateValue(const std::optional<Date>& date)
{
    return date ? Value(*date) : Value();
}

std::optional<std::string> optionalText(const Value& value)
{
    if (const std::string* text = value.asString())
        return *text;
    return std::nullopt;
}

int32_t keyHash(const std::string& apiKey)
{
    return int32_t(ZorvelUtil::fileNameHash(apiKey));
}

// Writes a root value with the keyed archiver and excludes the file from backup.
bool archive(const Value& root, const std::string& path)
{
    if (!Foundation::KeyedArchiver::archiveRootObject(root, path))
        return false;
    ZorvelUtil::addSkipBackupAttributeToItemAtURL(path);
    return true;
}

// The root value of an archive file; nothing when the file is missing or unreadable.
std::optional<Value> unarchive(const std::string& path)
{
    try {
        if (!Foundation::FileManager::defaultManager().fileExistsAtPath(path))
            return std::nullopt;
        ZorvelSession::registerForArchiving();
        return Foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    } catch (...) {
        ZorvelUtil::handleCurrentException();
        return std::nullopt;
    }
}

std::string storageFile(const char* format, const std::string& apiKey)
{
    return Foundation::format(format, ZorvelUtil::filePathDirectory(), keyHash(apiKey),
                              std::string(AgentVersion));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Class side

std::string ZorvelSession::getAgentVersion()
{
    return Foundation::format("%d", 115);
}

std::string ZorvelSession::sessionsFilePath(const std::string& apiKey)
{
    return storageFile("%@/.zorvelStored%d_%@.archive", apiKey);
}

std::string ZorvelSession::currentSessionFilePath(const std::string& apiKey)
{
    return storageFile("%@/.zorvelCurrent%d_%@.archive", apiKey);
}

std::string ZorvelSession::oldInitialTimestampFilePathUptilAgentVersion109(const std::string& apiKey)
{
    return Foundation::format("%@/.initialTimestamp%d.archive",
                              ZorvelUtil::oldFilePathDirectoryUptilAgentVersion109(), keyHash(apiKey));
}

std::string ZorvelSession::initialTimestampFilePath(const std::string& apiKey)
{
    std::string path = Foundation::format("%@/.initialTimestamp%d.archive", ZorvelUtil::filePathDirectory(),
                                          keyHash(apiKey));
    Foundation::FileManager& files = Foundation::FileManager::defaultManager();
    std::string old = oldInitialTimestampFilePathUptilAgentVersion109(apiKey);
    if (old != path && !files.fileExistsAtPath(path) && files.fileExistsAtPath(old)) {
        std::optional<Value> saved = unarchive(old);
        files.removeItemAtPath(old);
        if (saved && saved->isDate()) {
            ZorvelUtil::debugLog("ZorvelSession: Moving initial timestamp[%@] from saved source", *saved);
            archive(*saved, path);
        }
    }
    return path;
}

void ZorvelSession::removeCurrentSessionFile(const std::string& apiKey)
{
    Foundation::FileManager::defaultManager().removeItemAtPath(currentSessionFilePath(apiKey));
}

double ZorvelSession::reduceLocationPrecision(double value)
{
    double scaled = std::trunc(value * 1000.0);
    // Converted as a signed 32-bit integer: beyond its range (and NaN) the value is 0.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
        return 0;
    return double(int32_t(scaled)) / 1000.0;
}

void ZorvelSession::setMaxSessions(int32_t maximum)
{
    std::lock_guard lock(classState().mutex);
    classState().maxSessions = maximum;
}

int32_t ZorvelSession::maxSessions()
{
    std::lock_guard lock(classState().mutex);
    return classState().maxSessions;
}

Array ZorvelSession::savedSessions(const std::string& apiKey)
{
    std::optional<Value> saved = unarchive(sessionsFilePath(apiKey));
    if (!saved || !saved->isArray())
        return {};
    return saved->array();
}

bool ZorvelSession::setSavedSessions(const std::string& apiKey, const Array& sessions)
{
    return archive(Value(sessions), sessionsFilePath(apiKey));
}

Array ZorvelSession::removeOldSessionsIfNecessary(Array sessions)
{
    // Compared as unsigned numbers: a negative maximum lets every record stay.
    uint32_t maximum = uint32_t(maxSessions());
    if (sessions.size() > maximum) {
        size_t excess = sessions.size() - maximum;
        ZorvelUtil::debugLog("ZorvelSession: Max sessions allowed[%d] exceeded", int32_t(maximum));
        ZorvelUtil::debugLog("ZorvelSession: Removing [%d] sessions from saved sessions", int32_t(excess));
        sessions.erase(sessions.begin(), sessions.begin() + std::ptrdiff_t(excess));
    }
    return sessions;
}

bool ZorvelSession::addToSavedSessions(const ZorvelSession& session)
{
    ZorvelUtil::debugLog("ZorvelSession: Add session with startTime[%@] to saved sessions",
                         dateValue(session.m_startTime));
    Array sessions = savedSessions(session.m_apiKey);
    std::optional<Data> record = session.data();
    if (record)
        sessions.push_back(Value(*record));
    sessions = removeOldSessionsIfNecessary(std::move(sessions));
    bool written = setSavedSessions(session.m_apiKey, sessions);
    return written && record && !sessions.empty() && sessions.back().isData() &&
           sessions.back().data() == *record;
}

std::shared_ptr<ZorvelSession>
ZorvelSession::sessionWithApiKey(const std::string& apiKey, std::optional<Date> startTime,
                                 std::shared_ptr<const Environment> environment)
{
    std::optional<Value> stored = unarchive(currentSessionFilePath(apiKey));
    std::shared_ptr<ZorvelSession> former = stored ? stored->objectAs<ZorvelSession>() : nullptr;
    if (former) {
        // The previous run ended without ending or archiving its session: it was killed or it
        // crashed. Its record goes to the saved list, with the crash report when one waits.
        former->m_crashed = true;
        std::shared_ptr<ZorvelCrashReporter> reporter;
        try {
            reporter = ZorvelCrashReporter::sharedReporter();
        } catch (...) {
            ZorvelUtil::handleCurrentException();
        }
        bool attached = false;
        if (reporter && reporter->hasPendingCrashReport()) {
            Foundation::ErrorPtr error;
            if (std::optional<Data> report = reporter->loadPendingCrashReportDataAndReturnError(&error)) {
                former->m_crashReportData = std::move(report);
                attached = true;
            } else {
                ZorvelUtil::debugLog("ZorvelSession: Could not load crash report data: %@", error);
            }
        }
        bool stored = addToSavedSessions(*former);
        ZorvelUtil::debugLog("ZorvelSession: Add crashed former session");
        // Once a stored record carries the report it goes: left on disk, it would ride along
        // with every later abnormal end, crash or not.
        if (attached && stored) {
            Foundation::ErrorPtr error;
            if (!reporter->purgePendingCrashReportAndReturnError(&error))
                ZorvelUtil::debugLog("ZorvelSession: Could not purge crash report: %@", error);
        }
    }
    removeCurrentSessionFile(apiKey);

    std::string version;
    if (environment && environment->appVersion) {
        version = *environment->appVersion;
    } else {
        Value bundleVersion = Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
        version = bundleVersion.isString() ? bundleVersion.string() : std::string();
    }
    auto session = initWithAPIKey(apiKey, version, startTime, std::move(environment));
    ZorvelUtil::debugLog("ZorvelSession: Created active session with API[%@]", Zorvel::redactedKey(apiKey));
    return session;
}

// ---------------------------------------------------------------------------------------
// Archiving

void ZorvelSession::registerForArchiving()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZorvelEvent::registerForArchiving();
        Foundation::KeyedUnarchiver::registerClass(staticClassName(), [](Foundation::KeyedUnarchiver& coder) {
            return std::static_pointer_cast<Foundation::Object>(sessionWithCoder(coder));
        });
    });
}

void ZorvelSession::encodeWithCoder(Foundation::KeyedArchiver& coder) const
{
    coder.encodeInt32(SerializationVersion, "serializationVersion");
    coder.encodeObject(dateValue(m_startTime), "startTime");
    coder.encodeObject(dateValue(m_endTime), "endTime");
    if (m_pauseTime)
        coder.encodeObject(Value(*m_pauseTime), "pauseTime");
    coder.encodeInt64(m_totalPauseIntervalMillis, "pauseIntervalMillis");
    coder.encodeObject(Value(m_eventCounts), "eventCounts");
    Array log;
    log.reserve(m_eventLog.size());
    for (const std::shared_ptr<ZorvelEvent>& event : m_eventLog)
        log.push_back(Value(event));
    coder.encodeObject(Value(std::move(log)), "eventLog");
    coder.encodeBool(m_eventLogComplete, "eventLogComplete");
    coder.encodeObject(Value(m_errors), "errors");
    coder.encodeInt32(m_totalErrorCount, "totalErrorCount");
    coder.encodeObject(Value(m_purchaseItems), "purchaseItems");
    coder.encodeDouble(m_latitude, "latitude");
    coder.encodeDouble(m_longitude, "longitude");
    coder.encodeFloat(m_accuracy, "accuracy");
    coder.encodeBool(m_crashed, "crashed");
    coder.encodeObject(m_crashReportData ? Value(*m_crashReportData) : Value(), "crashReportData");
    coder.encodeObject(Value(m_apiKey), "apiKey");
    coder.encodeObject(Value(m_appVersion), "appVersion");
    coder.encodeObject(m_userID ? Value(*m_userID) : Value(), "userID");
    coder.encodeInt32(m_pageViewCount, "pageViewCount");
    coder.encodeObject(Value(m_locale), "locale");
    coder.encodeObject(Value(m_timeZone), "timeZone");
    coder.encodeObject(dateValue(m_age), "age");
    coder.encodeInt32(m_gender, "gender");
    coder.encodeObject(m_pushToken ? Value(*m_pushToken) : Value(), "pushToken");
}

std::shared_ptr<ZorvelSession> ZorvelSession::sessionWithCoder(Foundation::KeyedUnarchiver& coder)
{
    int32_t version = coder.decodeInt32ForKey("serializationVersion");
    if (version > SerializationVersion)
        return nullptr;
    auto session = std::shared_ptr<ZorvelSession>(new ZorvelSession(Restored{}));
    ZorvelSession& s = *session;
    s.m_serializationVersion = SerializationVersion;
    s.m_startTime = ZorvelArchive::optionalDate(coder.decodeObjectForKey("startTime"));
    s.m_endTime = ZorvelArchive::optionalDate(coder.decodeObjectForKey("endTime"));
    s.m_pauseTime = ZorvelArchive::optionalDate(coder.decodeObjectForKey("pauseTime"));
    s.m_totalPauseIntervalMillis = coder.decodeInt64ForKey("pauseIntervalMillis");
    Value counts = coder.decodeObjectForKey("eventCounts");
    if (counts.isDictionary())
        s.m_eventCounts = counts.dictionary();
    Value log = coder.decodeObjectForKey("eventLog");
    if (log.isArray()) {
        for (const Value& element : log.array()) {
            if (auto event = element.objectAs<ZorvelEvent>())
                s.m_eventLog.push_back(std::move(event));
            else
                s.m_malformed = true;
        }
    }
    s.m_eventLogComplete = coder.decodeBoolForKey("eventLogComplete");
    Value errors = coder.decodeObjectForKey("errors");
    if (errors.isArray())
        s.m_errors = errors.array();
    s.m_totalErrorCount = coder.decodeInt32ForKey("totalErrorCount");
    Value purchases = coder.decodeObjectForKey("purchaseItems");
    if (purchases.isArray())
        s.m_purchaseItems = purchases.array();
    s.m_latitude = coder.decodeDoubleForKey("latitude");
    s.m_longitude = coder.decodeDoubleForKey("longitude");
    s.m_accuracy = coder.decodeFloatForKey("accuracy");
    s.m_crashed = coder.decodeBoolForKey("crashed");
    Value report = coder.decodeObjectForKey("crashReportData");
    if (report.isData())
        s.m_crashReportData = report.data();
    s.m_apiKey = optionalText(coder.decodeObjectForKey("apiKey")).value_or("");
    s.m_appVersion = optionalText(coder.decodeObjectForKey("appVersion")).value_or("");
    s.m_userID = optionalText(coder.decodeObjectForKey("userID"));
    s.m_pageViewCount = coder.decodeInt32ForKey("pageViewCount");
    s.m_locale = optionalText(coder.decodeObjectForKey("locale")).value_or("");
    s.m_timeZone = optionalText(coder.decodeObjectForKey("timeZone")).value_or("");
    s.m_age = ZorvelArchive::optionalDate(coder.decodeObjectForKey("age"));
    s.m_gender = coder.decodeInt32ForKey("gender");
    s.m_pushToken = optionalText(coder.decodeObjectForKey("pushToken"));
    return session;
}

void ZorvelSession::saveToDisk()
{
    m_serializationVersion = SerializationVersion;
    archive(Value(self<ZorvelSession>()), currentSessionFilePath(m_apiKey));
}

// ---------------------------------------------------------------------------------------
// Instance side

ZorvelSession::ZorvelSession(std::string apiKey, std::string appVersion, std::optional<Date> startDate)
    : m_startTime(startDate), m_apiKey(std::move(apiKey)), m_appVersion(std::move(appVersion)),
      m_eventLoggingEnabled(true), m_sessionReportsOnCloseEnabled(true),
      m_sessionReportsOnPauseEnabled(false), m_crashReportingEnabled(false)
{
}

std::shared_ptr<ZorvelSession> ZorvelSession::initWithAPIKey(std::string apiKey, std::string appVersion,
                                                             std::optional<Date> startDate,
                                                             std::shared_ptr<const Environment> environment)
{
    auto session = std::make_shared<ZorvelSession>(std::move(apiKey), std::move(appVersion), startDate);
    session->m_environment = std::move(environment);
    session->resetSessionData();
    ZorvelUtil::debugLog("ZorvelSession: Initialized session from scratch with startTime[%@]",
                         dateValue(session->m_startTime));
    return session;
}

void ZorvelSession::setEnvironment(std::shared_ptr<const Environment> environment)
{
    m_environment = std::move(environment);
}

std::shared_ptr<const ZorvelSession::Environment> ZorvelSession::environment() const
{
    return m_environment;
}

void ZorvelSession::resetSessionData()
{
    m_endTime.reset();
    m_totalPauseIntervalMillis = 0;
    m_eventCounts.clear();
    m_eventLog.clear();
    m_eventLogComplete = true;
    m_errors.clear();
    m_purchaseItems.clear();
    m_latitude = 0;
    m_longitude = 0;
    m_accuracy = 0;
    m_crashed = false;
    m_gender = -1;
    m_age.reset();
    m_pushToken.reset();
    m_pageViewCount = 0;
    m_locale = Foundation::Locale::currentLocaleIdentifier();
    m_timeZone = Foundation::TimeZone::local().name();
    saveToDisk();
}

void ZorvelSession::setSessionReportsOnCloseEnabled(bool enabled)
{
    m_sessionReportsOnCloseEnabled = enabled;
    ZorvelUtil::debugLog("ZorvelSession: Session reports on close enabled[%d]", int(enabled));
}

void ZorvelSession::setSessionReportsOnPauseEnabled(bool enabled)
{
    m_sessionReportsOnPauseEnabled = enabled;
    ZorvelUtil::debugLog("ZorvelSession: Session reports on pause enabled[%d]", int(enabled));
}

void ZorvelSession::setCrashReportingEnabled(bool enabled)
{
    m_crashReportingEnabled = enabled;
    ZorvelUtil::debugLog("ZorvelSession: Crash reporting enabled[%d]", int(enabled));
}

void ZorvelSession::setEventLoggingEnabled(bool enabled)
{
    m_eventLoggingEnabled = enabled;
    ZorvelUtil::debugLog("ZorvelSession: Event logging enabled[%d]", int(enabled));
}

void ZorvelSession::setUserID(std::optional<std::string> userID)
{
    m_userID = std::move(userID);
    ZorvelUtil::debugLog("ZorvelSession: Set userID[%@]", m_userID ? Value(*m_userID) : Value());
}

void ZorvelSession::setPushToken(std::optional<std::string> pushToken)
{
    m_pushToken = std::move(pushToken);
    Value token = m_pushToken ? Value(*m_pushToken) : Value();
    ZorvelUtil::debugLog("ZorvelSession: set pushToken [%@], _pushToken = [%@]", token, token);
}

void ZorvelSession::setGenderAsString(const std::optional<std::string>& gender)
{
    m_gender = gender == "m" ? 1 : gender == "f" ? 0 : -1;
    ZorvelUtil::debugLog("ZorvelSession: given gender [%@], _gender = [%d]",
                         gender ? Value(*gender) : Value(), m_gender);
}

void ZorvelSession::setAgeInYears(int32_t years)
{
    if (years <= 0 || years > 150)
        return;
    Foundation::Calendar calendar = Foundation::Calendar::current();
    std::optional<long> year = calendar.components(Foundation::CalendarUnitYear, Date::now()).year;
    if (!year)
        return;
    Foundation::DateComponents birthYear;
    birthYear.year = *year - years;
    birthYear.month = 1;
    birthYear.day = 1;
    if (std::optional<Date> age = calendar.dateFromComponents(birthYear)) {
        m_age = age;
        ZorvelUtil::debugLog("ZorvelSession: set age to [%@]", Value(*age));
    }
}

void ZorvelSession::setLatitude(double latitude, double longitude, float horizontalAccuracy,
                                float verticalAccuracy)
{
    m_latitude = reduceLocationPrecision(latitude);
    m_longitude = reduceLocationPrecision(longitude);
    m_accuracy = float(reduceLocationPrecision(
        (std::fabs(double(horizontalAccuracy)) + std::fabs(double(verticalAccuracy))) * 0.5));
    ZorvelUtil::debugLog("ZorvelSession: New location set with lat[%f] long[%f] accuracy[%f]", m_latitude,
                         m_longitude, double(m_accuracy));
    saveToDisk();
}

void ZorvelSession::maybeIncrementPageView()
{
    Date now = Date::now();
    {
        std::lock_guard lock(classState().mutex);
        std::optional<Date>& last = classState().lastPageView;
        if (last && now.timeIntervalSinceDate(*last) <= PageViewInterval)
            return;
        last = now;
    }
    ++m_pageViewCount;
}

void ZorvelSession::recordEvent(const std::string& name, const Foundation::Dictionary& parameters)
{
    recordEvent(name, parameters, false);
}

void ZorvelSession::recordEvent(const std::string& name, const Foundation::Dictionary& parameters, bool timed)
{
    // The debug lines' arguments copy the parameters: made only when the lines are written.
    const bool debug = ZorvelUtil::isDebugLogEnabled();
    if (debug)
        ZorvelUtil::debugLog("ZorvelSession: Recording event eventName[%@] with parameters[%@]", name,
                             Value(parameters));
    if (name.empty() || parameters.size() > MaxEventParameters) {
        m_eventLogComplete = false;
        if (debug)
            ZorvelUtil::debugLog("ZorvelSession: Event eventName[%@] with parameters[%@] not recorded", name,
                                 Value(parameters));
        return;
    }
    Value* count = m_eventCounts.find(name);
    if (!count && m_eventCounts.size() >= MaxEventNames) {
        m_eventLogComplete = false;
        return;
    }
    int32_t updated = (count ? count->intValue() : 0) + 1;
    m_eventCounts.set(name, Value(updated));
    ZorvelUtil::debugLog("ZorvelSession: Event count for eventName[%@] updated to count[%d]", name, updated);
    if (m_eventLog.size() < MaxLoggedEvents && m_eventLoggingEnabled) {
        m_eventLog.push_back(std::make_shared<ZorvelEvent>(name, timed, parameters));
        ZorvelUtil::debugLog("ZorvelSession: Event log for eventName[%@] updated", name);
    } else {
        m_eventLogComplete = false;
    }
    if (debug)
        ZorvelUtil::debugLog("ZorvelSession: Recording event eventName[%@] with parameters[%@] complete",
                             name, Value(parameters));
}

void ZorvelSession::endTimedEvent(const std::string& name, const Foundation::Dictionary& parameters)
{
    Date now = Date::now();
    for (const std::shared_ptr<ZorvelEvent>& event : m_eventLog) {
        if (!event->isUnterminated() || event->name() != name)
            continue;
        event->setEnded(now);
        event->updateParameters(parameters);
        ZorvelUtil::debugLog("ZorvelSession: event named[%@] ended at %@", name, Value(now));
    }
}

void ZorvelSession::endTimedEvents()
{
    ZorvelUtil::debugLog("ZorvelSession: ending all unterminated timed events with _endTime[%@]...",
                         dateValue(m_endTime));
    for (const std::shared_ptr<ZorvelEvent>& event : m_eventLog) {
        if (!event->isUnterminated() && !event->automaticallyEnded())
            continue;
        event->setEnded(m_endTime);
        event->setAutomaticallyEnded(true);
        ZorvelUtil::debugLog("ZorvelSession: forcefully terminated event named[%@]", event->name());
    }
    ZorvelUtil::debugLog("ZorvelSession: ...finished ending un-ended timed events.");
}

void ZorvelSession::recordError(const std::optional<std::string>& errorId,
                                const std::optional<std::string>& message,
                                const Foundation::Exception* exception,
                                const std::optional<Foundation::Data>& liveReport)
{
    std::string text =
        exception ? Foundation::format("%@: %@", exception->name(), exception->reason()) : "nil";
    Value id = errorId ? Value(*errorId) : Value(), said = message ? Value(*message) : Value();
    ZorvelUtil::debugLog("ZorvelSession: Recording error id[%@] with message[%@] and exception[%@]", id, said,
                         text);
    recordError(errorId, message, text, ExceptionObject, liveReport);
    ZorvelUtil::debugLog("ZorvelSession: Recording error id[%@] with message[%@] and exception[%@] complete",
                         id, said, text);
}

void ZorvelSession::recordError(const std::optional<std::string>& errorId,
                                const std::optional<std::string>& message, const Foundation::Error* error,
                                const std::optional<Foundation::Data>& liveReport)
{
    std::string text =
        error ? Foundation::format("%@: %@", error->localizedDescription(), error->localizedFailureReason())
              : "nil";
    Value id = errorId ? Value(*errorId) : Value(), said = message ? Value(*message) : Value();
    ZorvelUtil::debugLog("ZorvelSession: Recording error id[%@] with message[%@] and error[%@]", id, said,
                         text);
    recordError(errorId, message, text, ErrorObject, liveReport);
    ZorvelUtil::debugLog("ZorvelSession: Recording error id[%@] with message[%@] and error[%@] complete", id,
                         said, text);
}

void ZorvelSession::recordError(const std::optional<std::string>& errorId,
                                const std::optional<std::string>& message,
                                const std::optional<std::string>& exceptionString, int32_t errorType,
                                const std::optional<Foundation::Data>& liveReport)
{
    ++m_totalErrorCount;
    if (m_errors.size() < MaxKeptErrors) {
        Data report = liveReport && m_crashReportingEnabled ? *liveReport : Data();
        int64_t number = ZorvelAutoIncrement::instance().nextCountFor(ZorvelAutoIncrement::ErrorKind);
        m_errors.push_back(Value(Array{Value(number), Value(Date::now()), Value(errorId.value_or("")),
                                       Value(message.value_or("")), Value(exceptionString.value_or("")),
                                       Value(int8_t(errorType)), Value(std::move(report))}));
        ZorvelUtil::debugLog("ZorvelSession: Error id[%@] updated", Value(number));
    } else {
        ZorvelUtil::debugLog("ZorvelSession: Error id[%@] not recorded", errorId ? Value(*errorId) : Value());
    }
    saveToDisk();
}

void ZorvelSession::recordPurchaseItem(const Value& item)
{
    if (item.isNull())
        return;
    m_purchaseItems.push_back(item);
    saveToDisk();
}

void ZorvelSession::pauseSession()
{
    m_pauseTime = Date::now();
    saveToDisk();
    ZorvelUtil::debugLog("ZorvelSession: Pause session with pauseTime[%@]", dateValue(m_pauseTime));
    finishSession();
    if (m_sessionReportsOnPauseEnabled)
        sendSessionsToServerIncludingCurrentSession(true);
}

void ZorvelSession::resumeSession()
{
    if (!m_pauseTime)
        return;
    Date now = Date::now();
    m_totalPauseIntervalMillis += P::timeIntervalFrom(m_pauseTime, now);
    m_pauseTime.reset();
    saveToDisk();
    ZorvelUtil::debugLog("ZorvelSession: Resume session with resumeTime[%@]", Value(now));
}

void ZorvelSession::finishSession()
{
    m_endTime = Date::now();
    ZorvelUtil::debugLog("ZorvelSession: Finish session with endTime[%@]", dateValue(m_endTime));
    endTimedEvents();
}

void ZorvelSession::endSession()
{
    finishSession();
    if (m_sessionReportsOnCloseEnabled)
        sendSessionsToServerIncludingCurrentSession(true);
    addToSavedSessions(*this);
    removeCurrentSessionFile(m_apiKey);
}

void ZorvelSession::archiveSession()
{
    if (m_sessionReportsOnPauseEnabled)
        setSavedSessions(m_apiKey, {});
    else
        addToSavedSessions(*this);
    removeCurrentSessionFile(m_apiKey);
}

void ZorvelSession::sendSessionsToServerForCreateSession()
{
    sendSessionsToServerIncludingCurrentSession(false);
}

void ZorvelSession::sendSessionsToServerIncludingCurrentSession(bool includeCurrent)
{
    ZorvelUtil::debugLog("ZorvelSession: Sending sessions to server, include current %@",
                         std::string(includeCurrent ? "YES" : "NO"));
    Array sessions = savedSessions(m_apiKey);
    if (includeCurrent)
        if (std::optional<Data> record = data())
            sessions.push_back(Value(std::move(*record)));
    std::shared_ptr<const Environment> environment = m_environment;
    // A saved response stands in for the upload (a debugging aid); the saved records stay.
    if (environment && environment->savedResponseURL) {
        ZorvelHTTPResponse::readFromURL(*environment->savedResponseURL);
        return;
    }
    // With nowhere to send to, the records stay saved rather than being lost.
    if (!environment || !environment->sendSessionsData)
        return;
    environment->sendSessionsData(dataForSessions(sessions));
    ZorvelUtil::debugLog("ZorvelSession: Scheduled send %u session(s).", uint32_t(sessions.size()));
    setSavedSessions(m_apiKey, {});
}

std::optional<Date> ZorvelSession::initialTimestamp() const
{
    std::string path = initialTimestampFilePath(m_apiKey);
    std::optional<Value> saved = unarchive(path);
    if (saved && saved->isDate()) {
        ZorvelUtil::debugLog("ZorvelSession: Initial timestamp[%@] from saved source", *saved);
        return saved->date();
    }
    Date first = m_startTime.value_or(Date::now());
    archive(Value(first), path);
    ZorvelUtil::debugLog("ZorvelSession: Initial timestamp[%@] created and saved", Value(first));
    return first;
}

int64_t ZorvelSession::timeIntervalSinceSessionStart(const std::optional<Date>& date) const
{
    return P::timeIntervalFrom(m_startTime, date);
}

int64_t ZorvelSession::sessionLength() const
{
    if (!m_endTime)
        return -1;
    return P::timeIntervalFrom(m_startTime, m_endTime);
}
