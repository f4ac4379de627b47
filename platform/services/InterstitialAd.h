// The platform's full-screen ad ("ADInterstitialAd"): an object that loads one ad of the
// network by itself and, once loaded, shows it inside a view the application gives
// (presentInView, which may be called again to move it, as after a rotation) or over a view
// controller (presentFromViewController).
//
// A new ad loads on a later turn of the main loop (its owner sets the delegate first): it fails
// with the network's "inventory unavailable" error unless the network delivers test ads
// (AdNetwork.h), when interstitialAdDidLoad tells that it can be shown. A tap on the shown ad
// asks interstitialAdActionShouldBegin (allowed unless the delegate says no), presents the
// action full screen, and interstitialAdActionDidFinish follows when the user closes it. An ad
// shown over a controller has a "Close" button of its own: it dismisses the ad, which is then
// used up. Used up or expired (unload), the ad leaves the screen and the delegate hears
// interstitialAdDidUnload.
//
//     auto ad = std::dynamic_pointer_cast<iAd::InterstitialAd>(Runtime::instantiate("ADInterstitialAd"));
//     ad->setDelegate(self);
//     ... interstitialAdDidLoad: ad->presentInView(root);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/services/detail/TestAd.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"

#include <memory>

namespace iAd {

class InterstitialAd;

class InterstitialAdDelegate {
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(const std::shared_ptr<InterstitialAd>& ad) {}
    virtual void interstitialAdDidFailWithError(const std::shared_ptr<InterstitialAd>& ad,
                                                const Foundation::ErrorPtr& error)
    {
    }
    // Not implemented: the action begins.
    virtual bool interstitialAdActionShouldBegin(const std::shared_ptr<InterstitialAd>& ad,
                                                 bool willLeaveApplication)
    {
        return true;
    }
    virtual void interstitialAdActionDidFinish(const std::shared_ptr<InterstitialAd>& ad) {}
    virtual void interstitialAdDidUnload(const std::shared_ptr<InterstitialAd>& ad) {}
};

class InterstitialAd : public Foundation::Named<InterstitialAd, "ADInterstitialAd"> {
public:
    std::shared_ptr<InterstitialAdDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<InterstitialAdDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isLoaded() const { return m_loaded; }
    bool isActionInProgress() const { return m_action.inProgress(); }

    // Shows the ad filling the container's bounds (moved there when it is shown elsewhere);
    // false, showing nothing, while no ad is loaded.
    bool presentInView(const std::shared_ptr<UIKit::View>& containerView);
    // Presents the ad full screen from the controller; nothing while no ad is loaded.
    void presentFromViewController(const std::shared_ptr<UIKit::ViewController>& viewController);

    // What the network does when the ad expires: it leaves the screen, is no longer loaded,
    // and the delegate hears interstitialAdDidUnload.
    void unload();

protected:
    void didCreate() override;

private:
    void load();
    void beginAction();
    std::shared_ptr<UIKit::View> makeAdView(const CoreGraphics::Rect& frame);

    std::weak_ptr<InterstitialAdDelegate> m_delegate;
    std::shared_ptr<UIKit::View> m_adView;
    std::weak_ptr<UIKit::ViewController> m_presented;
    detail::AdAction m_action;
    bool m_loaded = false;
};

} // namespace iAd
