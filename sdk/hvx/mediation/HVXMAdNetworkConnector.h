// The object an adapter talks to for one turn of the waterfall. It gives the adapter its
// credentials (less "morvek_share_location", which decides whether location is shared), the
// request's targeting and the controller to present from, and turns the adapter's callbacks
// into waterfall events (delivered, failed, impression, click) and slot events (modal screens,
// leaving the application). The base class ignores every event; the banner and interstitial
// connectors handle those of their kind.
//
// The connector is also the interface adapters compile against (the SDK has no other
// implementation of it), including the child-directed-treatment field.
//
// Events may come from any thread: a call off the main thread is posted to the main thread
// (without waiting) and handled there, so adapters that answer from a worker never race the
// waterfall.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAdNetworkExtras;
class HVXAdType;
class HVXMAdManager;
class HVXMAdNetworkAdapter;
class HVXMAdNetworkConfig;
class HVXMConfig;
class HVXMDelegate;

namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class HVXMAdNetworkConnector : public Foundation::Named<HVXMAdNetworkConnector, "HVXMAdNetworkConnector"> {
public:
    // Made with Object::create: the adapter is made once the connector is held.
    HVXMAdNetworkConnector(std::shared_ptr<HVXMConfig> config,
                           std::shared_ptr<HVXMAdNetworkConfig> networkConfig);
    ~HVXMAdNetworkConnector() override;

    // --- What adapters read.
    std::optional<std::string> publisherId() const;
    const Foundation::Dictionary& credentials() const { return m_strippedCredentials; }
    bool testMode() const;
    // The application's extras of the adapter's extras class; nothing (and a log line) when
    // the adapter names none.
    std::shared_ptr<HVXAdNetworkExtras> networkExtras() const;
    std::shared_ptr<UIKit::ViewController> viewControllerForPresentingModalView() const;
    int32_t userGender() const;
    std::optional<Foundation::Date> userBirthday() const;
    std::shared_ptr<std::vector<std::string>> userKeywords() const;
    bool userHasLocation() const;
    float userLatitude() const;
    float userLongitude() const;
    float userLocationAccuracyInMeters() const;
    std::optional<std::string> userLocationDescription() const;
    // Nothing when the application did not tag the request.
    std::optional<bool> childDirectedTreatment() const;

    // --- What adapters report (any thread; handled on the main thread).
    void adapterDidReceiveAdView(HVXMAdNetworkAdapter& adapter, const std::shared_ptr<UIKit::View>& view);
    void adapterDidFailAd(HVXMAdNetworkAdapter& adapter, const Foundation::ErrorPtr& error);
    void adapterDidReceiveInterstitial(HVXMAdNetworkAdapter& adapter,
                                       const std::shared_ptr<Foundation::Object>& interstitial);
    void adapterDidFailInterstitial(HVXMAdNetworkAdapter& adapter, const Foundation::ErrorPtr& error);
    void adapterClickDidOccurInBanner(HVXMAdNetworkAdapter& adapter,
                                      const std::shared_ptr<UIKit::View>& view);
    void adapterWillPresentFullScreenModal(HVXMAdNetworkAdapter& adapter);
    void adapterWillDismissFullScreenModal(HVXMAdNetworkAdapter& adapter);
    void adapterDidDismissFullScreenModal(HVXMAdNetworkAdapter& adapter);
    void adapterWillPresentInterstitial(HVXMAdNetworkAdapter& adapter);
    void adapterWillDismissInterstitial(HVXMAdNetworkAdapter& adapter);
    void adapterDidDismissInterstitial(HVXMAdNetworkAdapter& adapter);
    void adapterWillLeaveApplication(HVXMAdNetworkAdapter& adapter);

    // --- What the waterfall uses.
    // getInterstitial for an interstitial type; getBannerWithSize for a banner of a valid
    // size; nothing otherwise (the turn then ends by its time-out).
    void getAdFromAdapterWithType(const std::shared_ptr<HVXAdType>& type);
    void askAdapterToStopBeingDelegate();
    bool askAdapterIsBannerAnimationOK(int animationType);
    // The credentials less "morvek_share_location", and whether it was the string "1".
    static Foundation::Dictionary stripCredentials(const std::optional<Foundation::Dictionary>& credentials,
                                                   bool* shareLocation);

    const std::shared_ptr<HVXMConfig>& mediationConfig() const { return m_mediationConfig; }
    const std::shared_ptr<HVXMAdNetworkConfig>& networkConfig() const { return m_networkConfig; }
    bool shareLocation() const { return m_shareLocation; }
    const std::shared_ptr<HVXMAdNetworkAdapter>& adapter() const { return m_adapter; }
    std::shared_ptr<HVXMDelegate> hvxmDelegate() const { return m_hvxmDelegate.lock(); }
    void setHvxmDelegate(std::weak_ptr<HVXMDelegate> delegate) { m_hvxmDelegate = std::move(delegate); }
    std::shared_ptr<HVXMAdManager> adManager() const { return m_adManager.lock(); }
    void setAdManager(std::weak_ptr<HVXMAdManager> manager) { m_adManager = std::move(manager); }
    bool didNetworkRefresh() const { return m_didNetworkRefresh; }

protected:
    void didCreate() override;

    // The events, on the main thread, with whether they came from this connector's own
    // adapter; the base ignores them all.
    virtual void onDidReceiveAdView(bool, const std::shared_ptr<UIKit::View>&) {}
    virtual void onDidFailAd(bool, const Foundation::ErrorPtr&) {}
    virtual void onDidReceiveInterstitial(bool, const std::shared_ptr<Foundation::Object>&) {}
    virtual void onDidFailInterstitial(bool, const Foundation::ErrorPtr&) {}
    virtual void onClickDidOccurInBanner(bool, const std::shared_ptr<UIKit::View>&) {}
    virtual void onWillPresentFullScreenModal(bool) {}
    virtual void onWillDismissFullScreenModal(bool) {}
    virtual void onDidDismissFullScreenModal(bool) {}
    virtual void onWillPresentInterstitial(bool) {}
    virtual void onWillDismissInterstitial(bool) {}
    virtual void onDidDismissInterstitial(bool) {}
    virtual void onWillLeaveApplication(bool) {}

    bool m_didNetworkRefresh = false;

private:
    // Runs `event` now on the main thread, else posts it there; whether the adapter is the
    // connector's own is decided at the call, and the connector stays alive until it has run.
    void onMain(const HVXMAdNetworkAdapter& adapter,
                std::function<void(HVXMAdNetworkConnector&, bool)> event);

    std::shared_ptr<HVXMConfig> m_mediationConfig;
    std::shared_ptr<HVXMAdNetworkConfig> m_networkConfig;
    Foundation::Dictionary m_strippedCredentials;
    bool m_shareLocation = false;
    std::shared_ptr<HVXMAdNetworkAdapter> m_adapter;
    std::weak_ptr<HVXMDelegate> m_hvxmDelegate;
    std::weak_ptr<HVXMAdManager> m_adManager;
};

