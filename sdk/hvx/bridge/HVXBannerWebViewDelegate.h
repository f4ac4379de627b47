// The delegate of a slot's ad web view. A navigation of the shown ad while a touch of it lasts
// (its web view's transient activation) is a click (isClick): the base policy runs first (gmsg,
// mail, SMS, other schemes and MRAID links end there); otherwise the click is counted in the slot
// statistics, whose URL (perhaps with its click signal) opens in the in-app browser for an
// http(s) link, and the ad page itself never navigates. The click uses the touch up (the
// browser's opening takes it), so one touch is one click. A new window that a frame of the ad
// asks for on a touch of its own is such a click too (a frame touched before the ad may be
// clicked opens nothing). Any other navigation is judged by the base policy. The page's first
// finished load while the slot renders shows the ad (state 6, impressions pinged,
// adViewDidReceiveAd:); a failed load before that fails the request with code 2, and so does the
// page's stop for good before that (it ran away or spent its share of the main thread), saying so
// and why. A stop after the ad was shown leaves it shown until its next request: its request was
// told once.
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"

#include <memory>

class HVXBannerWebViewDelegate
    : public Foundation::Named<HVXBannerWebViewDelegate, "HVXBannerWebViewDelegate", HVXWebViewDelegate> {
public:
    // A click needs the ad shown this long (seconds) before it.
    static constexpr double MinimumClickDelay = 0.15;

    explicit HVXBannerWebViewDelegate(std::weak_ptr<HVXSlotInterface> slot);

    std::shared_ptr<HVXSlotInterface> slot() const { return m_slot.lock(); }
    // The slot shows its ad (state 6) since at least MinimumClickDelay, the navigation is
    // neither back/forward nor a reload, and a touch of the ad since it was shown has not been
    // used up (the web view has a transient activation).
    bool isClick(UIKit::WebViewNavigationType navigationType) const;

    bool webViewShouldStartLoadWithRequest(UIKit::WebView& webView, const Foundation::URLRequestPtr& request,
                                           UIKit::WebViewNavigationType navigationType) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;

protected:
    bool loadsChildFramesWindow(HVXWebView& webView, const Foundation::URL& url) override;

private:
    // The click on `url`: counted in the slot statistics and opened in the in-app browser (an
    // http(s) address), else only counted, taking the touch; `pageURL` is the ad's page.
    void click(HVXWebView& webView, HVXSlotInterface& slot, const Foundation::URL& url,
               const std::optional<Foundation::URL>& pageURL);

    std::weak_ptr<HVXSlotInterface> m_slot;
};
