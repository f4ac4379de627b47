// What an ad web view's delegate and its gmsg handlers ask of the object that opens things for
// the ad (the in-app browser, a full-screen page, the store sheet, a composer, another
// application, the publisher toolbar): the calls of HVXOpener, which implements this. The web
// view's delegate owns one, made by create(), and points it at the web view, its controller
// and its slot before every decision.
//
// Orientation codes: 1 any, 2 portrait, 3 landscape.
//
// Main-thread object.
#pragma once

#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class ViewController;
}
class HVXWebView;
class HVXSlotInterface;
class HVXDelegateManager;

class HVXOpenerInterface {
public:
    using Factory = std::function<std::shared_ptr<HVXOpenerInterface>()>;

    virtual ~HVXOpenerInterface() = default;

    // A new opener from the installed factory (the SDK's HVXOpener); none until one is installed.
    static std::shared_ptr<HVXOpenerInterface> create();
    static void setFactory(Factory factory);

    virtual void setViewController(std::weak_ptr<UIKit::ViewController> controller) = 0;
    virtual void setWebView(std::weak_ptr<HVXWebView> webView) = 0;
    virtual void setSlot(std::weak_ptr<HVXSlotInterface> slot) = 0;
    virtual std::shared_ptr<HVXSlotInterface> slot() const = 0;
    virtual void setDelegateManager(std::shared_ptr<HVXDelegateManager> manager) = 0;
    virtual void setReferringURL(std::optional<Foundation::URL> url) = 0;

    // Whether something the ad page asked for that a person would see may happen now: it takes
    // the ad page's transient activation (the in-app browser's page and native controls act for
    // the user). `opening` names it for the log line of a refusal.
    virtual bool mayOpen(const std::string& opening) const = 0;
    // Sends the user out of the application to the URL.
    virtual void openApp(const std::optional<Foundation::URL>& url) = 0;
    virtual void openBrowserToURL(const std::optional<Foundation::URL>& url,
                                  int32_t supportedOrientations) = 0;
    virtual void openWebApp(const std::optional<Foundation::URL>& url, int32_t supportedOrientations,
                            bool usingCustomClose) = 0;
    virtual void openWebAppWithHTML(const std::string& html, int32_t supportedOrientations,
                                    bool usingCustomClose) = 0;
    virtual void expandToWebAppWithSupportedOrientations(int32_t supportedOrientations,
                                                         bool usingCustomClose) = 0;
    virtual bool isInAppStoreSupported() const = 0;
    virtual void openInAppStore(const std::string& productID,
                                const std::optional<Foundation::URL>& fallback) = 0;
    virtual void openInAppPurchase(const std::string& productID, uint32_t quantity) = 0;
    virtual void openEmailComposer(const std::optional<Foundation::URL>& url) = 0;
    virtual void openSmsComposer(const std::optional<Foundation::URL>& url) = 0;
    virtual void openPublisherToolbar(const std::optional<std::string>& adUnitID,
                                      const std::string& adContent) = 0;
};
