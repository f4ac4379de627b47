// The shared base of the ad-network plug-ins: a plug-in serves the network frames of ad views
// (ZorvelAd) with an outside network's banner or full-screen ad, one inline and one takeover ad
// at a time. The ad view asks, in order: adIsAvailable, getAdView (which claims the container
// slot: nil means refused), renderAdView once the plug-in sent it prepareView, and cleanupAdView
// when it removes its ad. The plug-in reports back into the ad view (prepareView,
// processRendered, processClick, processRenderFailure, processAdNetworkErrorAfterAdRendered,
// externalAdDidClose) and tells the application's ZorvelAdDelegate of expand, collapse and
// leaving the application.
//
// The ad view holds its plug-in; the plug-in holds its containers weakly, so an ad dropped
// without cleanupAdView (display refused, preparation failed) goes with its plug-in, and its
// slot reads as free again.
//
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

class ZorvelAd;
class ZorvelAdDelegate;
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

class ZorvelAdNetworkBasePlugin
    : public Foundation::Named<ZorvelAdNetworkBasePlugin, "ZorvelAdNetworkBasePlugin"> {
public:
    using AdPtr = std::shared_ptr<ZorvelAd>;
    using ViewPtr = std::shared_ptr<UIKit::View>;

    // The ad views whose inline and takeover ads this plug-in serves (nil when none).
    AdPtr adContainer() const { return m_adContainer.lock(); }
    AdPtr adContainerInterstitial() const { return m_adContainerInterstitial.lock(); }
    // The takeover container when `interstitial`, else the inline one.
    AdPtr containerFor(bool interstitial) const
    {
        return interstitial ? adContainerInterstitial() : adContainer();
    }

    // adIsAvailable:parentView:orientation: whether the plug-in can serve at all (the base: no).
    virtual bool adIsAvailable(const std::string& space, const ViewPtr& parentView, int orientation);
    // getAdView:parentView:showTakeover:adContainer: the base claims the slot and answers the
    // parent view, or nil when the slot of that kind is taken.
    virtual ViewPtr getAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                              const AdPtr& adContainer);
    // renderAdView:parentView:showTakeover:adContainer: puts the network's ad on screen.
    virtual void renderAdView(const std::string& space, const ViewPtr& parentView, bool showTakeover,
                              const AdPtr& adContainer);
    // Frees the slot whose ad view shows the space (the inline one first).
    virtual void cleanupAdView(const std::string& space);
    virtual bool viewIsBanner(const ViewPtr& view, const std::string& space);
    virtual void removeBanner(const ViewPtr& view);
    // The parent view's frame size; 0 x 0 (with a line) when the application set no ad delegate.
    virtual CoreGraphics::Size getBannerDimensions(const ViewPtr& parentView);
    static std::shared_ptr<ZorvelAdDelegate> getZorvelAdDelegate();
    // What a plug-in presents from: the container's parentViewController, else the ad manager's
    // root view controller, else the delegate's tavrinRootViewController.
    static std::shared_ptr<UIKit::ViewController> rootViewControllerFor(const AdPtr& container);
    // The ad manager's root view controller, else the delegate's (the banner's own rule).
    static std::shared_ptr<UIKit::ViewController> managerOrDelegateViewController();

    // Whether the network's ad of the last request is on screen: a network failure after that
    // closes the ad instead of failing its rendering.
    bool isAdRendered() const { return m_adRendered; }

protected:
    // The slot claim of getAdView: false (with the line) when that kind of slot is taken.
    bool claimSlot(bool showTakeover, const AdPtr& adContainer);
    // How a network plug-in's request starts: nothing rendered yet, and the slot claimed.
    bool beginRequest(bool showTakeover, const AdPtr& adContainer)
    {
        m_adRendered = false;
        return claimSlot(showTakeover, adContainer);
    }
    void setAdRendered(bool rendered) { m_adRendered = rendered; }

private:
    bool m_adRendered = false;
    std::weak_ptr<ZorvelAd> m_adContainer;
    std::weak_ptr<ZorvelAd> m_adContainerInterstitial;
};
