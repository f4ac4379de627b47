#include "sdk/bekloft/BKSessionManager.h"

#include "sdk/bekloft/BKAppUpdater.h"
#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKDeviceInfo.h"
#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKLogManager.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKNetworkManager.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/BKTimer.h"
#include "sdk/bekloft/BKURLConnectionOperation.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/uikit/Device.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* SessionInfoFolderName = "session_info";
constexpr const char* PermissionsFileName = "permissions.mpack";
constexpr const char* SessionFileExtension = "session.mpack";
constexpr const char* SequenceFileExtension = "seq.mpack";
constexpr const char* HadFirstSessionKey = "com.bekloftapp.had-first-session";

bool writePackedFile(const Foundation::Value& value, const std::string& path)
{
    auto data = BKMessagePack::pack(value);
    return data && data->data().writeToFile(path, true);
}

std::optional<Foundation::Value> unpackSessionFile(const std::string& path)
{
    auto data = BKMessagePack::messagePackWithContentsOfFile(path);
    if (!data)
        return std::nullopt;
    return BKMessagePack::unpack(data->data());
}

} // namespace

std::shared_ptr<BKSessionManager> BKSessionManager::sharedSessionManager()
{
    static Foundation::NoDestructor<std::shared_ptr<BKSessionManager>> s_manager(
        std::make_shared<BKSessionManager>());
    return *s_manager;
}

BKSessionManager::BKSessionManager()
{
    _loadPermissions();
    m_eventManager = BKEventManager::eventManagerWithQueueKey("events", std::nullopt);
}

void BKSessionManager::setApplicationToken(const std::string& token)
{
    m_appToken = token;
    std::string host = BKCrypto::sha1(token) + "." + bk_sdk_host();
    m_url = Foundation::URL::fromString("https://" + host + "/");
    if (m_url)
        m_eventManager->setUrl(Foundation::URL::fromString("quillmark/1.0/sessions.mpack", *m_url));
}

double BKSessionManager::sessionKeepAliveTimeout() const
{
    return m_sessionKeepAliveTimeout == -1 ? m_bkSessionKeepAliveTimeout : m_sessionKeepAliveTimeout;
}

double BKSessionManager::unixTime() const
{
    return Foundation::Clock::now();
}

std::string BKSessionManager::getUUID()
{
    return Foundation::UUID::create().UUIDString();
}

Foundation::Dictionary BKSessionManager::currentSessionInformation() const
{
    Foundation::Dictionary information;
    if (!m_sessionID)
        return information;
    double now = unixTime();
    information.set("session_id", Foundation::Value(*m_sessionID));
    information.set("start_time", Foundation::Value(m_startTime));
    information.set("timestamp", Foundation::Value(now));
    information.set("duration", Foundation::Value(now - m_startTime));
    if (m_fragmentStartTime != m_startTime) {
        information.set("fragment_start_time", Foundation::Value(m_fragmentStartTime));
        information.set("fragment_duration", Foundation::Value(now - m_fragmentStartTime));
    }
    return information;
}

// ---- Sessions -----------------------------------------------------------------------------

void BKSessionManager::startSession(bool manual)
{
    m_inSession = true;
    double now = unixTime();
    bool continued = false;
    if (m_sessionID) {
        m_fragmentStartTime = now;
        if (now <= m_lastSessionEndTime + sessionKeepAliveTimeout()) {
            continued = true;
            saveEndSessionInformation();
            // What was recorded between the fragments joins the session once; kept any longer,
            // the same events would go out again at every continuation.
            std::vector<Foundation::Value> pending = std::move(m_eventsRecordedOutOfSession);
            m_eventsRecordedOutOfSession.clear();
            for (const auto& event : pending)
                m_eventManager->enqueueObject(event);
        }
    }
    if (!continued) {
        m_fragmentStartTime = m_startTime = now;
        m_sessionID = getUUID();
        m_nextSeqNumber = 0;
        Foundation::Dictionary entries;
        if (manual)
            entries.set("manual", Foundation::Value(true));
        auto defaults = Foundation::UserDefaults::standardUserDefaults();
        Foundation::Value hadFirst = defaults->objectForKey(HadFirstSessionKey);
        bool firstSession = !(hadFirst.isBool() && hadFirst.boolValue());
        if (firstSession)
            entries.set("first_session", Foundation::Value(true));
        recordEvent("session_start", entries, firstSession);
        if (firstSession) {
            defaults->setBool(true, HadFirstSessionKey);
            defaults->synchronize();
        }
    }
    saveLastSessionInformation();
    doApiHandshake();
    restartPersistTimer();
}

