#include "sdk/hvx/requests/HVXAdFetcher.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/network/HTTPURLResponse.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/requests/HVXCachedFile.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/detail/HVXAd.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXNetworkUtilities.h"
#include "sdk/hvx/support/HVXNumberUtilities.h"

#include <cmath>

namespace {

std::optional<std::string> dudoHeader(const Foundation::Dictionary& headers, std::string_view name)
{
    const Foundation::Value& value = headers[name];
    if (value.isNull())
        return std::nullopt;
    return value.stringValue();
}

} // namespace

HVXAdFetcher::HVXAdFetcher()
    : m_timer(
          std::make_shared<HVXTiming>(Foundation::format("%@ (%p)", std::string(staticClassName()), this))),
      m_adConnection(std::make_shared<HVXURLConnection>()),
      m_activationOverlayConnection(std::make_shared<HVXURLConnection>())
{
}

HVXAdFetcher::~HVXAdFetcher()
{
    m_delegate.reset();
    m_adConnection->cancel();
    m_activationOverlayConnection->cancel();
}

bool HVXAdFetcher::fetchRemainingContentForAd(const std::shared_ptr<HVXAd>& ad,
                                              const std::weak_ptr<HVXAdFetcherDelegate>& delegate,
                                              const std::shared_ptr<HVXRequestPrivate>& request,
                                              Foundation::ErrorPtr* error)
{
    if (m_inProgress) {
        if (error)
            *error = HVXRequestError::errorWithCode(2, request, 0,
                                                    "Could not start fetch. Another fetch is in progress.");
        return false;
    }
    reset();
    m_inProgress = true;
    m_timer->start();
    m_delegate = delegate;
    m_request = request;

    std::optional<Foundation::URL> overlayURL;
    bool overlayWanted = ad && ad->isActivationAndScrollEnabled();
    if (overlayWanted && (!ad->activationOverlayHTML() || ad->activationOverlayHTML()->empty())) {
        overlayURL = ad->activationOverlayURL();
    } else if (ad) {
        m_activationOverlayHTML = ad->activationOverlayHTML();
        m_activationOverlayBaseURL = ad->activationOverlayBaseURL();
    }
    m_shouldLoadActivationOverlay = overlayWanted;

    std::optional<Foundation::URL> adURL;
    if (ad && (!ad->adHTML() || ad->adHTML()->empty())) {
        adURL = ad->adURL();
    } else if (ad) {
        m_adResponse = ad->adHTML();
        m_adBaseURL = ad->adBaseURL();
    }
    return startFetchWithAdURL(adURL, overlayURL, error);
}

bool HVXAdFetcher::startFetchWithAdURL(const std::optional<Foundation::URL>& adURL,
                                       const std::optional<Foundation::URL>& activationOverlayURL,
                                       Foundation::ErrorPtr* error)
{
    auto keep = self<HVXAdFetcher>();
    m_adPending = true;
    m_activationOverlayPending = true;
    Foundation::ErrorPtr refusal;
    bool adStarted = true;
    if (adURL) {
        adStarted = m_adConnection->startWithURL(*adURL, keep, &refusal);
        if (!adStarted) {
            if (error)
                *error = HVXRequestError::errorWithCode(2, m_request, 0, "Failed to start ad connection.");
            signalOnceAdComplete();
            signalOnceActivationOverlayComplete();
        }
    } else {
        signalOnceAdComplete();
    }
    if (adStarted) {
        if (activationOverlayURL) {
            if (m_activationOverlayConnection->startWithURL(*activationOverlayURL, keep, &refusal)) {
                m_shouldLoadActivationOverlay = true;
            } else {
                if (error)
                    *error = HVXRequestError::errorWithCode(2, m_request, 0,
                                                            "Failed to start activation overlay connection.");
                signalOnceActivationOverlayComplete();
            }
        } else {
            signalOnceActivationOverlayComplete();
        }
    }
    if (refusal) {
        resourceFailedToLoadWithError(refusal);
        return false;
    }
    return true;
}

void HVXAdFetcher::cancel()
{
    reset();
    // A hand-over already posted belongs to the fetch that ends here.
    ++m_generation;
    m_inProgress = false;
}

