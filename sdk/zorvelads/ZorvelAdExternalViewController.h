// The click-through browser (ZorvelAdExternalWebView) and the window it is shown in: one window
// for every browser, above the status bar, made on the first click-through and kept until
// removeWindow, which gives the key role back to the window that had it before. An ad view keeps
// one controller and shows its later click-throughs in it (loadAd). The browser turns to every
// orientation, except that on a phone a video ad's click-through is shown in landscape only.
//
//     auto browser = ZorvelAdExternalViewController::initWithAd(ad, request);
//     ...
//     browser->loadAd(ad, nextRequest);
//     ZorvelAdExternalViewController::removeWindow();
//
// Main-thread object.
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/network/URLRequest.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdExternalWebView.h"

#include <memory>

class ZorvelAdExternalViewController
    : public Foundation::Named<ZorvelAdExternalViewController, "ZorvelAdExternalViewController",
                               UIKit::ViewController> {
public:
    // initWithAd:request: the window made (when there is none) and the request loading in it.
    static std::shared_ptr<ZorvelAdExternalViewController>
    initWithAd(const std::shared_ptr<ZorvelAd>& ad, const Foundation::URLRequestPtr& request);
    ~ZorvelAdExternalViewController() override;

    // loadAd:withRequest: shows another click-through in the same browser.
    void loadAd(const std::shared_ptr<ZorvelAd>& ad, const Foundation::URLRequestPtr& request);
    void createWindow();
    // Gives the key role back to the window that had it and lets the browser's window go;
    // nothing when there is none.
    static void removeWindow();
    // The browser's window, while there is one.
    static std::shared_ptr<UIKit::Window> window();

    // The browser view fills the main screen.
    void didRotateToInterfaceOrientation();

    const std::shared_ptr<ZorvelAd>& ad() const { return m_ad; }
    const Foundation::URLRequestPtr& currentRequest() const { return m_currentRequest; }
    const std::shared_ptr<ZorvelAdExternalWebView>& extAdView() const { return m_extAdView; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(UIKit::InterfaceOrientation orientation) const override;
    UIKit::InterfaceOrientationMask supportedInterfaceOrientations() const override;

private:
    std::shared_ptr<ZorvelAd> m_ad;
    Foundation::URLRequestPtr m_currentRequest;
    std::shared_ptr<ZorvelAdExternalWebView> m_extAdView;
    Foundation::NotificationCenter::Observer m_rotationObserver;
    bool m_generatingOrientation = false;
};
