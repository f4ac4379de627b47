// The plug-in that serves an application's own ad network (ZorvelCustomAdNetwork): it makes
// one network object per lookup with the wrapped properties, becomes its mediation delegate,
// and turns the network's reports into the ad view's operations and the application's
// delegate calls.
#pragma once

#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelCustomAdNetwork.h"

#include <memory>

class ZorvelCustomAdNetworkPropertiesInternal;
namespace Runtime {
class Class;
}

class ZorvelAdNetworkCustomBasePlugin
    : public Foundation::Named<ZorvelAdNetworkCustomBasePlugin, "ZorvelAdNetworkCustomBasePlugin",
                               ZorvelAdNetworkBasePlugin>,
      public ZorvelCustomAdNetworkDelegate {
public:
    // initAdNetwork:withProperties: nothing (with a line) when the class does not adopt
    // ZorvelCustomAdNetwork or its network cannot be made.
    static std::shared_ptr<ZorvelAdNetworkCustomBasePlugin>
    initAdNetwork(const std::shared_ptr<const Runtime::Class>& networkClass,
                  const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties);

    const std::shared_ptr<ZorvelCustomAdNetwork>& adNetwork() const { return m_adNetwork; }
    const std::shared_ptr<ZorvelCustomAdNetworkPropertiesInternal>& adNetworkProperties() const
    {
        return m_adNetworkProperties;
    }

    bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation) override;
    ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                      const AdPtr& adContainer) override;
    void cleanupAdView(const std::string& space) override;

    void networkDidFailAd(const Foundation::ErrorPtr& error, bool interstitialAd) override;
    void networkDidReceiveAd(const Foundation::Value& ad, bool interstitialAd) override;
    void networkAdDidReceiveClick(bool interstitialAd) override;
    void networkWillPresentInterstitial() override;
    void networkWillDismissInterstitial() override;
    void networkDidDismissInterstitial() override;
    void networkWillLeaveApplication(bool interstitialAd) override;
    void networkWillExpandAd() override;
    void networkWillCollapseAd() override;
    void networkDidCollapseAd() override;

private:
    std::string networkName() const;

    std::shared_ptr<ZorvelCustomAdNetwork> m_adNetwork;
    std::shared_ptr<ZorvelCustomAdNetworkPropertiesInternal> m_adNetworkProperties;
};