void HVXAdFetcher::reset()
{
    m_delegate.reset();
    m_adConnection->cancel();
    m_activationOverlayConnection->cancel();
    signalOnceAdComplete();
    signalOnceActivationOverlayComplete();
    m_adResponse.reset();
    m_adBaseURL.reset();
    m_activationOverlayHTML.reset();
    m_activationOverlayBaseURL.reset();
}

void HVXAdFetcher::signalOnceAdComplete()
{
    if (!m_adPending)
        return;
    m_adPending = false;
    partEnded();
}

void HVXAdFetcher::signalOnceActivationOverlayComplete()
{
    if (!m_activationOverlayPending)
        return;
    m_activationOverlayPending = false;
    partEnded();
}

void HVXAdFetcher::partEnded()
{
    if (m_adPending || m_activationOverlayPending || !m_inProgress)
        return;
    Dispatch::Queue::main().async([weak = weakSelf<HVXAdFetcher>(), generation = m_generation] {
        if (auto self = weak.lock())
            self->resourcesCompletedLoad(generation);
    });
}

void HVXAdFetcher::resourcesCompletedLoad(uint64_t generation)
{
    if (generation != m_generation)
        return;
    auto keep = self<HVXAdFetcher>();
    m_timer->end();
    if (auto delegate = m_delegate.lock()) {
        if (m_activationOverlayHTML && m_shouldLoadActivationOverlay)
            delegate->handleActivationOverlayResponse(*m_activationOverlayHTML, m_activationOverlayBaseURL);
        if (m_adResponse)
            delegate->handleAdResponse(*m_adResponse, m_adBaseURL);
    }
    if (generation != m_generation)
        return; // the slot cancelled or started anew from its callback
    m_delegate.reset();
    m_inProgress = false;
    ++m_generation;
}

void HVXAdFetcher::resourceFailedToLoadWithError(const Foundation::ErrorPtr& error)
{
    auto keep = self<HVXAdFetcher>();
    if (auto delegate = m_delegate.lock())
        delegate->didFailToReceiveAdWithError(error);
    cancel();
}

void HVXAdFetcher::processHTTPHeaders(const std::optional<Foundation::Dictionary>& headers)
{
    if (!headers)
        return;
    auto keep = self<HVXAdFetcher>();
    const Foundation::Dictionary& h = *headers;
    auto tell = [this](auto call) {
        if (auto delegate = m_delegate.lock())
            call(*delegate);
    };
    tell([&](HVXAdFetcherDelegate& d) {
        d.addTrackingURLs(
            HVXNetworkUtilities::createArrayOfURLsfromHeader(dudoHeader(h, "X-Dudo-Tracking-Urls")));
    });
    tell([&](HVXAdFetcherDelegate& d) {
        d.addManualTrackingURLs(
            HVXNetworkUtilities::createArrayOfURLsfromHeader(dudoHeader(h, "X-Dudo-Manual-Tracking-Urls")));
    });
    tell([&](HVXAdFetcherDelegate& d) {
        d.addClickTrackingURLs(
            HVXNetworkUtilities::createArrayOfURLsfromHeader(dudoHeader(h, "X-Dudo-Click-Tracking-Urls")));
    });
    if (int32_t orientation = HVXSupportedOrientationsFromString(dudoHeader(h, "X-Dudo-Orientation")))
        tell([&](HVXAdFetcherDelegate& d) { d.setRequestedOrientation(orientation); });
    if (std::optional<std::string> timeout = dudoHeader(h, "X-Dudo-Interstitial-Timeout");
        timeout && !timeout->empty())
        Foundation::UserDefaults::standardUserDefaults()->setDouble(Foundation::Value(*timeout).doubleValue(),
                                                                    "applicationTimeout");
    if (std::optional<std::string> rate = dudoHeader(h, "X-Dudo-Refresh-Rate"); rate && !rate->empty()) {
        double seconds = Foundation::Value(*rate).doubleValue();
        if (seconds >= 0)
            tell([&](HVXAdFetcherDelegate& d) { d.setRefreshInterval(seconds); });
    }
    if (dudoHeader(h, "X-Dudo-Mediation") == "true") {
        if (dudoHeader(h, "Content-Type").value_or("").starts_with("application/json"))
            tell([&](HVXAdFetcherDelegate& d) { d.setIsMediating(true); });
        else
            resourceFailedToLoadWithError(HVXRequestError::errorWithCode(3, m_request, 0));
    } else {
        tell([&](HVXAdFetcherDelegate& d) { d.setIsMediating(false); });
    }
    tell([&](HVXAdFetcherDelegate& d) { d.setAdDebugDialog(dudoHeader(h, "X-Dudo-Debug-Dialog")); });
    if (std::optional<std::string> text = dudoHeader(h, "X-Dudo-Ad-Size")) {
        // A size no view can take (negative, or too large to be a number) is not passed on.
        CGSize size = HVXAdSizeFromHeaderString(*text);
        if (std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0)
            tell([&](HVXAdFetcherDelegate& d) { d.setNewAdSize(size); });
    }
    if (dudoHeader(h, "X-Dudo-Disable-Activation-And-Scroll") == "1") {
        tell([&](HVXAdFetcherDelegate& d) { d.didDisableScrollingAndActivationOverlay(true); });
        m_shouldLoadActivationOverlay = false;
        m_activationOverlayConnection->stop();
        // A stopped download says nothing more: its part of the fetch is over now.
        signalOnceActivationOverlayComplete();
    } else {
        tell([&](HVXAdFetcherDelegate& d) { d.didDisableScrollingAndActivationOverlay(false); });
    }
}