void BKSessionManager::restartPersistTimer()
{
    std::weak_ptr<BKSessionManager> weak = weakSelf<BKSessionManager>();
    if (m_persistSessionTimer)
        m_persistSessionTimer->invalidate();
    m_persistSessionTimer = BKTimer::create(PersistInterval, bk_sdk_queue().self<Dispatch::Queue>(), [weak] {
        if (auto manager = weak.lock())
            manager->saveEndSessionInformation();
    });
}

void BKSessionManager::endSession(bool manual)
{
    if (m_persistSessionTimer)
        m_persistSessionTimer->invalidate();
    m_persistSessionTimer.reset();
    saveEndSessionInformation();
    m_lastSessionEndTime = unixTime();

    bool sendLogs = shouldSendLogs();
    bool valid = m_applicationTokenValid;
    bool background = false;
    if (auto device = UIKit::Device::currentDevice(); device && device->isMultitaskingSupported()) {
        Foundation::Value exits;
        if (auto bundle = Foundation::Bundle::mainBundle())
            exits = bundle->objectForInfoDictionaryKey("UIApplicationExitsOnSuspend");
        background = !(exits.isNumber() && exits.boolValue());
    }

    Foundation::Dictionary event = currentSessionInformation();
    event.set("type", Foundation::Value("session_end"));
    event.set("sequence_number", Foundation::Value::unsignedNumber(useSeqNumber(), 'Q'));
    if (manual)
        event.set("manual", Foundation::Value(true));
    m_inSession = false;

    std::weak_ptr<BKSessionManager> weak = weakSelf<BKSessionManager>();
    std::string sessionID = m_sessionID.value_or("");
    auto finish = [weak, event, sendLogs, valid, background, sessionID] {
        auto manager = weak.lock();
        if (!manager)
            return;
        if (sendLogs && valid) {
            if (manager->enqueueSessionEnd(event, true, !background))
                manager->deleteSavedEndSessionInformationForSessionID(sessionID);
            return;
        }
        if (valid)
            manager->enqueueSessionEnd(event, false, false);
        manager->deleteSavedEndSessionInformationForSessionID(sessionID);
    };
    if (background)
        bk_run_in_background_task(finish);
    else
        finish();
}

bool BKSessionManager::enqueueSessionEnd(const Foundation::Dictionary& event, bool sendLogs, bool inAHurry)
{
    bool damaged = false;
    if (sendLogs) {
        std::string sessionID = event["session_id"].stringValue();
        bool written =
            m_eventManager->enqueueDictionary(event, "log", [&sessionID, inAHurry, &damaged](int fd) {
                return BKLogManager::sharedManager()->writeLogFor(sessionID, fd, inAHurry, nullptr, &damaged);
            });
        if (written)
            return true;
    }
    Foundation::Dictionary withEmptyLog = event;
    withEmptyLog.set("log", Foundation::Value(Foundation::Array{}));
    m_eventManager->enqueueObject(Foundation::Value(withEmptyLog));
    // A damaged log is gone for good: reporting the session again later could add nothing.
    return damaged;
}

// ---- Events -------------------------------------------------------------------------------

void BKSessionManager::recordEvent(const std::string& type)
{
    recordEvent(type, {}, false);
}

void BKSessionManager::recordEvent(const std::string& type, const Foundation::Dictionary& entries)
{
    recordEvent(type, entries, false);
}

