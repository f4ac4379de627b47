#include "sdk/drovane/DrovaneAgentInternal.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runtime/Class.h"
#include "platform/services/Geocoder.h"
#include "platform/uikit/Application.h"
#include "sdk/drovane/DVASISupport.h"
#include "sdk/drovane/DVCompanionSupport.h"
#include "sdk/drovane/DVLogger.h"
#include "sdk/drovane/DVNSURLSupport.h"
#include "sdk/drovane/DVNonARCMethods.h"
#include "sdk/drovane/DVURLProtocol.h"
#include "sdk/drovane/detail/AgentProcessState.h"

namespace Drovane::detail {

AgentProcessState& agentProcessState()
{
    static Foundation::NoDestructor<AgentProcessState> s_state;
    return *s_state;
}

} // namespace Drovane::detail

using Drovane::detail::agentProcessState;

namespace {

constexpr const char* KeyApplicationIdentifier = "DrovaneApplicationIdentifier";
constexpr const char* KeyApplicationToken = "DrovaneApplicationToken";
constexpr const char* KeyDataToken = "DrovaneDataToken";
constexpr const char* KeyCrossProcessId = "DrovaneCrossProcessId";
constexpr const char* KeyServerTimestamp = "DrovaneServerTimestamp";
constexpr const char* KeyHarvestInterval = "DrovaneHarvestInterval";
constexpr const char* KeyHarvestTransactionCount = "DrovaneHarvestTransactionCount";
constexpr const char* KeyHarvestTransactionAge = "DrovaneHarvestTransactionAge";
constexpr const char* KeyCollectNetworkErrors = "DrovaneCollectNetworkErrors";
constexpr const char* KeyErrorLimit = "DrovaneErrorLimit";
constexpr const char* KeyResponseBodyLimit = "DrovaneResponseBodyLimit";
constexpr const char* KeyStackTraceLimit = "DrovaneStackTraceLimit";
constexpr const char* KeyAgentDisabledVersion = "DrovaneAgentDisabledVersion";

double secondsSinceReferenceDate()
{
    return Foundation::Date::now().timeIntervalSinceReferenceDate();
}

// A stored setting, or its default when it is missing or answers no number.
Foundation::Value storedNumber(const Foundation::UserDefaults& defaults, const char* key,
                               Foundation::Value fallback)
{
    Foundation::Value stored = defaults.objectForKey(key);
    return stored.answersNumericValue() ? stored : fallback;
}

} // namespace

void DrovaneAgentInternal::startWithApplicationToken(const std::string& token,
                                                     const std::string& collectorHost, bool withSSL)
{
    if (DVNonARCMethods::OSMajorVersion() <= 4) {
        Foundation::log("Drovane: Cowardly avoiding initialization on pre-iOS 5 device");
        return;
    }
    auto& state = agentProcessState();
    std::shared_ptr<DrovaneAgentInternal> agent;
    {
        std::lock_guard lock(state.mutex);
        if (state.testMode)
            state.started = false;
        if (state.started)
            return;
        state.started = true;
        DVLogger::addSecret(token);
        agent = std::make_shared<DrovaneAgentInternal>(collectorHost, token, withSSL);
        state.instance = agent;
    }
    agent->initialize();
    DVLog(4, "+[DrovaneAgentInternal startWithApplicationToken:andCollectorAddress:withSSL:]",
          agent->enabled() ? "The Drovane Agent started" : "The Drovane Agent is disabled");
}

std::shared_ptr<DrovaneAgentInternal> DrovaneAgentInternal::sharedInstance()
{
    std::lock_guard lock(agentProcessState().mutex);
    return agentProcessState().instance;
}

void DrovaneAgentInternal::engageTestMode()
{
    auto& state = agentProcessState();
    std::lock_guard lock(state.mutex);
    if (!state.testMode && state.instance) {
        DVLog(1, "+[DrovaneAgentInternal engageTestMode]",
              "Agent has already been loaded, cannot engage test mode!");
        return;
    }
    state.testMode = true;
}

