#include "sdk/hvx/mediation/HVXMAdManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Thread.h"
#include "sdk/hvx/HVXHosts.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/HVXMAdNetworkConnector.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMUtilities.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkConfig.h"
#include "sdk/hvx/mediation/detail/HVXMDelegate.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"
#include "sdk/hvx/statistics/HVXSharedStatistics.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXSession.h"

namespace {

enum ExitCode : int32_t { Delivered = 0, NoFill = 1, Failed = 2, TimedOut = 3, NoAdapter = 4 };

} // namespace

HVXMAdManager::~HVXMAdManager()
{
    invalidateTimer();
    detach(m_requestingConnector);
    detach(m_receivedConnector);
}

std::string HVXMAdManager::defaultNoFillURL()
{
    return HVXHosts::current().mediationReportingOrigin +
           "/nofill?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&js=@gw_sdkver@&session_id=@gw_sessid@&seq_num=@gw_"
           "seqnum@"
           "&aec=@gw_aec@&adt=@gw_adt@";
}

std::string HVXMAdManager::defaultClickURL()
{
    return HVXHosts::current().mediationReportingOrigin +
           "/clk?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@&js=@gw_sdkver@"
           "&session_id=@gw_sessid@&seq_num=@gw_seqnum@&nr=@gw_adnetrefresh@";
}

std::string HVXMAdManager::defaultImpressionURL()
{
    return HVXHosts::current().mediationReportingOrigin +
           "/imp?ad_loc=@gw_adlocid@&qdata=@gw_qdata@&ad_network_id=@gw_adnetid@&js=@gw_sdkver@"
           "&session_id=@gw_sessid@&seq_num=@gw_seqnum@&nr=@gw_adnetrefresh@&adt=@gw_adt@&aec=@gw_aec@";
}

void HVXMAdManager::detach(const std::shared_ptr<HVXMAdNetworkConnector>& connector)
{
    if (!connector)
        return;
    connector->setHvxmDelegate({});
    connector->setAdManager({});
}

void HVXMAdManager::setDelegate(std::weak_ptr<HVXMDelegate> delegate)
{
    m_delegate = delegate;
    if (m_requestingConnector)
        m_requestingConnector->setHvxmDelegate(delegate);
    if (m_receivedConnector)
        m_receivedConnector->setHvxmDelegate(delegate);
}

void HVXMAdManager::mediateForAdType(const std::shared_ptr<HVXAdType>& type,
                                     const std::shared_ptr<HVXMConfig>& config)
{
    m_adType = type;
    m_config = config;
    if (m_requestInProgress)
        return;
    ++m_pendingGeneration; // a next network still to be asked was the waterfall's before this one
    m_adNetworkConfigQueue.clear();
    if (config)
        m_adNetworkConfigQueue.assign(config->adNetworkConfigs().begin(), config->adNetworkConfigs().end());
    if (auto delegate = this->delegate())
        delegate->resetTimingAdapters();
    makeAdRequest();
}

void HVXMAdManager::endTiming(int32_t exitCode)
{
    if (auto delegate = this->delegate())
        delegate->endTimingAdapterWithExitCode(exitCode);
}

void HVXMAdManager::invalidateTimer()
{
    if (m_adNetworkTimeoutTimer)
        m_adNetworkTimeoutTimer->invalidate();
    m_adNetworkTimeoutTimer.reset();
}

// On a later turn of the main loop, unless pending actions are cancelled (or a new waterfall
// starts) meanwhile.
void HVXMAdManager::makeAdRequestLater()
{
    Dispatch::Queue::main().async([weak = weakSelf<HVXMAdManager>(), generation = m_pendingGeneration] {
        auto manager = weak.lock();
        if (manager && manager->m_pendingGeneration == generation)
            manager->makeAdRequest();
    });
}