class HVXMAdNetworkConnectorBanner
    : public Foundation::Named<HVXMAdNetworkConnectorBanner, "HVXMAdNetworkConnectorBanner",
                               HVXMAdNetworkConnector> {
public:
    using Named::Named;
    bool didNetworkReturn() const { return m_didNetworkReturn; }

protected:
    void onDidReceiveAdView(bool ownAdapter, const std::shared_ptr<UIKit::View>& view) override;
    void onDidFailAd(bool ownAdapter, const Foundation::ErrorPtr& error) override;
    void onClickDidOccurInBanner(bool ownAdapter, const std::shared_ptr<UIKit::View>& view) override;
    void onWillPresentFullScreenModal(bool ownAdapter) override;
    void onWillDismissFullScreenModal(bool ownAdapter) override;
    void onDidDismissFullScreenModal(bool ownAdapter) override;
    void onWillLeaveApplication(bool ownAdapter) override;

private:
    void reportClick(bool ownAdapter);
    bool m_didNetworkReturn = false;
};

class HVXMAdNetworkConnectorInterstitial
    : public Foundation::Named<HVXMAdNetworkConnectorInterstitial, "HVXMAdNetworkConnectorInterstitial",
                               HVXMAdNetworkConnector> {
public:
    using Named::Named;
    bool calledWillDismissInterstitial() const { return m_calledWillDismissInterstitial; }

protected:
    void onDidReceiveInterstitial(bool ownAdapter,
                                  const std::shared_ptr<Foundation::Object>& interstitial) override;
    void onDidFailInterstitial(bool ownAdapter, const Foundation::ErrorPtr& error) override;
    void onWillPresentInterstitial(bool ownAdapter) override;
    void onWillDismissInterstitial(bool ownAdapter) override;
    void onDidDismissInterstitial(bool ownAdapter) override;
    void onWillLeaveApplication(bool ownAdapter) override;

private:
    bool m_calledWillDismissInterstitial = false;
};