void BKSessionManager::recordEvent(const std::string& type, const Foundation::Dictionary& entries,
                                   bool highPriority)
{
    if (!m_applicationTokenValid && !highPriority)
        return;
    Foundation::Dictionary event = currentSessionInformation();
    event.set("type", Foundation::Value(type));
    event.set("sequence_number", Foundation::Value::unsignedNumber(useSeqNumber(), 'Q'));
    event.merge(entries);
    saveEndSessionInformation();
    if (m_inSession)
        m_eventManager->enqueueObject(Foundation::Value(std::move(event)), highPriority);
    else
        m_eventsRecordedOutOfSession.push_back(Foundation::Value(std::move(event)));
}

void BKSessionManager::checkpointHit(const std::optional<std::string>& name,
                                     const std::optional<Foundation::Dictionary>& parameters)
{
    if (!m_sendsCheckpoints) {
        BKLogFormat("Bekloft: checkpoint permission denied");
        return;
    }
    if (!name) {
        BKLogFormat("Bekloft: checkpoint is nil unable to send to Bekloft");
        return;
    }
    if (name->empty()) {
        BKLogFormat("Bekloft: checkpoint is empty unable to send to Bekloft");
        return;
    }
    Foundation::Dictionary entries{{"checkpoint_id", Foundation::Value(*name)}};
    if (parameters)
        entries.set("parameters", Foundation::Value(*parameters));
    recordEvent("checkpoint", entries);
}

void BKSessionManager::respondToFeedbackCustom(const std::optional<std::string>& text)
{
    if (!text) {
        BKLogFormat("Bekloft: Custom Feedback was nil");
        return;
    }
    BKLogFormat("Bekloft: Submitting custom feedback: %@", *text);
    respondTofeedback(*text, "feedback_custom");
}

void BKSessionManager::respondTofeedback(const std::string& text, const std::string& feedbackType)
{
    recordEvent(feedbackType, Foundation::Dictionary{{"feedback_text", Foundation::Value(text)}});
}

// ---- Permissions and handshake ------------------------------------------------------------

void BKSessionManager::_loadPermissions()
{
    auto saved =
        unpackSessionFile(Foundation::appendingPathComponent(bk_cache_directory(), PermissionsFileName));
    if (!saved || !saved->isDictionary()) {
        m_applicationTokenValid = m_sendsCheckpoints = m_sendsLogs = m_sendsCrashes = true;
        return;
    }
    const auto& permissions = saved->dictionary();
    auto flag = [&permissions](const char* key) {
        auto number = getNumberOrNilFrom(permissions, key);
        return number && number->boolValue();
    };
    m_applicationTokenValid = flag("valid");
    m_sendsCheckpoints = flag("send_checkpoints");
    m_sendsCrashes = flag("send_crashes");
    m_sendsLogs = flag("send_logs");
}

void BKSessionManager::_savePermissions() const
{
    auto flag = [](bool value) { return Foundation::Value(static_cast<char>(value ? 1 : 0)); };
    Foundation::Dictionary permissions{{"valid", flag(m_applicationTokenValid)},
                                       {"send_checkpoints", flag(m_sendsCheckpoints)},
                                       {"send_crashes", flag(m_sendsCrashes)},
                                       {"send_logs", flag(m_sendsLogs)}};
    writePackedFile(Foundation::Value(permissions),
                    Foundation::appendingPathComponent(bk_cache_directory(), PermissionsFileName));
}

bool BKSessionManager::shouldSendLogs() const
{
    return !sendLogOnlyOnCrash() && m_sendsLogs;
}

std::optional<std::string> BKSessionManager::getStringOrNilFrom(const Foundation::Dictionary& dictionary,
                                                                const std::string& key)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value || !value->isString())
        return std::nullopt;
    return value->string();
}

std::optional<Foundation::Value>
BKSessionManager::getNumberOrNilFrom(const Foundation::Dictionary& dictionary, const std::string& key)
{
    const Foundation::Value* value = dictionary.find(key);
    if (!value || !value->isNumber())
        return std::nullopt;
    return *value;
}

