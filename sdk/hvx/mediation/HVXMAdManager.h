// The mediation waterfall of one slot: asks the configuration's ad networks one after the
// other, each through a fresh connector and adapter, gives each the configuration's time to
// answer (a one-shot timer on the main loop), keeps the first network that delivers, records
// each network's exit code through its delegate (0 delivered, 1 no fill, 2 failed, 3 timed
// out, 4 no adapter) and reports to the ad server with impression, click and no-fill pings.
// Runs on the main thread.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/Value.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

class HVXAdType;
class HVXMAdNetworkConfig;
class HVXMAdNetworkConnector;
class HVXMConfig;
class HVXMDelegate;

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class HVXMAdManager : public Foundation::Named<HVXMAdManager, "HVXMAdManager"> {
public:
    ~HVXMAdManager() override;

    // Starts a waterfall; while a network is being asked the one in progress goes on over its
    // queue, with the new configuration and type for what it creates from now on.
    void mediateForAdType(const std::shared_ptr<HVXAdType>& type, const std::shared_ptr<HVXMConfig>& config);
    // Asks the next network with an adapter (posted to the main thread when called elsewhere);
    // reports no fill when none is left. After a network failed or timed out the next one is
    // asked on a later turn of the main loop: every attempt (an adapter made and asked, which
    // may fail at once) has a turn of its own, so a list of failing networks never holds the
    // loop; entries without an adapter are skipped in one step.
    void requestNextAdNetwork() { makeAdRequest(); }
    void makeAdRequest();
    bool changeAdTypeTo(const std::shared_ptr<HVXAdType>& type);
    void presentInterstitialFromRootViewController(const std::shared_ptr<UIKit::ViewController>& controller);
    // Drops queued work and the time-out timer.
    void cancelPendingActions();
    // That, and detaches both connectors; the queue, requestInProgress and the connector fields
    // stay as they are.
    void cancel();
    // Back to idle for a new waterfall: cancels, empties the queue, drops the requesting
    // connector and clears requestInProgress (what a slot that cancelled needs before it
    // mediates again); the received connector stays until a new network delivers.
    void reset();

    // From the connectors.
    void adRequestReturnsFromConnectorWithView(HVXMAdNetworkConnector& connector,
                                               const std::shared_ptr<UIKit::View>& view);
    void
    adRequestReturnsFromConnectorWithInterstitial(HVXMAdNetworkConnector& connector,
                                                  const std::shared_ptr<Foundation::Object>& interstitial);
    void adRequestFailedFromConnector(HVXMAdNetworkConnector& connector, const Foundation::ErrorPtr& error);
    void reportImpressionFromConnector(HVXMAdNetworkConnector& connector, bool isRefresh);
    void reportClickFromConnector(HVXMAdNetworkConnector& connector, bool isRefresh);

    // Sends one ping per template of `urls` (the built-in template when the list is absent,
    // nothing when it is empty); elements that are not strings are skipped.
    static void pingMediationURLs(const std::optional<Foundation::Array>& urls, const std::string& defaultURL,
                                  const std::optional<std::string>& networkID,
                                  const std::optional<std::string>& allocationID,
                                  const std::optional<std::string>& qData, const std::string& appKey,
                                  bool refresh, const std::optional<std::string>& durations,
                                  const std::optional<std::string>& exitCodes);
    // The built-in templates on the mediation reporting host.
    static std::string defaultImpressionURL();
    static std::string defaultClickURL();
    static std::string defaultNoFillURL();

    std::shared_ptr<HVXMDelegate> delegate() const { return m_delegate.lock(); }
    // Also the delegate of the requesting and the received connector.
    void setDelegate(std::weak_ptr<HVXMDelegate> delegate);
    const std::shared_ptr<HVXMConfig>& config() const { return m_config; }
    const std::shared_ptr<HVXAdType>& adType() const { return m_adType; }
    const std::shared_ptr<HVXMAdNetworkConnector>& requestingConnector() const
    {
        return m_requestingConnector;
    }
    const std::shared_ptr<HVXMAdNetworkConnector>& receivedConnector() const { return m_receivedConnector; }
    bool requestInProgress() const { return m_requestInProgress; }
    const std::shared_ptr<Foundation::Timer>& adNetworkTimeoutTimer() const
    {
        return m_adNetworkTimeoutTimer;
    }
    size_t queuedNetworkCount() const { return m_adNetworkConfigQueue.size(); }

private:
    void makeAdRequestLater();
    void adNetworkTimeoutHandler(const std::shared_ptr<HVXMAdNetworkConnector>& connector);
    void clearRequestingState();
    void invalidateTimer();
    void endTiming(int32_t exitCode);
    static void detach(const std::shared_ptr<HVXMAdNetworkConnector>& connector);
    // The text a ping carries for a value the server sent: strings as they are, numbers as
    // their text; nothing (the placeholder stays) for other values.
    static std::optional<std::string> pingText(const Foundation::Value& value);
    // The configuration's qdata for a ping; the empty text when it has none.
    static std::optional<std::string> qdataText(const HVXMConfig& config);

    std::weak_ptr<HVXMDelegate> m_delegate;
    std::shared_ptr<HVXMConfig> m_config;
    std::shared_ptr<HVXAdType> m_adType;
    std::deque<std::shared_ptr<HVXMAdNetworkConfig>> m_adNetworkConfigQueue;
    std::shared_ptr<HVXMAdNetworkConnector> m_requestingConnector;
    std::shared_ptr<HVXMAdNetworkConnector> m_receivedConnector;
    std::weak_ptr<HVXMAdNetworkConnector> m_lastConnectorNotifiedForAClick;
    bool m_requestInProgress = false;
    std::shared_ptr<Foundation::Timer> m_adNetworkTimeoutTimer;
    // Work posted to the main thread runs only while this is unchanged.
    uint64_t m_pendingGeneration = 0;
};