void HVXAdFetcher::connectionLoadDidReceiveRedirectResponse(HVXURLConnection& connection,
                                                            const Foundation::URLResponsePtr& response)
{
    if (&connection == m_adConnection.get())
        processHTTPHeaders(HVXNetworkUtilities::headersFromResponse(response));
}

bool HVXAdFetcher::connectionLoadShouldUseCachedResponse(HVXURLConnection& connection,
                                                         const Foundation::URLResponsePtr& response)
{
    if (&connection != m_adConnection.get())
        return false;
    processHTTPHeaders(HVXNetworkUtilities::headersFromResponse(response));
    auto delegate = m_delegate.lock();
    return delegate && delegate->isMediating();
}

void HVXAdFetcher::connectionLoadDidReceiveCachedResponse(HVXURLConnection& connection,
                                                          const Foundation::URLResponsePtr& response)
{
    if (&connection == m_adConnection.get())
        processHTTPHeaders(HVXNetworkUtilities::headersFromResponse(response));
}

void HVXAdFetcher::connectionLoadDidFinish(HVXURLConnection& connection, const std::string& body,
                                           const std::optional<Foundation::URL>& baseURL)
{
    if (&connection == m_adConnection.get()) {
        m_adResponse = body;
        m_adBaseURL = baseURL;
        signalOnceAdComplete();
    } else if (&connection == m_activationOverlayConnection.get()) {
        m_activationOverlayHTML = body;
        m_activationOverlayBaseURL = baseURL;
        signalOnceActivationOverlayComplete();
    }
}

void HVXAdFetcher::connectionLoadDidFail(HVXURLConnection& connection, const Foundation::ErrorPtr& error,
                                         int httpStatusCode)
{
    auto keep = self<HVXAdFetcher>();
    Foundation::ErrorPtr failure;
    if (&connection == m_adConnection.get()) {
        m_adResponse.reset();
        m_adBaseURL.reset();
        if (httpStatusCode == 400) {
            HVXMacros::pubLog(RejectedParametersMessage);
            failure = HVXRequestError::errorWithCode(0, m_request, 0);
        } else {
            failure = HVXRequestError::errorWithCode(httpStatusCode > 400 ? 3 : 2, m_request, httpStatusCode);
        }
        signalOnceAdComplete();
    } else if (&connection == m_activationOverlayConnection.get()) {
        m_activationOverlayHTML.reset();
        m_activationOverlayBaseURL.reset();
        if (m_shouldLoadActivationOverlay)
            failure = HVXRequestError::errorWithCode(
                3, m_request, httpStatusCode,
                Foundation::format("Unable to retrieve Activation Overlay from server. Status code: %ld",
                                   long(httpStatusCode)));
        signalOnceActivationOverlayComplete();
    }
    if (failure)
        resourceFailedToLoadWithError(failure);
}