void BKSessionManager::doApiHandshake()
{
    if (!m_url || !m_appToken)
        return;
    Foundation::Dictionary document{
        {"device_info", Foundation::Value(BKDeviceInfo::deviceInformation())},
        {"bundle_info", Foundation::Value(BKApplicationInformation::bundleInformation())},
        {"application_token", Foundation::Value(*m_appToken)}};
    auto body = BKMessagePack::pack(Foundation::Value(document));
    auto address = Foundation::URL::fromString("quillmark/1.0/tokens.mpack", *m_url);
    if (!body || !address)
        return;
    auto request = Foundation::MutableURLRequest::create(*address);
    request->setHTTPMethod("POST");
    request->setHTTPBody(body->data());
    std::weak_ptr<BKSessionManager> weak = weakSelf<BKSessionManager>();
    auto operation = BKURLConnectionOperation::create(
        request,
        [weak](const std::shared_ptr<BKURLConnectionOperation>&, const std::optional<Foundation::Data>& data,
               const Foundation::URLResponsePtr& response, const Foundation::ErrorPtr& error) {
            if (auto manager = weak.lock())
                manager->finishedHandshakeWithData(data, response, error);
        });
    if (!operation)
        return;
    operation->setQueuePriority(Foundation::Operation::QueuePriority::VeryHigh);
    BKNetworkManager::sharedManager()->addNetworkOperation(operation);
}

void BKSessionManager::finishedHandshakeWithData(const std::optional<Foundation::Data>& data,
                                                 const std::shared_ptr<Foundation::URLResponse>& response,
                                                 const Foundation::ErrorPtr& error)
{
    if (error)
        return;
    if (!data || data->empty()) {
        BKLogFormat("Bekloft: Communication error has occurred");
        return;
    }
    auto reply = BKMessagePack::unpack(*data);
    if (!reply || !reply->isDictionary()) {
        BKLogFormat("Bekloft: Bad data received from Handshake: %@", reply.value_or(Foundation::Value()));
        return;
    }
    const auto& map = reply->dictionary();
    auto flag = [&map](const char* key) {
        auto number = getNumberOrNilFrom(map, key);
        return number && number->boolValue();
    };
    if (flag("valid")) {
        BKLogFormat("Bekloft: App Token is recognized");
        m_applicationTokenValid = true;
        m_sendsLogs = flag("send_logs");
        m_sendsCrashes = flag("send_crashes");
        m_sendsCheckpoints = flag("send_checkpoints");
        if (auto keepAlive = getNumberOrNilFrom(map, "session_keep_alive_timeout"))
            m_bkSessionKeepAliveTimeout = keepAlive->doubleValue();
    } else {
        BKLogFormat("Bekloft: App Token Error - Your App Token is not recognized %@", ServiceWebAddress);
        m_applicationTokenValid = m_sendsLogs = m_sendsCrashes = m_sendsCheckpoints = false;
    }
    _savePermissions();
    BKAppUpdater::promptIfUpdateExists(map);
}

void BKSessionManager::sendOldCrashReport(const std::string& path)
{
    if (const auto& url = m_eventManager->url())
        BKNetworkManager::sharedManager()->sendFile(path, *url);
}

// ---- Saved session information ------------------------------------------------------------

std::string BKSessionManager::sessionInfoFolder()
{
    static const Foundation::NoDestructor<std::string> s_folder([] {
        std::string folder = Foundation::appendingPathComponent(bk_cache_directory(), SessionInfoFolderName);
        Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
        return folder;
    }());
    return *s_folder;
}

std::optional<std::string>
BKSessionManager::sessionFilePathForFileName(const std::optional<std::string>& name,
                                             const std::string& extension) const
{
    if (!name)
        return std::nullopt;
    return Foundation::appendingPathComponent(sessionInfoFolder(), *name + "." + extension);
}

std::optional<std::string>
BKSessionManager::sequenceNumberPathForSessionID(const std::optional<std::string>& sessionID) const
{
    return sessionFilePathForFileName(sessionID, SequenceFileExtension);
}

void BKSessionManager::saveLastSessionInformation() const
{
    if (m_sessionID)
        writePackedFile(Foundation::Value(*m_sessionID),
                        *sessionFilePathForFileName("last_session_id", "mpack"));
    writePackedFile(Foundation::Value(m_startTime),
                    *sessionFilePathForFileName("last_session_start_time", "mpack"));
    writePackedFile(Foundation::Value(m_fragmentStartTime),
                    *sessionFilePathForFileName("last_session_fragment_start_time", "mpack"));
}

