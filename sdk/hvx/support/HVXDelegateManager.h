// The one road from a slot to the application: every banner and interstitial event goes
// through the slot's manager, which passes it to whichever delegates are set (the banner's,
// the SDK's own application-open listener, then the application's interstitial delegate).
// Delegates are held weakly and kept alive only around their own callback.
//
// The six ad events and the purchase offer always reach the delegates on the main thread:
// called there they run at once, called elsewhere they are carried onto the main thread and
// the caller waits until the delegates have run. App events and the swipe events are passed
// on the calling thread.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "sdk/hvx/HVXAppEventDelegate.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXInAppPurchaseDelegate.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXSwipeableBannerViewDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class HVXBannerView;
class HVXInterstitial;
class HVXInAppPurchase;

class HVXDelegateManager : public Foundation::Named<HVXDelegateManager, "HVXDelegateManager"> {
public:
    std::shared_ptr<HVXBannerViewDelegate> bannerDelegate() const { return m_bannerDelegate.lock(); }
    void setBannerDelegate(std::weak_ptr<HVXBannerViewDelegate> delegate)
    {
        m_bannerDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXBannerView> adView() const { return m_adView.lock(); }
    void setAdView(std::weak_ptr<HVXBannerView> view) { m_adView = std::move(view); }
    std::shared_ptr<HVXInterstitialDelegate> interstitialDelegate() const
    {
        return m_interstitialDelegate.lock();
    }
    void setInterstitialDelegate(std::weak_ptr<HVXInterstitialDelegate> delegate)
    {
        m_interstitialDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXInterstitial> interstitial() const { return m_interstitial.lock(); }
    void setInterstitial(std::weak_ptr<HVXInterstitial> interstitial)
    {
        m_interstitial = std::move(interstitial);
    }
    // The SDK's own listener (the application-open interstitial's controller), told before the
    // application's interstitial delegate.
    std::shared_ptr<HVXInterstitialDelegate> sdkInterstitialDelegate() const
    {
        return m_sdkInterstitialDelegate.lock();
    }
    void setSdkInterstitialDelegate(std::weak_ptr<HVXInterstitialDelegate> delegate)
    {
        m_sdkInterstitialDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXAppEventDelegate> appEventDelegate() const { return m_appEventDelegate.lock(); }
    void setAppEventDelegate(std::weak_ptr<HVXAppEventDelegate> delegate)
    {
        m_appEventDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXSwipeableBannerViewDelegate> swipeDelegate() const { return m_swipeDelegate.lock(); }
    void setSwipeDelegate(std::weak_ptr<HVXSwipeableBannerViewDelegate> delegate)
    {
        m_swipeDelegate = std::move(delegate);
    }
    std::shared_ptr<HVXInAppPurchaseDelegate> inAppPurchaseDelegate() const
    {
        return m_inAppPurchaseDelegate.lock();
    }
    void setInAppPurchaseDelegate(std::weak_ptr<HVXInAppPurchaseDelegate> delegate)
    {
        m_inAppPurchaseDelegate = std::move(delegate);
    }

    void didReceiveAd();
    void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error);
    void willPresentScreen();
    void willDismissScreen();
    void didDismissScreen();
    void willLeaveApplication();
    void didReceiveInAppPurchase(const std::shared_ptr<HVXInAppPurchase>& purchase);
    void adViewDidReceiveAppEvent(const std::shared_ptr<HVXBannerView>& view, const std::string& name,
                                  const std::optional<std::string>& info);
    void interstitialDidReceiveAppEvent(const std::shared_ptr<HVXInterstitial>& interstitial,
                                        const std::string& name, const std::optional<std::string>& info);
    void didActivateAd();
    // As spelled by the interface the overlay calls.
    void didDeactivatedAd();

    // Runs the block on the main thread: at once there, else there while the caller waits.
    void dispatchSynchronouslyOnMainThreadWithBlock(const std::function<void()>& block);

private:
    std::weak_ptr<HVXBannerViewDelegate> m_bannerDelegate;
    std::weak_ptr<HVXBannerView> m_adView;
    std::weak_ptr<HVXInterstitialDelegate> m_interstitialDelegate;
    std::weak_ptr<HVXInterstitial> m_interstitial;
    std::weak_ptr<HVXInterstitialDelegate> m_sdkInterstitialDelegate;
    std::weak_ptr<HVXAppEventDelegate> m_appEventDelegate;
    std::weak_ptr<HVXSwipeableBannerViewDelegate> m_swipeDelegate;
    std::weak_ptr<HVXInAppPurchaseDelegate> m_inAppPurchaseDelegate;
};