bool DrovaneAgentInternal::isTestMode()
{
    std::lock_guard lock(agentProcessState().mutex);
    return agentProcessState().testMode;
}

void DrovaneAgentInternal::setApplicationName(const std::optional<std::string>& name,
                                              const std::optional<std::string>& version,
                                              const std::optional<std::string>& bundleId)
{
    auto& state = agentProcessState();
    std::lock_guard lock(state.mutex);
    if (name == state.nameOverride && version == state.versionOverride && bundleId == state.bundleIdOverride)
        return;
    if (state.instance) {
        DVLog(1, "+[DrovaneAgentInternal setApplicationName:andVersion:andBundleId:]",
              "Agent has already been loaded, cannot override appName/appVersion!");
        return;
    }
    state.nameOverride = name;
    state.versionOverride = version;
    state.bundleIdOverride = bundleId;
}

void DrovaneAgentInternal::revokePermanentDisable()
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(KeyAgentDisabledVersion);
    defaults->synchronize();
}

DrovaneAgentInternal::DrovaneAgentInternal(const std::string& collectorHost, const std::string& token,
                                           bool withSSL)
    : m_stackTraceBlacklist{" Foundation ", " CFNetwork ", " CoreFoundation", ".dylib",
                            "<redacted>",   "Drovane",     "DVURLProtocol"},
      m_lastDataSendTimestamp(secondsSinceReferenceDate()), m_appSessionStartDate(Foundation::Date::now()),
      m_useSSL(withSSL), m_appToken(token)
{
    m_collectorAddress = getFullCollectorAddress(collectorHost);
}

DrovaneAgentInternal::~DrovaneAgentInternal()
{
    std::lock_guard lock(m_dataLock);
    if (m_harvestTimer)
        m_harvestTimer->invalidate();
    if (m_harvestThread)
        m_harvestThread->cancel();
}

void DrovaneAgentInternal::initialize()
{
    restoreState();
    bool enabled = !isDisabled() && !m_applicationInfoFailed;
    {
        std::lock_guard lock(m_dataLock);
        m_enabled = enabled;
    }
    if (!enabled) {
        DVLog(4, "-[DrovaneAgentInternal initWithCollectorAddress:andApplicationToken:withSSL:]",
              "Agent disabled");
        return;
    }
    installObservers();
    DVLog(4, "-[DrovaneAgentInternal initWithCollectorAddress:andApplicationToken:withSSL:]",
          "Agent enabled");
    startHarvestTimer();
    initializeInstrumentation();
}

void DrovaneAgentInternal::installObservers()
{
    auto& center = Foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<DrovaneAgentInternal> weak = self<DrovaneAgentInternal>();
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidEnterBackgroundNotification, {},
                                             [weak](const Foundation::Notification&) {
                                                 if (auto agent = weak.lock())
                                                     agent->applicationDidEnterBackground();
                                             }));
    m_observers.push_back(center.addObserver(UIKit::ApplicationWillTerminateNotification, {},
                                             [weak](const Foundation::Notification&) {
                                                 if (auto agent = weak.lock())
                                                     agent->applicationWillTerminate();
                                             }));
    m_observers.push_back(center.addObserver(UIKit::ApplicationDidBecomeActiveNotification, {},
                                             [weak](const Foundation::Notification&) {
                                                 if (auto agent = weak.lock())
                                                     agent->applicationDidBecomeActive();
                                             }));
}

