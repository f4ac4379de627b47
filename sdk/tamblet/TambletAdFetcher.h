// How every ad unit gets its ad: a fetcher of the unit's kind posts the device document to the
// unit's fetch URL, takes only a 200 reply (the other statuses become fixed texts), reads the ad
// object under its kind's key into a TambletAdModel and prepares it, then calls exactly one of
// its two blocks once, on the main thread, with the fetch's analytics events (the fetch event,
// then one asset event per downloaded image). Errors the SDK makes itself carry their text as the
// domain and -1 as the code.
//
//     auto fetcher = std::make_shared<TambletLinkAdFetcher>();
//     fetcher->fetch(manager->fetchURLforAdUnit(1, std::nullopt),
//         [](const std::shared_ptr<TambletAdModel>& model, const TambletAdFetcher::Analytics&) { ... },
//         [](const Foundation::ErrorPtr& error, const TambletAdFetcher::Analytics&) { ... });
//
// Fetchers are made shared (std::make_shared); a fetcher serves one fetch and keeps itself alive
// until its request and downloads have answered. A web ad's fetcher must be kept by its unit until
// its page has loaded or failed.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/webview/WebViewDelegate.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletAnalyticsEvent.h"
#include "sdk/tamblet/TambletDeviceInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TambletAdFetcher : public Foundation::Named<TambletAdFetcher, "TambletAdFetcher"> {
public:
    using Analytics = std::vector<std::shared_ptr<TambletAnalyticsEvent>>;
    using ReceivedBlock =
        std::function<void(const std::shared_ptr<TambletAdModel>& model, const Analytics& analytics)>;
    using NotReceivedBlock =
        std::function<void(const Foundation::ErrorPtr& error, const Analytics& analytics)>;

    static constexpr const char* ReadFailure = "Could not read server response.";
    // A web ad whose page was stopped for good (it ran away, or spent the share of the main thread
    // its frames draw on): the error's domain, its description naming the reason.
    static constexpr const char* PageStoppedFailure = "The ad's page was stopped.";
    static constexpr const char* SessionWarning =
        "WARNING: USING ADS WITHOUT STARTING A SESSION COULD PRODUCE UNPREDICTED BEHAVIOUR!";

    TambletAdFetcher() = default;
    // The delegate hears of non-200 replies; the SDK's units give none.
    explicit TambletAdFetcher(std::shared_ptr<TambletAdsDelegate> delegate) : m_delegate(std::move(delegate))
    {
    }

    // Posts the device document to `url` (nothing: the session was not started, and the request
    // fails with "URL not found.").
    void fetch(const std::optional<std::string>& url, ReceivedBlock onAdReceived,
               NotReceivedBlock onAdNotReceived);
    // Reads a 200 reply and prepares its ad; each kind of fetcher has its own.
    virtual void buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                               const NotReceivedBlock& onAdNotReceived);

    // The ad object of a reply under this kind's key, when it is an object with a "links" array.
    virtual std::optional<Foundation::Value> adFromData(const Foundation::Data& body) const;
    // A model filled from an ad object as this kind reads it.
    virtual std::shared_ptr<TambletAdModel> modelFromAd(const Foundation::Value& ad) const;

    static std::optional<Foundation::Value> createDictionaryFrom(const Foundation::Data& data);
    static std::optional<std::string> getUrl(const Foundation::Array& links, std::string_view rel);
    bool isResponseOK(const Foundation::HTTPURLResponsePtr& response) const;
    static int statusFromResponse(const Foundation::HTTPURLResponsePtr& response);
    // Sets and logs the status's text and tells the delegate.
    void handleResponseWithoutAds(const Foundation::HTTPURLResponsePtr& response);
    static std::string textForStatus(int status);
    static Foundation::ErrorPtr createError(const std::string& text);
    // Only a fetcher's first error reaches the block.
    void dispatchError(const Foundation::ErrorPtr& error, const NotReceivedBlock& onAdNotReceived);
    void didFailWithError(const Foundation::ErrorPtr& error);
    void logMessage(const std::string& text) const;
    bool sessionNotFound();

    const std::shared_ptr<TambletAdsDelegate>& delegate() const { return m_delegate; }
    const std::optional<std::string>& errorMessage() const { return m_errorMessage; }
    bool hasError() const { return m_hasError; }
    const Analytics& analytics() const { return m_analytics; }

