#include "sdk/tamblet/TambletAdFetcher.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/network/URLError.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/FrameHost.h"
#include "sdk/tamblet/TambletDownloadManager.h"
#include "sdk/tamblet/TambletHttpClient.h"
#include "sdk/tamblet/TambletJSONSerialization.h"
#include "sdk/tamblet/TambletLinks.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletSessionManager.h"

namespace {

// A value a boolean can be read from (a boolean, a number or a text); others keep the default.
bool boolOr(const Foundation::Value& value, bool fallback)
{
    return value.isNumber() || value.isString() ? value.boolValue() : fallback;
}

// The server's links are fetched and loaded only over http and https: a file: link would copy
// local files into the cache or show them.
bool isWebURL(const std::string& text)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
    std::string scheme = url ? Foundation::lowercase(url->scheme().value_or("")) : std::string();
    return scheme == "http" || scheme == "https";
}

} // namespace

// Fetch.

void TambletAdFetcher::fetch(const std::optional<std::string>& url, ReceivedBlock onAdReceived,
                             NotReceivedBlock onAdNotReceived)
{
    auto event = TambletAnalyticsEventFetch::event();
    event->setUrl(url);
    std::string body = m_deviceInfo.toTambletJsonEntity();
    sessionNotFound();
    // The callbacks own the fetcher until one of them has run.
    auto self = this->self<TambletAdFetcher>();
    TambletHttpClient::post(
        body, url.value_or(std::string()),
        [self, event, onAdReceived, onAdNotReceived](const Foundation::HTTPURLResponsePtr& response,
                                                     const Foundation::Data& data) {
            int status = statusFromResponse(response);
            event->setStatus(status);
            if (self->isResponseOK(response)) {
                event->complete();
                self->m_analytics.push_back(event);
                self->buildFromData(data, onAdReceived, onAdNotReceived);
                return;
            }
            self->handleResponseWithoutAds(response);
            std::string text = self->m_errorMessage.value_or(std::string());
            event->setErrorMessage(text);
            event->setErrorReason("Status code not ok.");
            event->complete();
            self->m_analytics.push_back(event);
            if (onAdNotReceived)
                onAdNotReceived(createError(text), self->m_analytics);
        },
        [self, event, onAdNotReceived](const Foundation::ErrorPtr& error) {
            event->setErrorMessage(error ? error->localizedDescription() : std::string());
            event->setErrorReason("Http client error.");
            event->complete();
            self->m_analytics.push_back(event);
            if (onAdNotReceived)
                onAdNotReceived(error, self->m_analytics);
        });
}

void TambletAdFetcher::buildFromData(const Foundation::Data&, const ReceivedBlock&, const NotReceivedBlock&)
{
}

std::optional<Foundation::Value> TambletAdFetcher::adFromData(const Foundation::Data&) const
{
    return std::nullopt;
}

std::shared_ptr<TambletAdModel> TambletAdFetcher::modelFromAd(const Foundation::Value& ad) const
{
    auto model = std::make_shared<TambletAdModel>();
    fillFromAd(ad, *model, true);
    return model;
}

std::optional<Foundation::Value> TambletAdFetcher::createDictionaryFrom(const Foundation::Data& data)
{
    return TambletJSONSerialization::JSONObjectWithData(data, nullptr);
}

std::optional<std::string> TambletAdFetcher::getUrl(const Foundation::Array& links, std::string_view rel)
{
    return TambletLinks::urlFromArray(links, rel);
}

bool TambletAdFetcher::isResponseOK(const Foundation::HTTPURLResponsePtr& response) const
{
    int status = statusFromResponse(response);
    if (status != 200)
        return false;
    logMessage(Foundation::format("Ad received: (%zd).", status));
    return true;
}

int TambletAdFetcher::statusFromResponse(const Foundation::HTTPURLResponsePtr& response)
{
    return response ? response->statusCode() : 0;
}

std::string TambletAdFetcher::textForStatus(int status)
{
    switch (status) {
    case 204:
        return Foundation::format("No Ads available for this device/country at this moment. (%zd).", status);
    case 404:
        return Foundation::format("Invalid App Id or Placement Id (%zd).", status);
    case 409:
        return Foundation::format("Invalid Placement Id (%zd).", status);
    case 422:
        return Foundation::format("Device requirements not met (%zd).", status);
    case 423:
        return Foundation::format("Is your ad unit paused? Please, check in the Tamblet Console. (%zd)",
                                  status);
    case 500:
        return Foundation::format("Server error (%zd).", status);
    default:
        return Foundation::format("Server response with (%zd) status code.", status);
    }
}

