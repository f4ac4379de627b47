// The delegate of a full-screen ad page (a web app, an interstitial, an expanded banner): the
// base policy with the "customClose" handler, and, for an interstitial's screen, its slot's
// "appEvent" handler. It times the landing page's load ("plpl", then "plpd") in the slot's
// statistics and sends the page "onshow" once, after both the controller asked for it
// (setPendingOnShow) and the page finished loading, in whichever order they come.
//
// Main-thread object.
#pragma once

#include "sdk/hvx/bridge/HVXWebViewDelegate.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"

#include <memory>

class HVXWebView;

// What the full-screen controller's companion offers its page's delegate.
class HVXWebAppDelegateHost {
public:
    virtual ~HVXWebAppDelegateHost() = default;
    virtual std::shared_ptr<HVXWebView> webView() const = 0;
    // The slot whose statistics time the page (none: nothing is timed).
    virtual std::shared_ptr<HVXSlotInterface> slot() const = 0;
    // The interstitial's slot when the screen shows an interstitial, else none.
    virtual std::shared_ptr<HVXSlotInterface> interstitialSlot() const = 0;
};

class HVXWebAppWebViewDelegate
    : public Foundation::Named<HVXWebAppWebViewDelegate, "HVXWebAppWebViewDelegate", HVXWebViewDelegate> {
public:
    explicit HVXWebAppWebViewDelegate(std::weak_ptr<HVXWebAppDelegateHost> webAppPrivate);

    bool pendingOnShow() const { return m_pendingOnShow; }
    void setPendingOnShow(bool pending);
    // Sends "onshow" when it is pending and was not sent yet.
    void postOnShowEvent();

    void webViewDidStartLoad(UIKit::WebView& webView) override;
    void webViewDidFinishLoad(UIKit::WebView& webView) override;

private:
    std::weak_ptr<HVXWebAppDelegateHost> m_webAppPrivate;
    bool m_pendingOnShow = false;
    bool m_calledOnShow = false;
};