bool DrovaneAgentInternal::restoreState()
{
    std::unique_lock lock(m_dataLock);
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    Foundation::Value storedIdentity = defaults->objectForKey(KeyApplicationIdentifier);
    Foundation::Value storedToken = defaults->objectForKey(KeyApplicationToken);
    std::optional<std::string> identity = applicationDeviceIdentityAsString();
    if (identity && storedIdentity.isString() && storedIdentity.string() == *identity &&
        storedToken.isString() && storedToken.string() == m_appToken) {
        m_dataToken = defaults->objectForKey(KeyDataToken);
        setCrossProcessId(defaults->objectForKey(KeyCrossProcessId).optionalString());
        m_serverTimestamp = storedNumber(*defaults, KeyServerTimestamp, 0);
        m_harvestInterval = storedNumber(*defaults, KeyHarvestInterval, 60);
        m_harvestTransactionCount = storedNumber(*defaults, KeyHarvestTransactionCount, 30);
        m_harvestTransactionAge = storedNumber(*defaults, KeyHarvestTransactionAge, 600);
        m_collectNetworkErrors = storedNumber(*defaults, KeyCollectNetworkErrors, true).boolValue();
        m_errorLimit = storedNumber(*defaults, KeyErrorLimit, 10);
        m_responseBodyLimit = storedNumber(*defaults, KeyResponseBodyLimit, 1024);
        m_stackTraceLimit = storedNumber(*defaults, KeyStackTraceLimit, 100);
        if (m_dataToken.isNull() || !m_crossProcessId || m_crossProcessId->empty()) {
            lock.unlock();
            connect();
            return false;
        }
        return true;
    }
    DVLog(8, "-[DrovaneAgentInternal restoreState]",
          Foundation::format("Ignoring saved state because appId has changed:\n%@\n====\n%@", storedIdentity,
                             identity ? Foundation::Value(*identity) : Foundation::Value()));
    lock.unlock();
    connect();
    return false;
}

void DrovaneAgentInternal::clearState()
{
    std::lock_guard lock(m_dataLock);
    setCrossProcessId(std::nullopt);
    m_dataToken = {};
    m_serverTimestamp = {};
    m_harvestInterval = 60;
    m_harvestTransactionCount = 30;
    m_harvestTransactionAge = 600;
    m_collectNetworkErrors = true;
    m_errorLimit = 10;
    m_responseBodyLimit = 1024;
    m_stackTraceLimit = 100;
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    for (const char* key : {KeyApplicationToken, KeyDataToken, KeyCrossProcessId, KeyServerTimestamp,
                            KeyHarvestInterval, KeyHarvestTransactionCount, KeyHarvestTransactionAge})
        defaults->removeObjectForKey(key);
    defaults->synchronize();
}

bool DrovaneAgentInternal::isDisabled() const
{
    Foundation::Value stored =
        Foundation::UserDefaults::standardUserDefaults()->objectForKey(KeyAgentDisabledVersion);
    return stored.isString() && stored.string() == DrovaneInternalUtils::agentVersion();
}

void DrovaneAgentInternal::permanentlyDisable()
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(DrovaneInternalUtils::agentVersion(), KeyAgentDisabledVersion);
    defaults->synchronize();
}

bool DrovaneAgentInternal::shutdown()
{
    std::shared_ptr<Foundation::Thread> thread;
    bool stopped = false;
    {
        std::lock_guard lock(m_dataLock);
        m_enabled = false;
        if (m_harvestTimer) {
            m_harvestTimer->invalidate();
            m_harvestTimer.reset();
            stopped = true;
        }
        thread = m_harvestThread;
    }
    if (thread)
        if (auto loop = thread->runLoop())
            loop->wakeUp();
    return stopped;
}

void DrovaneAgentInternal::resetMetrics()
{
    // Requests that finished before the reset are cleared with the rest.
    drainNotices();
    std::lock_guard lock(m_dataLock);
    m_lifetimeRequestCount = 0;
    m_lifetimeErrorCount = 0;
    m_transactionDataList.clear();
    m_errorDataList.clear();
    m_supportability.reset();
    m_locatedCountry.reset();
    m_locatedRegion.reset();
}

void DrovaneAgentInternal::initializeInstrumentation()
{
    {
        std::lock_guard lock(agentProcessState().mutex);
        if (agentProcessState().instrumented && !agentProcessState().testMode)
            return;
        agentProcessState().instrumented = true;
    }
    DVURLProtocol::registerWithURLLoading();
    DVNSURLSupport::instrumentNSURLConnection();
    DVASISupport::instrumentHttp();
    DVCompanionSupport::instrumentCompanion();
}

