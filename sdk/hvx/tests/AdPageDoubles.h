// Test doubles of the ad web views' neighbours: an opener that writes down each call as one
// line ("openApp itms-apps://...", "openBrowserToURL http://... 3") and a slot whose state,
// statistics and callbacks a test sets and reads.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Thread.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/views/HVXOpenerInterface.h"

#include <string>
#include <vector>

namespace Testing {

class RecordingOpener : public HVXOpenerInterface {
public:
    std::vector<std::string> calls;
    std::weak_ptr<HVXSlotInterface> slotRef;
    std::weak_ptr<HVXWebView> webViewRef;
    std::optional<Foundation::URL> referringURL;
    bool storeSupported = true;

    // Installs a factory that makes openers recording into `last`.
    static void install(std::shared_ptr<RecordingOpener>* last)
    {
        HVXOpenerInterface::setFactory([last] {
            *last = std::make_shared<RecordingOpener>();
            return *last;
        });
    }

    static std::string text(const std::optional<Foundation::URL>& url)
    {
        return url ? url->absoluteString() : "(none)";
    }
    void setViewController(std::weak_ptr<UIKit::ViewController>) override {}
    void setWebView(std::weak_ptr<HVXWebView> webView) override { webViewRef = std::move(webView); }
    void setSlot(std::weak_ptr<HVXSlotInterface> slot) override { slotRef = std::move(slot); }
    std::shared_ptr<HVXSlotInterface> slot() const override { return slotRef.lock(); }
    void setDelegateManager(std::shared_ptr<HVXDelegateManager>) override {}
    void setReferringURL(std::optional<Foundation::URL> url) override { referringURL = std::move(url); }
    void openApp(const std::optional<Foundation::URL>& url) override
    {
        calls.push_back("openApp " + text(url));
    }
    void openBrowserToURL(const std::optional<Foundation::URL>& url, int32_t o) override
    {
        calls.push_back("openBrowserToURL " + text(url) + " " + std::to_string(o));
    }
    void openWebApp(const std::optional<Foundation::URL>& url, int32_t o, bool custom) override
    {
        calls.push_back("openWebApp " + text(url) + " " + std::to_string(o) + " " + std::to_string(custom));
    }
    void openWebAppWithHTML(const std::string& html, int32_t o, bool custom) override
    {
        calls.push_back("openWebAppWithHTML " + html + " " + std::to_string(o) + " " +
                        std::to_string(custom));
    }
    void expandToWebAppWithSupportedOrientations(int32_t o, bool custom) override
    {
        calls.push_back("expand " + std::to_string(o) + " " + std::to_string(custom));
    }
    bool isInAppStoreSupported() const override { return storeSupported; }
    // As the opener does: the ad page's touch, used up.
    bool mayOpen(const std::string& opening) const override
    {
        auto web = webViewRef.lock();
        return !web || web->consumeTransientActivation(opening);
    }
    void openInAppStore(const std::string& productID, const std::optional<Foundation::URL>& fallback) override
    {
        calls.push_back("openInAppStore " + productID + " " + text(fallback));
    }
    void openInAppPurchase(const std::string& productID, uint32_t quantity) override
    {
        calls.push_back("openInAppPurchase " + productID + " " + std::to_string(quantity));
    }
    void openEmailComposer(const std::optional<Foundation::URL>& url) override
    {
        calls.push_back("openEmailComposer " + text(url));
    }
    void openSmsComposer(const std::optional<Foundation::URL>& url) override
    {
        calls.push_back("openSmsComposer " + text(url));
    }
    void openPublisherToolbar(const std::optional<std::string>& unit, const std::string& content) override
    {
        calls.push_back("openPublisherToolbar " + unit.value_or("(none)") + " " + content);
    }
};

class FakeSlot : public Foundation::Named<FakeSlot, "FakeSlot">, public HVXSlotInterface {
public:
    int stateValue = 0;
    double shownAt = 0;
    std::shared_ptr<HVXWebView> view;
    bool interstitial = false;
    std::shared_ptr<HVXSlotStatistics> stats = std::make_shared<HVXSlotStatistics>();
    int32_t orientations = 2;
    Foundation::Array trackingURLs;
    bool mraid = false;
    bool mraidSetOffMain = false;
    std::vector<std::string> callbacks;
    std::string unitID = "kelmora_banner";

    int state() const override { return stateValue; }
    void setState(int state) override { stateValue = state; }
    double timeLastLoaded() const override { return shownAt; }
    std::shared_ptr<HVXWebView> webView() const override { return view; }
    bool isInterstitial() const override { return interstitial; }
    std::shared_ptr<HVXDelegateManager> delegateManager() const override { return nullptr; }
    std::shared_ptr<HVXSlotStatistics> slotStats() const override { return stats; }
    int32_t supportedOrientations() const override { return orientations; }
    Foundation::Array pendingTrackingURLs() const override { return trackingURLs; }
    std::shared_ptr<HVXRequest> request() const override { return nullptr; }
    bool isMRAID() const override { return mraid; }
    std::vector<Foundation::URL> pendingClickURLs() const override { return {}; }
    const std::string& adUnitID() const override { return unitID; }
    void setIsMRAID(bool isMRAID) override
    {
        mraid = isMRAID;
        mraidSetOffMain = mraidSetOffMain || !Foundation::Thread::isMainThread();
    }
    void didReceiveAd() override { callbacks.push_back("didReceiveAd"); }
    void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error) override
    {
        callbacks.push_back("didFail " + std::to_string(error->code()));
    }
    void didReceiveAppEvent(const std::string& name, const std::optional<std::string>& info) override
    {
        callbacks.push_back("appEvent " + name + " " + info.value_or("(none)"));
    }
};

} // namespace Testing