protected:
    // The ad object under `key` (the last element when it is an array), or nothing.
    static std::optional<Foundation::Value> adUnder(const Foundation::Data& body, std::string_view key,
                                                    bool lastOfArray);
    // The links, click manner and store item every kind reads.
    static void fillFromAd(const Foundation::Value& ad, TambletAdModel& model, bool withMarketId);
    // The ad object, or nothing after the read failure was dispatched.
    std::optional<Foundation::Value> readAd(const Foundation::Data& body,
                                            const NotReceivedBlock& onAdNotReceived);
    // Reads the ad and hands its model over at once (ads without content).
    void handOver(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                  const NotReceivedBlock& onAdNotReceived);

    Analytics m_analytics;

private:
    std::shared_ptr<TambletAdsDelegate> m_delegate;
    std::optional<std::string> m_errorMessage;
    bool m_hasError = false;
    TambletDeviceInfo m_deviceInfo;
};

// Fetchers whose ad has content to prepare before it is shown: the images of a native ad, or the
// page of a web ad loaded in a web view of their own. Pages and images are fetched only from
// http and https links. A web ad is handed over at its page's first finished load and fails at
// its page's failure or its stop for good (PageStoppedFailure); a load of the page cancelled by
// the page's own navigation (a page reloading itself) is neither: the load that replaced it ends
// the fetch.
class TambletContentAdFetcher : public TambletAdFetcher, public UIKit::WebViewDelegate {
public:
    using TambletAdFetcher::TambletAdFetcher;

    // Show and close lists and times of the ad's "animation"; the parallax delta when asked.
    static void obtainAnimations(const Foundation::Value& ad, TambletAdModel& model, bool withParallax);

    void webViewDidFinishLoad(UIKit::WebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::WebView& webView, const Foundation::ErrorPtr& error) override;
    // Fails the fetch with PageStoppedFailure, described as "The ad's page was stopped: <reason>."
    void webViewDidStopPage(UIKit::WebView& webView, const std::string& reason) override;

    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::optional<std::string>& adURL() const { return m_adURL; }
    const std::optional<std::string>& dspUrl() const { return m_dspUrl; }
    const std::optional<std::string>& dspHtml() const { return m_dspHtml; }
    const std::shared_ptr<UIKit::WebView>& webview() const { return m_webview; }

protected:
    // Keeps the model and the page links of the ad and answers the ad object; nothing after the
    // read failure was dispatched.
    std::optional<Foundation::Value> readContentAd(const Foundation::Data& body,
                                                   const NotReceivedBlock& onAdNotReceived);
    // A native ad has no page link.
    bool isNative() const { return !m_adURL && !m_dspUrl && !m_dspHtml; }
    // Loads the page of a web ad in a new web view of that frame.
    void loadWebAd(const CoreGraphics::Rect& frame, const ReceivedBlock& onAdReceived,
                   const NotReceivedBlock& onAdNotReceived);
    // Downloads an asset through the cache; the answer's asset event is appended to analytics.
    void download(const std::optional<std::string>& url,
                  std::function<void(const std::shared_ptr<UIKit::Image>& image)> answer);

    std::shared_ptr<TambletAdModel> m_model;
    std::optional<std::string> m_adURL;
    std::optional<std::string> m_dspUrl;
    std::optional<std::string> m_dspHtml;
    std::shared_ptr<UIKit::WebView> m_webview;
    ReceivedBlock m_onAdReceivedHandler;
    NotReceivedBlock m_onAdNotReceived;

private:
    void endWebLoad();
    // The web ad is not handed over: the fetch ends with `error`, and its view tells it no more.
    void failWebLoad(UIKit::WebView& webView, const Foundation::ErrorPtr& error);
};

// The link's and the button's ad ("anchor"): links only, handed over at once.
class TambletLinkAdFetcher
    : public Foundation::Named<TambletLinkAdFetcher, "TambletLinkAdFetcher", TambletAdFetcher> {
public:
    static constexpr const char* Key = "anchor";
    using Named::Named;

    void buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                       const NotReceivedBlock& onAdNotReceived) override
    {
        handOver(body, onAdReceived, onAdNotReceived);
    }
    std::optional<Foundation::Value> adFromData(const Foundation::Data& body) const override
    {
        return adUnder(body, Key, false);
    }
};

// The popup's ad ("pop_up"): its message and links, handed over at once.
class TambletPopupAdFetcher
    : public Foundation::Named<TambletPopupAdFetcher, "TambletPopupAdFetcher", TambletAdFetcher> {
public:
    static constexpr const char* Key = "pop_up";
    using Named::Named;

    void buildFromData(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                       const NotReceivedBlock& onAdNotReceived) override
    {
        handOver(body, onAdReceived, onAdNotReceived);
    }
    std::optional<Foundation::Value> adFromData(const Foundation::Data& body) const override
    {
        return adUnder(body, Key, false);
    }
    std::shared_ptr<TambletAdModel> modelFromAd(const Foundation::Value& ad) const override;
};