void HVXMAdManager::makeAdRequest()
{
    if (!Foundation::Thread::isMainThread()) {
        makeAdRequestLater();
        return;
    }
    auto keep = self<HVXMAdManager>();

    std::shared_ptr<HVXMAdNetworkConfig> entry;
    while (!m_adNetworkConfigQueue.empty()) {
        auto next = m_adNetworkConfigQueue.front();
        m_adNetworkConfigQueue.pop_front();
        if (next && next->adapterClass()) {
            entry = std::move(next);
            break;
        }
        endTiming(NoAdapter);
    }

    if (!entry) {
        invalidateTimer();
        auto delegate = this->delegate();
        if (m_config)
            pingMediationURLs(m_config->noFillURLs(), defaultNoFillURL(), std::nullopt, std::nullopt,
                              qdataText(*m_config), m_config->appKey(), false,
                              delegate ? delegate->adapterDurationsParameter() : std::nullopt,
                              delegate ? delegate->adapterExitCodesParameter() : std::nullopt);
        if (delegate) {
            delegate->resetTimingAdapters();
            delegate->hvxmDidFailToReceiveAdWithError(
                HVXRequestError::errorWithCode(kHVXErrorMediationNoFill));
        }
        return;
    }

    m_requestInProgress = true;
    if (auto delegate = this->delegate())
        delegate->startTimingAdapter();
    std::shared_ptr<HVXMAdNetworkConnector> connector;
    if (m_adType && m_adType->isInterstitial())
        connector = Foundation::Object::create<HVXMAdNetworkConnectorInterstitial>(m_config, entry);
    else
        connector = Foundation::Object::create<HVXMAdNetworkConnectorBanner>(m_config, entry);
    connector->setHvxmDelegate(m_delegate);
    connector->setAdManager(weakSelf<HVXMAdManager>());
    m_requestingConnector = connector;

    invalidateTimer();
    double timeout = m_config ? m_config->adNetworkTimeout() : 10.0;
    m_adNetworkTimeoutTimer = Foundation::Timer::scheduled(
        timeout, false,
        [weak = weakSelf<HVXMAdManager>(),
         weakConnector = std::weak_ptr<HVXMAdNetworkConnector>(connector)](Foundation::Timer&) {
            auto manager = weak.lock();
            auto timedOut = weakConnector.lock();
            if (manager && timedOut)
                manager->adNetworkTimeoutHandler(timedOut);
        });
    connector->getAdFromAdapterWithType(m_adType);
}

void HVXMAdManager::clearRequestingState()
{
    invalidateTimer();
    m_requestInProgress = false;
}

void HVXMAdManager::adNetworkTimeoutHandler(const std::shared_ptr<HVXMAdNetworkConnector>& connector)
{
    auto keep = self<HVXMAdManager>();
    endTiming(TimedOut);
    clearRequestingState();
    connector->askAdapterToStopBeingDelegate();
    if (connector != m_receivedConnector)
        detach(connector);
    m_requestingConnector.reset();
    makeAdRequestLater();
}

void HVXMAdManager::adRequestReturnsFromConnectorWithView(HVXMAdNetworkConnector& connector,
                                                          const std::shared_ptr<UIKit::View>& view)
{
    auto keep = self<HVXMAdManager>();
    clearRequestingState();
    if (&connector != m_requestingConnector.get() && &connector != m_receivedConnector.get())
        return;
    endTiming(Delivered);
    if (&connector != m_receivedConnector.get()) {
        detach(m_receivedConnector);
        m_receivedConnector = connector.self<HVXMAdNetworkConnector>();
    }
    if (auto delegate = this->delegate())
        delegate->hvxmDidReceiveAd(view);
}

void HVXMAdManager::adRequestReturnsFromConnectorWithInterstitial(
    HVXMAdNetworkConnector& connector, const std::shared_ptr<Foundation::Object>& interstitial)
{
    auto keep = self<HVXMAdManager>();
    clearRequestingState();
    if (&connector != m_requestingConnector.get() && &connector != m_receivedConnector.get())
        return;
    if (&connector != m_receivedConnector.get()) {
        endTiming(Delivered);
        detach(m_receivedConnector);
        m_receivedConnector = connector.self<HVXMAdNetworkConnector>();
    }
    if (auto delegate = this->delegate())
        delegate->hvxmDidReceiveInterstitial(interstitial);
    m_requestingConnector.reset();
}

void HVXMAdManager::adRequestFailedFromConnector(HVXMAdNetworkConnector& connector,
                                                 const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXMAdManager>();
    clearRequestingState();
    if (&connector != m_requestingConnector.get() && &connector != m_receivedConnector.get())
        return;
    bool refreshFailed = connector.didNetworkRefresh();
    if (m_requestingConnector && m_requestingConnector != m_receivedConnector)
        detach(m_requestingConnector);
    m_requestingConnector.reset();

    bool interstitial = m_adType && m_adType->isInterstitial();
    if (interstitial || !refreshFailed) {
        bool noFill = error && error->domain() == HVXRequestErrorDomain && error->code() == kHVXErrorNoFill;
        endTiming(noFill ? NoFill : Failed);
        makeAdRequestLater();
        return;
    }
    if (auto delegate = this->delegate())
        delegate->hvxmBannerAdRefreshFailedWithError(HVXRequestError::errorWithCode(
            kHVXErrorServerError, error ? error->localizedDescription() : std::string()));
}

std::optional<std::string> HVXMAdManager::pingText(const Foundation::Value& value)
{
    if (value.isString())
        return value.string();
    if (value.isNumber())
        return value.stringValue();
    return std::nullopt;
}