void DrovaneAgentInternal::deinitializeInstrumentation()
{
    DVURLProtocol::unregisterFromURLLoading();
    DVNSURLSupport::deinstrumentNSURLConnection();
    DVASISupport::deinstrumentHttp();
    DVCompanionSupport::deinstrumentCompanion();
}

void DrovaneAgentInternal::applicationDidBecomeActive()
{
    DVLog(4, "-[DrovaneAgentInternal applicationDidBecomeActive]", "applicationDidBecomeActive");
    DVCpuTime cpu;
    DrovaneInternalUtils::cpuTime(&cpu);
    {
        std::lock_guard lock(m_dataLock);
        m_lastDataSendTimestamp = secondsSinceReferenceDate();
        m_lastCpuTime = cpu;
        m_appSessionStartDate = Foundation::Date::now();
    }
    resetMetrics();
}

void DrovaneAgentInternal::setDeviceLocation(const CoreLocation::Location& location)
{
    {
        std::lock_guard lock(m_dataLock);
        if (m_locatedRegion)
            return;
        m_locatedRegion = "";
    }
    auto geocoderClass = Runtime::classNamed("CLGeocoder");
    auto geocoder = geocoderClass
                        ? std::dynamic_pointer_cast<CoreLocation::Geocoder>(geocoderClass->instantiate())
                        : nullptr;
    if (!geocoder) {
        DVLog(2, "-[DrovaneAgentInternal setDeviceLocation:]",
              "Location reporting failed becuase you have not linked against CoreLocation.framework");
        std::lock_guard lock(m_dataLock);
        m_locatedRegion.reset();
        m_locatedCountry.reset();
        return;
    }
    std::weak_ptr<DrovaneAgentInternal> weak = self<DrovaneAgentInternal>();
    geocoder->reverseGeocodeLocation(location, [weak](const std::vector<CoreLocation::Placemark>& placemarks,
                                                      const Foundation::ErrorPtr& error) {
        auto agent = weak.lock();
        if (!agent)
            return;
        if (!placemarks.empty()) {
            std::lock_guard lock(agent->m_dataLock);
            agent->m_locatedRegion = placemarks.front().administrativeArea;
            agent->m_locatedCountry = placemarks.front().ISOcountryCode;
        } else if (error) {
            DVLog(4, "-[DrovaneAgentInternal setDeviceLocation:]",
                  Foundation::format("Location geocoding failed: %@", error->localizedDescription()));
            std::lock_guard lock(agent->m_dataLock);
            agent->m_locatedRegion.reset();
            agent->m_locatedCountry.reset();
        }
    });
}

bool DrovaneAgentInternal::isConnected() const
{
    std::lock_guard lock(m_dataLock);
    return !m_dataToken.isNull();
}

double DrovaneAgentInternal::appBackgroundedTimeInMillis() const
{
    std::lock_guard lock(m_dataLock);
    if (m_appLastBackgrounded == 0)
        return 0;
    return double(DV_machTimeToNanoseconds(m_appLastBackgrounded) / 1000000);
}

void DrovaneAgentInternal::destroyAgent()
{
    if (!isTestMode())
        return;
    deinitializeInstrumentation();
    shutdown();
    {
        std::lock_guard lock(m_dataLock);
        m_enabled = false;
        m_observers.clear();
    }
    // The next start in test mode reads the bundle afresh (a test may have changed it).
    std::lock_guard lock(agentProcessState().mutex);
    agentProcessState().displayName.reset();
    agentProcessState().shortVersion.reset();
    agentProcessState().bundleIdentifier.reset();
    if (agentProcessState().instance.get() == this)
        agentProcessState().instance.reset();
}

void DrovaneAgentInternal::clearServerState()
{
    if (!isTestMode())
        return;
    std::lock_guard lock(m_dataLock);
    setCrossProcessId(std::nullopt);
    m_dataToken = {};
}

bool DrovaneAgentInternal::enabled() const
{
    std::lock_guard lock(m_dataLock);
    return m_enabled;
}

std::string DrovaneAgentInternal::collectorAddress() const
{
    std::lock_guard lock(m_dataLock);
    return m_collectorAddress;
}

