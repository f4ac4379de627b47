// The click road of every ad unit: a redirector reports one click to the ad server by posting to
// the ad's click URL, learns from the answer where the click leads, and opens it: the store sheet
// for the promoted application (when the platform has one and the ad names its store item), the
// system's handling of the URL, or the SDK's in-app browser. An ad that asks not to follow
// redirects through the HTTP client is clicked in a hidden web view instead.
//
//     auto redirector = TambletAdRedirector::initWithModel(model);
//     redirector->openStoreOnSuccess([](const TambletAdRedirector::Events& events) { ... },
//                                    [](const Foundation::ErrorPtr& error, const auto& events) { ... },
//                                    model->openInside, model->appOrSite, model->followRedirect);
//
// One redirector serves one click. At most one block is called, once, on the main thread, with the
// click's analytics event (completed); the redirector keeps itself alive until then.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletAdModel.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletAnalyticsEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TambletStoreController;

class TambletAdRedirector : public Foundation::Named<TambletAdRedirector, "TambletAdRedirector"> {
public:
    using Events = TambletAdFetcher::Analytics;
    using SuccessBlock = std::function<void(const Events& events)>;
    using FailureBlock = std::function<void(const Foundation::ErrorPtr& error, const Events& events)>;

    // Posted, with the redirector as object, as soon as the store sheet is asked to open.
    static constexpr const char* DidOpenStoreNotification = "TambletStoreHandlerDidOpenStoreNotification";
    static constexpr const char* NoAdsFormat =
        "No Ads available for this device/country at this moment (%zd)";
    static constexpr const char* RedirectErrorFormat = "Error while redirecting to the store (%zd)";
    static constexpr const char* NoURLMessage = "No iTunes url";

    static std::shared_ptr<TambletAdRedirector> initWithModel(std::shared_ptr<TambletAdModel> model);

    // The click: posts to the model's click URL (through the HTTP client when `followRedirect`,
    // else through a hidden web view) and opens where the answer leads.
    void openStoreOnSuccess(SuccessBlock onSuccess, FailureBlock onFailure, bool openInside,
                            const std::string& appOrSite, bool followRedirect);
    void openStoreInside(bool openInside, const std::string& appOrSite, bool followRedirect);

    // Keeps the status on the click event; 200, 302 and 303 pass, anything else fails.
    bool isRedirectOk(const Foundation::HTTPURLResponsePtr& response, const FailureBlock& onFailure);
    static uint64_t statusFromResponse(const Foundation::HTTPURLResponsePtr& response);
    // Opens the destination: the store sheet, the system, or the in-app browser.
    void openUrl(const std::optional<Foundation::URL>& url, const SuccessBlock& onSuccess,
                 const FailureBlock& onFailure, bool openInside, const std::string& appOrSite);
    // An error whose domain is the message, code -1, then as didFailWithError.
    void didFailWithString(const std::string& message, const FailureBlock& onFailure);
    void didFailWithError(const Foundation::ErrorPtr& error, const FailureBlock& onFailure);

    const std::optional<std::string>& postData() const { return m_postData; }
    void setPostData(std::optional<std::string> postData) { m_postData = std::move(postData); }
    std::shared_ptr<TambletAdsDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TambletAdsDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<TambletAdModel>& model() const { return m_model; }
    const std::shared_ptr<TambletStoreController>& storeController() const { return m_storeController; }
    const std::shared_ptr<TambletAnalyticsEventClick>& analyticsEvent() const { return m_analyticsEvent; }

private:
    std::optional<std::string> m_postData;
    std::weak_ptr<TambletAdsDelegate> m_delegate;
    std::shared_ptr<TambletAdModel> m_model;
    std::shared_ptr<TambletStoreController> m_storeController;
    std::shared_ptr<TambletAnalyticsEventClick> m_analyticsEvent;
};