std::optional<std::string> HVXMAdManager::qdataText(const HVXMConfig& config)
{
    if (config.qdata().isNull())
        return std::string();
    return pingText(config.qdata());
}

void HVXMAdManager::reportImpressionFromConnector(HVXMAdNetworkConnector& connector, bool isRefresh)
{
    if (&connector != m_receivedConnector.get() || !m_config)
        return;
    auto entry = connector.networkConfig();
    auto delegate = this->delegate();
    std::optional<Foundation::Array> urls =
        entry && entry->impressionURLs() ? entry->impressionURLs() : m_config->impressionURLs();
    std::optional<std::string> durations = delegate ? delegate->adapterDurationsParameter() : std::nullopt;
    std::optional<std::string> exitCodes = delegate ? delegate->adapterExitCodesParameter() : std::nullopt;
    pingMediationURLs(urls, defaultImpressionURL(), entry ? std::optional(entry->networkID()) : std::nullopt,
                      entry ? pingText(entry->allocationID()) : std::nullopt, qdataText(*m_config),
                      m_config->appKey(), isRefresh, durations, exitCodes);
    if (delegate)
        delegate->resetTimingAdapters();
}

void HVXMAdManager::reportClickFromConnector(HVXMAdNetworkConnector& connector, bool isRefresh)
{
    if (&connector != m_receivedConnector.get() || !m_config)
        return;
    if (m_lastConnectorNotifiedForAClick.lock().get() == &connector)
        return;
    if (m_adType && m_adType->isInterstitial())
        return;
    m_lastConnectorNotifiedForAClick = m_receivedConnector;
    auto entry = connector.networkConfig();
    pingMediationURLs(m_config->clickURLs(), defaultClickURL(),
                      entry ? std::optional(entry->networkID()) : std::nullopt,
                      entry ? pingText(entry->allocationID()) : std::nullopt, qdataText(*m_config),
                      m_config->appKey(), isRefresh, std::nullopt, std::nullopt);
}

void HVXMAdManager::pingMediationURLs(const std::optional<Foundation::Array>& urls,
                                      const std::string& defaultURL,
                                      const std::optional<std::string>& networkID,
                                      const std::optional<std::string>& allocationID,
                                      const std::optional<std::string>& qData, const std::string& appKey,
                                      bool refresh, const std::optional<std::string>& durations,
                                      const std::optional<std::string>& exitCodes)
{
    Foundation::Array templates = urls ? *urls : Foundation::Array{defaultURL};
    for (const Foundation::Value& element : templates) {
        if (!element.isString())
            continue;
        std::string sequence =
            HVXSharedStatistics::sharedInstance()->incrementAndReturnSequenceNumberAsString();
        std::string session = HVXSession::sharedInstance()->sessionIDAsString();
        std::string expanded =
            HVXMUtilities::expandTemplate(element.string(), appKey, refresh, allocationID, networkID, qData,
                                          session, sequence, exitCodes, durations);
        auto url = Foundation::URL::fromString(expanded);
        if (!url) {
            // A tracker without a URL would stay dead; the ping is dropped and said so.
            HVXMacros::pubLog(
                Foundation::format("Mediation ping %@ is not a valid URL; it is not sent.", expanded));
            continue;
        }
        HVXClickTrackerCollection::sharedInstance()->trackURL(url);
    }
}

bool HVXMAdManager::changeAdTypeTo(const std::shared_ptr<HVXAdType>& type)
{
    m_adType = type;
    if (!m_receivedConnector || !m_receivedConnector->adapter() ||
        !m_receivedConnector->adapter()->implementsChangeAdSizeTo())
        return false;
    m_receivedConnector->adapter()->changeAdSizeTo(type ? type->adSize() : HVXAdSize{{0, 0}, 0});
    return true;
}

void HVXMAdManager::presentInterstitialFromRootViewController(
    const std::shared_ptr<UIKit::ViewController>& controller)
{
    if (m_receivedConnector && m_receivedConnector->adapter())
        m_receivedConnector->adapter()->presentInterstitialFromRootViewController(controller);
}

void HVXMAdManager::cancelPendingActions()
{
    ++m_pendingGeneration;
    invalidateTimer();
}

void HVXMAdManager::cancel()
{
    cancelPendingActions();
    for (const auto& connector : {m_requestingConnector, m_receivedConnector}) {
        if (!connector)
            continue;
        connector->askAdapterToStopBeingDelegate();
        detach(connector);
    }
}

void HVXMAdManager::reset()
{
    cancel();
    m_adNetworkConfigQueue.clear();
    m_requestingConnector.reset();
    m_requestInProgress = false;
}
