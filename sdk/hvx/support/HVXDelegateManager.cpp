#include "sdk/hvx/support/HVXDelegateManager.h"

#include "platform/foundation/Thread.h"

void HVXDelegateManager::dispatchSynchronouslyOnMainThreadWithBlock(const std::function<void()>& block)
{
    // The manager stays alive while its block runs, wherever the last reference goes.
    auto keep = self<HVXDelegateManager>();
    if (Foundation::Thread::isMainThread()) {
        block();
        return;
    }
    Foundation::Thread::performOnMain([keep, block] { block(); }, true);
}

void HVXDelegateManager::didReceiveAd()
{
    dispatchSynchronouslyOnMainThreadWithBlock([this] {
        if (auto delegate = bannerDelegate())
            delegate->adViewDidReceiveAd(adView());
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialDidReceiveAd(interstitial());
        if (auto delegate = interstitialDelegate())
            delegate->interstitialDidReceiveAd(interstitial());
    });
}

void HVXDelegateManager::didFailToReceiveAdWithError(const Foundation::ErrorPtr& error)
{
    dispatchSynchronouslyOnMainThreadWithBlock([this, error] {
        if (auto delegate = bannerDelegate())
            delegate->adViewDidFailToReceiveAdWithError(adView(), error);
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialDidFailToReceiveAdWithError(interstitial(), error);
        if (auto delegate = interstitialDelegate())
            delegate->interstitialDidFailToReceiveAdWithError(interstitial(), error);
    });
}

void HVXDelegateManager::willPresentScreen()
{
    dispatchSynchronouslyOnMainThreadWithBlock([this] {
        if (auto delegate = bannerDelegate())
            delegate->adViewWillPresentScreen(adView());
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialWillPresentScreen(interstitial());
        if (auto delegate = interstitialDelegate())
            delegate->interstitialWillPresentScreen(interstitial());
    });
}

void HVXDelegateManager::willDismissScreen()
{
    dispatchSynchronouslyOnMainThreadWithBlock([this] {
        if (auto delegate = bannerDelegate())
            delegate->adViewWillDismissScreen(adView());
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialWillDismissScreen(interstitial());
        if (auto delegate = interstitialDelegate())
            delegate->interstitialWillDismissScreen(interstitial());
    });
}

void HVXDelegateManager::didDismissScreen()
{
    dispatchSynchronouslyOnMainThreadWithBlock([this] {
        if (auto delegate = bannerDelegate())
            delegate->adViewDidDismissScreen(adView());
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialDidDismissScreen(interstitial());
        if (auto delegate = interstitialDelegate())
            delegate->interstitialDidDismissScreen(interstitial());
    });
}

void HVXDelegateManager::willLeaveApplication()
{
    dispatchSynchronouslyOnMainThreadWithBlock([this] {
        if (auto delegate = bannerDelegate())
            delegate->adViewWillLeaveApplication(adView());
        if (auto delegate = sdkInterstitialDelegate())
            delegate->interstitialWillLeaveApplication(interstitial());
        if (auto delegate = interstitialDelegate())
            delegate->interstitialWillLeaveApplication(interstitial());
    });
}

void HVXDelegateManager::didReceiveInAppPurchase(const std::shared_ptr<HVXInAppPurchase>& purchase)
{
    dispatchSynchronouslyOnMainThreadWithBlock([this, purchase] {
        if (auto delegate = inAppPurchaseDelegate())
            delegate->didReceiveInAppPurchase(purchase);
    });
}

void HVXDelegateManager::adViewDidReceiveAppEvent(const std::shared_ptr<HVXBannerView>& view,
                                                  const std::string& name,
                                                  const std::optional<std::string>& info)
{
    if (auto delegate = appEventDelegate())
        delegate->adViewDidReceiveAppEvent(view, name, info);
}

void HVXDelegateManager::interstitialDidReceiveAppEvent(const std::shared_ptr<HVXInterstitial>& interstitial,
                                                        const std::string& name,
                                                        const std::optional<std::string>& info)
{
    if (auto delegate = appEventDelegate())
        delegate->interstitialDidReceiveAppEvent(interstitial, name, info);
}

void HVXDelegateManager::didActivateAd()
{
    if (auto delegate = swipeDelegate())
        delegate->adViewDidActivateAd(adView());
}

void HVXDelegateManager::didDeactivatedAd()
{
    if (auto delegate = swipeDelegate())
        delegate->adViewDidDeactivateAd(adView());
}