void BKSessionManager::saveEndSessionInformation()
{
    if (auto path = sessionFilePathForFileName(m_sessionID, SessionFileExtension))
        writePackedFile(Foundation::Value(currentSessionInformation()), *path);
    if (auto path = sequenceNumberPathForSessionID(m_sessionID))
        bk_write_sequence_number(path->c_str(), int32_t(m_nextSeqNumber));
    if (m_persistSessionTimer)
        m_persistSessionTimer->restart();
}

std::optional<Foundation::Dictionary>
BKSessionManager::savedEndSessionInformationForSessionID(const std::string& sessionID) const
{
    auto saved = unpackSessionFile(*sessionFilePathForFileName(sessionID, SessionFileExtension));
    if (!saved || !saved->isDictionary())
        return std::nullopt;
    return saved->dictionary();
}

void BKSessionManager::deleteSavedEndSessionInformationForSessionID(const std::string& sessionID) const
{
    auto& files = Foundation::FileManager::defaultManager();
    files.removeItemAtPath(*sessionFilePathForFileName(sessionID, SessionFileExtension));
    files.removeItemAtPath(*sequenceNumberPathForSessionID(sessionID));
}

std::set<std::string> BKSessionManager::sessionIDsWithOldSavedSessionInformation()
{
    std::optional<std::string> current;
    bk_sync_on_sdk_queue([&] { current = m_sessionID; });
    std::set<std::string> result;
    auto& files = Foundation::FileManager::defaultManager();
    auto names = files.contentsOfDirectoryAtPath(sessionInfoFolder());
    if (!names)
        return result;
    const std::string suffix = std::string(".") + SessionFileExtension;
    for (const auto& name : *names) {
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string sessionID = name.substr(0, name.size() - suffix.size());
        if (current && sessionID == *current)
            continue;
        std::string path = Foundation::appendingPathComponent(sessionInfoFolder(), name);
        if (bk_file_is_unsent(path.c_str()))
            result.insert(sessionID);
        else
            deleteSavedEndSessionInformationForSessionID(sessionID);
    }
    return result;
}

void BKSessionManager::endOldSessions()
{
    std::set<std::string> oldSessions = sessionIDsWithOldSavedSessionInformation();
    std::set<std::string> oldLogs = BKLogManager::sharedManager()->sessionIDsWithOldLogs();
    std::vector<std::string> kept(oldSessions.begin(), oldSessions.end());
    if (kept.size() > MaxOldSessionsPerLaunch) {
        kept.resize(MaxOldSessionsPerLaunch);
        oldLogs.clear();
    }
    std::weak_ptr<BKSessionManager> weak = weakSelf<BKSessionManager>();
    bk_async_on_sdk_queue([weak, kept, oldLogs] {
        auto manager = weak.lock();
        if (!manager)
            return;
        bool sendLogs = manager->shouldSendLogs();
        for (const auto& sessionID : kept)
            manager->endOldSession(sessionID, sendLogs);
        for (const auto& sessionID : oldLogs)
            BKLogManager::sharedManager()->deleteLogFor(sessionID);
    });
}

void BKSessionManager::endOldSession(const std::string& sessionID, bool sendLogs)
{
    Foundation::Dictionary event{{"type", Foundation::Value("session_end")},
                                 {"session_id", Foundation::Value(sessionID)}};
    if (auto saved = savedEndSessionInformationForSessionID(sessionID)) {
        event.merge(*saved);
        event.set("sesinfo source", Foundation::Value("disk"));
    } else {
        event.set("timestamp", Foundation::Value(unixTime()));
        event.set("duration", Foundation::Value(0));
        event.set("sesinfo source", Foundation::Value("none"));
    }
    auto sequence = unpackSessionFile(*sequenceNumberPathForSessionID(sessionID));
    event.set("sequence_number", sequence && sequence->isNumber() ? *sequence : Foundation::Value(-1));
    if (m_applicationTokenValid)
        enqueueSessionEnd(event, sendLogs, false);
    BKLogManager::sharedManager()->deleteLogFor(sessionID);
    deleteSavedEndSessionInformationForSessionID(sessionID);
}
