// What the ad web views' delegates, the gmsg handlers, the opener and the "mraid.js"
// interceptor read and change of the slot that shows an ad (HVXSlot implements it): its state,
// when its ad was shown, its web view, statistics, trackers and supported orientations, whether
// the ad is an MRAID ad, and the application callbacks its delegate manager sends.
//
// States: 0 idle, 1 aborted before fetching, 2 started, 3 reading the script's answer,
// 4 fetching, 5 rendering, 6 ready (shown), 7 failed, 8 shut down.
//
// Main-thread object (isMRAID is set on the main thread too).
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXWebView;
class HVXSlotStatistics;
class HVXDelegateManager;
class HVXRequest;

class HVXSlotInterface {
public:
    static constexpr int StateRendering = 5;
    static constexpr int StateReady = 6;
    static constexpr int StateFailed = 7;

    virtual ~HVXSlotInterface() = default;

    virtual int state() const = 0;
    virtual void setState(int state) = 0;
    // HVXTiming::counter() when the ad was last marked shown.
    virtual double timeLastLoaded() const = 0;
    virtual std::shared_ptr<HVXWebView> webView() const = 0;
    virtual bool isInterstitial() const = 0;
    virtual std::shared_ptr<HVXDelegateManager> delegateManager() const = 0;
    virtual std::shared_ptr<HVXSlotStatistics> slotStats() const = 0;
    virtual int32_t supportedOrientations() const = 0;
    // The impression URLs of the ad being shown.
    virtual Foundation::Array pendingTrackingURLs() const = 0;
    virtual std::shared_ptr<HVXRequest> request() const = 0;
    virtual bool isMRAID() const = 0;
    virtual void setIsMRAID(bool isMRAID) = 0;
    // The click trackers of the ad being shown (the opener pings them on every opening) and the
    // unit identifier (the publisher toolbar's default).
    virtual std::vector<Foundation::URL> pendingClickURLs() const = 0;
    virtual const std::string& adUnitID() const = 0;

    // Through the slot's delegate manager: adViewDidReceiveAd: (or the interstitial's),
    // ...didFailToReceiveAdWithError:, and adView:didReceiveAppEvent:withInfo: (or
    // interstitial:didReceiveAppEvent:withInfo:) with the slot's ad view or interstitial.
    virtual void didReceiveAd() = 0;
    virtual void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error) = 0;
    virtual void didReceiveAppEvent(const std::string& name, const std::optional<std::string>& info) = 0;
};
