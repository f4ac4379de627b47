// Opens what an ad asks for, outside its own web view: another application, the in-app browser,
// a full-screen web page or the expanded ad, the store sheet, the mail and message composers,
// an in-app purchase handed to the application, or the publisher toolbar. Each SDK web view's
// delegate owns one opener and sets its view controller (where screens are presented from),
// web view and slot before it decides a navigation.
//
// Every opening is reported: the slot's pending click URLs are pinged, then the delegate hears
// didOpenInApplication or didLeaveApplication. Openings that need a view controller do nothing
// (and report nothing) without one or without their main argument.
//
// Every opening an ad's page asks for (leaving the application, the browser, a full-screen page,
// the expansion, the store sheet, a purchase, a composer) takes the web view's transient
// activation (UIKit::WebView): it goes ahead only on a touch of the ad, and uses the touch up,
// so one touch opens one thing once and pings the click trackers once. Without one it does
// nothing, and the refusal is logged once per page. The in-app browser's page and native
// controls (no web view) act for the user and take none; a store sheet that fails to load
// leaves for its fallback URL on the touch its opening took.
//
//     opener->setViewController(rootController);
//     opener->openBrowserToURL(url, 1);   // presents an HVXBrowserController
//
// Main-thread object.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/StoreProductViewController.h"
#include "sdk/hvx/views/HVXOpenerInterface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ViewController;
}
class HVXDelegateManager;
class HVXOpenerDelegate;
class HVXSlotInterface;
class HVXWebView;
class HVXWebAppViewController;

class HVXOpener : public Foundation::Named<HVXOpener, "HVXOpener">,
                  public HVXOpenerInterface,
                  public MessageUI::MailComposeViewControllerDelegate,
                  public MessageUI::MessageComposeViewControllerDelegate,
                  public StoreKit::StoreProductViewControllerDelegate {
public:
    // How long a composer waits for a full-screen ad's view to appear before it tries again.
    static constexpr double ComposerRetrySeconds = 0.25;

    HVXOpener();
    ~HVXOpener() override;

    // Installs the opener as what every SDK web view's delegate makes (HVXOpenerInterface).
    static void registerClasses();

    const std::shared_ptr<HVXDelegateManager>& delegateManager() const { return m_delegateManager; }
    void setDelegateManager(std::shared_ptr<HVXDelegateManager> manager) override
    {
        m_delegateManager = std::move(manager);
    }
    std::shared_ptr<UIKit::ViewController> viewController() const { return m_viewController.lock(); }
    void setViewController(std::weak_ptr<UIKit::ViewController> controller) override
    {
        m_viewController = std::move(controller);
    }
    const std::optional<Foundation::URL>& referringURL() const { return m_referringURL; }
    void setReferringURL(std::optional<Foundation::URL> url) override { m_referringURL = std::move(url); }
    std::shared_ptr<HVXWebView> webView() const { return m_webView.lock(); }
    void setWebView(std::weak_ptr<HVXWebView> webView) override { m_webView = std::move(webView); }
    std::shared_ptr<HVXSlotInterface> slot() const override { return m_slot.lock(); }
    void setSlot(std::weak_ptr<HVXSlotInterface> slot) override { m_slot = std::move(slot); }
    bool didOpenAnotherApplication() const { return m_didOpenAnotherApplication; }
    void setDidOpenAnotherApplication(bool opened) { m_didOpenAnotherApplication = opened; }
    std::shared_ptr<HVXOpenerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HVXOpenerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Sends the user to the URL outside the application (the platform opens it on the next turn
    // of the main loop, after the reports).
    void openApp(const std::optional<Foundation::URL>& url) override;
    void openBrowserToURL(const std::optional<Foundation::URL>& url, int32_t supportedOrientations) override;
    void openWebApp(const std::optional<Foundation::URL>& url, int32_t supportedOrientations,
                    bool usingCustomClose) override;
    void openWebAppWithHTML(const std::string& html, int32_t supportedOrientations,
                            bool usingCustomClose) override;
    // Nothing when the view controller is itself one of the SDK's full-screen controllers.
    void expandToWebAppWithSupportedOrientations(int32_t supportedOrientations,
                                                 bool usingCustomClose) override;
    // Makes (does not present) a full-screen controller around the web view (or its own).
    std::shared_ptr<HVXWebAppViewController> overlayWithWebView(std::shared_ptr<HVXWebView> webView,
                                                                int32_t orientations, bool usingCustomClose);
    // The store sheet for the product, or openApp with the fallback when there is none or the
    // product does not load.
    void openInAppStore(const std::string& productID,
                        const std::optional<Foundation::URL>& fallbackURL) override;
    void openInAppPurchase(const std::string& productID, uint32_t quantity) override;
    void openEmailComposer(const std::optional<Foundation::URL>& url) override;
    void openSmsComposer(const std::optional<Foundation::URL>& url) override;
    void openPublisherToolbar(const std::optional<std::string>& adUnitID,
                              const std::string& adContent) override;
    // The platform has the store sheet ("SKStoreProductViewController").
    bool isInAppStoreSupported() const override;
    // Takes the ad page's transient activation (see above).
    bool mayOpen(const std::string& opening) const override;

    // Presents a composer from the view controller; while that is a full-screen ad whose view has
    // not appeared yet, tries again every ComposerRetrySeconds, and gives up once that
    // controller is dismissed or gone.
    void presentComposerController(const std::shared_ptr<UIKit::ViewController>& composer);

    // The platform's delegate callbacks: each dismisses its screen.
    void
    mailComposeControllerDidFinish(const std::shared_ptr<MessageUI::MailComposeViewController>& controller,
                                   MessageUI::MailComposeResult result,
                                   const Foundation::ErrorPtr& error) override;
    void messageComposeViewControllerDidFinish(
        const std::shared_ptr<MessageUI::MessageComposeViewController>& controller,
        MessageUI::MessageComposeResult result) override;
    void productViewControllerDidFinish(
        const std::shared_ptr<StoreKit::StoreProductViewController>& controller) override;

private:
    // The click pings, then the delegate.
    void didOpen();
    void didOpenInApp();
    void didOpenExternalApp();
    // A view controller and the main argument are there.
    bool checkStateWithParamter(bool hasParameter) const;
    // Leaves the application for the URL (openApp once the opening is allowed).
    void leave(const std::optional<Foundation::URL>& url);
    void dismissPresented(const std::shared_ptr<UIKit::ViewController>& controller);
    void presentFullScreen(const std::shared_ptr<HVXWebAppViewController>& controller);

    std::shared_ptr<HVXDelegateManager> m_delegateManager;
    std::weak_ptr<UIKit::ViewController> m_viewController;
    std::optional<Foundation::URL> m_referringURL;
    std::weak_ptr<HVXWebView> m_webView;
    std::weak_ptr<HVXSlotInterface> m_slot;
    bool m_didOpenAnotherApplication = false;
    std::weak_ptr<HVXOpenerDelegate> m_delegate;
};