void TambletAdFetcher::handleResponseWithoutAds(const Foundation::HTTPURLResponsePtr& response)
{
    m_errorMessage = textForStatus(statusFromResponse(response));
    logMessage(*m_errorMessage);
    didFailWithError(createError(*m_errorMessage));
}

Foundation::ErrorPtr TambletAdFetcher::createError(const std::string& text)
{
    return Foundation::Error::create(text, -1);
}

void TambletAdFetcher::dispatchError(const Foundation::ErrorPtr& error,
                                     const NotReceivedBlock& onAdNotReceived)
{
    if (m_hasError)
        return;
    m_hasError = true;
    if (onAdNotReceived)
        onAdNotReceived(error, m_analytics);
}

void TambletAdFetcher::didFailWithError(const Foundation::ErrorPtr& error)
{
    if (m_delegate)
        m_delegate->tambletAdDidFailWithError(error);
}

void TambletAdFetcher::logMessage(const std::string& text) const
{
    TambletLog(text);
}

bool TambletAdFetcher::sessionNotFound()
{
    if (TambletSessionManager::sharedManager()->started())
        return false;
    m_errorMessage = SessionWarning;
    logMessage(*m_errorMessage);
    return true;
}

// Reading a reply.

std::optional<Foundation::Value> TambletAdFetcher::adUnder(const Foundation::Data& body, std::string_view key,
                                                           bool lastOfArray)
{
    std::optional<Foundation::Value> reply = createDictionaryFrom(body);
    if (!reply)
        return std::nullopt;
    const Foundation::Value& under = (*reply)[key];
    if (lastOfArray && !under.isArray())
        return std::nullopt;
    const Foundation::Value& ad = lastOfArray && under.count() ? under.at(under.count() - 1) : under;
    if (!ad.isDictionary() || !ad["links"].isArray())
        return std::nullopt;
    return ad;
}

void TambletAdFetcher::fillFromAd(const Foundation::Value& ad, TambletAdModel& model, bool withMarketId)
{
    const Foundation::Array& links = ad["links"].array();
    model.clickUrlString = getUrl(links, "clicks");
    model.impressionUrlString = getUrl(links, "impressions");
    if (withMarketId)
        model.marketId = getUrl(links, "market_id");
    if (const std::string* appOrSite = ad["app_or_site"].asString())
        model.appOrSite = *appOrSite;
    model.openInside = boolOr(ad["open_inside"], false);
    model.followRedirect = boolOr(ad["follow_redirect"], true);
}

std::optional<Foundation::Value> TambletAdFetcher::readAd(const Foundation::Data& body,
                                                          const NotReceivedBlock& onAdNotReceived)
{
    std::optional<Foundation::Value> ad = adFromData(body);
    if (!ad) {
        logMessage(ReadFailure);
        dispatchError(createError(ReadFailure), onAdNotReceived);
    }
    return ad;
}

void TambletAdFetcher::handOver(const Foundation::Data& body, const ReceivedBlock& onAdReceived,
                                const NotReceivedBlock& onAdNotReceived)
{
    std::optional<Foundation::Value> ad = readAd(body, onAdNotReceived);
    if (ad && onAdReceived)
        onAdReceived(modelFromAd(*ad), m_analytics);
}

std::shared_ptr<TambletAdModel> TambletPopupAdFetcher::modelFromAd(const Foundation::Value& ad) const
{
    auto model = std::make_shared<TambletAdModel>();
    model->message = ad["message"].optionalString();
    fillFromAd(ad, *model, true);
    return model;
}

// Ads with content.

void TambletContentAdFetcher::obtainAnimations(const Foundation::Value& ad, TambletAdModel& model,
                                               bool withParallax)
{
    const Foundation::Value& animation = ad["animation"];
    auto list = [](const Foundation::Value& names) {
        return names.isArray() ? std::optional<Foundation::Array>(names.array()) : std::nullopt;
    };
    model.showAnimations = list(animation["show"]);
    model.closeAnimations = list(animation["close"]);
    const Foundation::Value& duration = animation["duration"];
    double seconds = duration.answersNumericValue() ? duration.doubleValue() / 1000 : -1.0;
    model.showAnimationTime = seconds;
    model.closeAnimationTime = seconds;
    if (withParallax) {
        const Foundation::Value& delta = animation["parallax_delta"];
        model.useParallax = delta.isNumber() ? std::optional<double>(delta.doubleValue()) : std::nullopt;
    }
}