std::optional<std::string> DrovaneAgentInternal::crossProcessId() const
{
    if (auto identifier = m_publishedCrossProcessId.load())
        return *identifier;
    return std::nullopt;
}

std::shared_ptr<const std::string> DrovaneAgentInternal::sharedCrossProcessId() const
{
    return m_publishedCrossProcessId.load();
}

void DrovaneAgentInternal::setCrossProcessId(std::optional<std::string> identifier)
{
    std::lock_guard lock(m_dataLock);
    m_publishedCrossProcessId.store(identifier ? std::make_shared<const std::string>(*identifier) : nullptr);
    m_crossProcessId = std::move(identifier);
}

uint32_t DrovaneAgentInternal::lifetimeRequestCount() const
{
    takeWaitingNotices();
    std::lock_guard lock(m_dataLock);
    return m_lifetimeRequestCount;
}

uint32_t DrovaneAgentInternal::lifetimeErrorCount() const
{
    takeWaitingNotices();
    std::lock_guard lock(m_dataLock);
    return m_lifetimeErrorCount;
}

Foundation::Value DrovaneAgentInternal::dataToken() const
{
    std::lock_guard lock(m_dataLock);
    return m_dataToken;
}

Foundation::Value DrovaneAgentInternal::serverTimestamp() const
{
    std::lock_guard lock(m_dataLock);
    return m_serverTimestamp;
}

Foundation::Value DrovaneAgentInternal::harvestInterval() const
{
    std::lock_guard lock(m_dataLock);
    return m_harvestInterval;
}

Foundation::Value DrovaneAgentInternal::harvestTransactionCount() const
{
    std::lock_guard lock(m_dataLock);
    return m_harvestTransactionCount;
}

Foundation::Value DrovaneAgentInternal::harvestTransactionAge() const
{
    std::lock_guard lock(m_dataLock);
    return m_harvestTransactionAge;
}

Foundation::Value DrovaneAgentInternal::errorLimit() const
{
    std::lock_guard lock(m_dataLock);
    return m_errorLimit;
}

Foundation::Value DrovaneAgentInternal::responseBodyLimit() const
{
    std::lock_guard lock(m_dataLock);
    return m_responseBodyLimit;
}

Foundation::Value DrovaneAgentInternal::stackTraceLimit() const
{
    std::lock_guard lock(m_dataLock);
    return m_stackTraceLimit;
}

bool DrovaneAgentInternal::collectNetworkErrors() const
{
    std::lock_guard lock(m_dataLock);
    return m_collectNetworkErrors;
}

std::optional<std::string> DrovaneAgentInternal::locatedCountry() const
{
    std::lock_guard lock(m_dataLock);
    return m_locatedCountry;
}

std::optional<std::string> DrovaneAgentInternal::locatedRegion() const
{
    std::lock_guard lock(m_dataLock);
    return m_locatedRegion;
}

bool DrovaneAgentInternal::captureNetworkStackTraces() const
{
    return m_captureNetworkStackTraces.load();
}

void DrovaneAgentInternal::setCaptureNetworkStackTraces(bool capture)
{
    std::lock_guard lock(m_dataLock);
    m_captureNetworkStackTraces.store(capture);
}

DrovaneAgentInternal::TransactionList DrovaneAgentInternal::transactionData() const
{
    takeWaitingNotices();
    std::lock_guard lock(m_dataLock);
    return m_transactionDataList;
}

DrovaneAgentInternal::ErrorList DrovaneAgentInternal::errorData() const
{
    takeWaitingNotices();
    std::lock_guard lock(m_dataLock);
    return m_errorDataList;
}

Foundation::Dictionary DrovaneAgentInternal::supportabilityMetrics() const
{
    takeWaitingNotices();
    return m_supportability.asDictionary();
}

double DrovaneAgentInternal::lastDataSendTimestamp() const
{
    std::lock_guard lock(m_dataLock);
    return m_lastDataSendTimestamp;
}

DVCpuTime DrovaneAgentInternal::lastCpuTime() const
{
    std::lock_guard lock(m_dataLock);
    return m_lastCpuTime;
}
