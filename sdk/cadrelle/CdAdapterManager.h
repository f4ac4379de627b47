// The rich-media kit's fallback network: finds the adapters linked into the application (the
// iAd adapter, CadrelleIAdAdapter, when its class is registered by name), asks the adapter for
// an ad of the type the controller wants inside the CadrelleAd, reports the adapter's
// impressions and clicks to the network's event endpoint, and passes the adapter's events on to
// the controller (CdAdapterManagerDelegate), which turns them into delegate callbacks and, on
// failure, shows the web ad.
//
//     auto manager = Foundation::Object::create<CdAdapterManager>();
//     manager->setDelegate(controller);
//     manager->setParams(ad, "APPID", "642", pasteboard, hosts.eventBase, 8);
//     Foundation::Dictionary adapters = manager->getAvailableAdapters();   // {"iAd": "true"}
//     manager->requestBannerAd();
//
// A tracking report is a GET of
// "<event base>actions/client/<impression|click>/<app id>/<value>/<engine>/<portal>/<client id>",
// each segment percent-encoded. Its answer is not read (nor run as a page), and the load goes
// on when the ad goes, so the click on a full-screen ad that closes at once still arrives. The
// manager belongs to its controller and reaches it and the CadrelleAd weakly. Main-thread
// object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/View.h"
#include "sdk/cadrelle/CdAdapterManagerDelegate.h"

#include <memory>
#include <string>

class CadrelleIAdAdapter;

class CdAdapterManager : public Foundation::Named<CdAdapterManager, "CdAdapterManager"> {
public:
    static constexpr const char* IAdAdapterClassName = "CadrelleIAdAdapter";
    // A report's answer is not read: a few bytes of it at most, within a few seconds.
    static constexpr uint64_t TrackingBodyLimit = 16 * 1024;
    static constexpr std::chrono::seconds TrackingTimeLimit{20};

    void setDelegate(std::weak_ptr<CdAdapterManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    // setParams:withAid:withPo:withPB:withTrackingDomain:withAlignment:
    void setParams(const std::shared_ptr<UIKit::View>& rootView, const std::string& appId,
                   const std::string& portal, const std::shared_ptr<UIKit::Pasteboard>& pasteboard,
                   const std::string& trackingDomain, int alignment);

    // Adapter name to "true": {"iAd": "true"} when the adapter's class is registered (it is
    // then made, once), else empty.
    Foundation::Dictionary getAvailableAdapters();

    void requestBannerAd();
    void requestTextAd();
    void requestRectangleAd();
    void requestInterstitialAd();
    // Takes the CadrelleAd out of its superview and forgets it.
    void closeInterstitialAd();

    void reportImpression(const std::string& value, const std::string& engine);
    void reportClick(const std::string& value, const std::string& engine);
    void reportFail();
    void reportAppShouldResume();
    void reportAdDismissed();
    void hideCadrelleAd();
    void showCadrelleAd();

    const std::shared_ptr<CadrelleIAdAdapter>& iAd() const { return m_iAd; }
    // The address a report with this event word would load now.
    std::string trackingAddress(const std::string& event, const std::string& value,
                                const std::string& engine) const;

private:
    void report(const std::string& event, const std::string& value, const std::string& engine);
    void send(int event);

    std::weak_ptr<UIKit::View> m_cdRootView;
    std::weak_ptr<CdAdapterManagerDelegate> m_delegate;
    std::shared_ptr<CadrelleIAdAdapter> m_iAd;
    std::string m_cdAppId;
    std::string m_cdPortal;
    std::string m_cdCid;
    std::shared_ptr<UIKit::Pasteboard> m_cdPasteboard;
    std::string m_trackingDomain;
    int m_align = 8;
};