std::optional<Foundation::Value>
TambletContentAdFetcher::readContentAd(const Foundation::Data& body, const NotReceivedBlock& onAdNotReceived)
{
    std::optional<Foundation::Value> ad = readAd(body, onAdNotReceived);
    if (!ad)
        return ad;
    m_model = modelFromAd(*ad);
    const Foundation::Array& links = (*ad)["links"].array();
    m_adURL = getUrl(links, "html");
    m_dspUrl = getUrl(links, "dsp_url");
    m_dspHtml = getUrl(links, "dsp_html");
    return ad;
}

void TambletContentAdFetcher::loadWebAd(const CoreGraphics::Rect& frame, const ReceivedBlock& onAdReceived,
                                        const NotReceivedBlock& onAdNotReceived)
{
    m_onAdReceivedHandler = onAdReceived;
    m_onAdNotReceived = onAdNotReceived;
    m_webview = Foundation::Object::create<UIKit::WebView>(frame);
    m_webview->setDelegate(self<TambletContentAdFetcher>());
    m_webview->scrollView()->setShowsHorizontalScrollIndicator(false);
    m_webview->scrollView()->setShowsVerticalScrollIndicator(false);
    if (m_dspHtml) {
        m_webview->loadHTMLString(*m_dspHtml, std::nullopt);
        return;
    }
    const std::string& page = m_dspUrl ? *m_dspUrl : *m_adURL;
    if (isWebURL(page)) {
        m_webview->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(page)));
        return;
    }
    // Another scheme fails as a page that cannot be loaded.
    webViewDidFailLoadWithError(*m_webview, Foundation::urlError(Foundation::URLErrorUnsupportedURL,
                                                                 Foundation::URL::fromString(page)));
}

void TambletContentAdFetcher::webViewDidFinishLoad(UIKit::WebView& webView)
{
    auto keep = self<TambletContentAdFetcher>();
    ReceivedBlock onAdReceived = std::move(m_onAdReceivedHandler);
    endWebLoad();
    webView.setDelegate({});
    m_model->webview = m_webview;
    if (onAdReceived)
        onAdReceived(m_model, m_analytics);
}

void TambletContentAdFetcher::webViewDidFailLoadWithError(UIKit::WebView& webView,
                                                          const Foundation::ErrorPtr& error)
{
    std::optional<std::string> stopped = WebKit::pageStoppedReason(error);
    if (stopped) {
        webViewDidStopPage(webView, *stopped);
        return;
    }
    // Cancelled by the page's own navigation (no one else stops this view): the new load ends it.
    if (error && error->domain() == Foundation::URLErrorDomain &&
        error->code() == Foundation::URLErrorCancelled)
        return;
    failWebLoad(webView, error);
}

void TambletContentAdFetcher::webViewDidStopPage(UIKit::WebView& webView, const std::string& reason)
{
    failWebLoad(webView, Foundation::Error::withDescription(PageStoppedFailure, -1,
                                                            "The ad's page was stopped: " + reason + "."));
}

void TambletContentAdFetcher::failWebLoad(UIKit::WebView& webView, const Foundation::ErrorPtr& error)
{
    auto keep = self<TambletContentAdFetcher>();
    NotReceivedBlock onAdNotReceived = std::move(m_onAdNotReceived);
    endWebLoad();
    webView.setDelegate({});
    dispatchError(error, onAdNotReceived);
}

void TambletContentAdFetcher::endWebLoad()
{
    m_onAdReceivedHandler = nullptr;
    m_onAdNotReceived = nullptr;
}

void TambletContentAdFetcher::download(const std::optional<std::string>& url,
                                       std::function<void(const std::shared_ptr<UIKit::Image>& image)> answer)
{
    auto self = this->self<TambletContentAdFetcher>();
    TambletDownloadManager::sharedManager()->dataFromURL(
        url.value_or(std::string()),
        [self, answer](const std::optional<Foundation::Data>& data,
                       const std::shared_ptr<TambletAnalyticsEventAsset>& event) {
            self->m_analytics.push_back(event);
            // Bytes that are no picture count as a failed download.
            answer(data ? UIKit::Image::imageWithData(*data) : nullptr);
        });
}
