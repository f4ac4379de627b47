// The slot's ad fetch: it downloads the ad's HTML and, when the ad wants one, its activation
// overlay, side by side, reads the ad server's "X-Dudo-" headers on every response that passes
// (redirects too) and tells the slot what they say, and, once both parts are over, hands the
// results to the slot on a later turn of the main loop. A second fetch is refused while one
// runs.
//
// Headers, in the order the slot hears of them: "X-Dudo-Tracking-Urls",
// "X-Dudo-Manual-Tracking-Urls", "X-Dudo-Click-Tracking-Urls" (white-space separated URLs),
// "X-Dudo-Orientation" ("any", "portrait", "landscape"), "X-Dudo-Interstitial-Timeout" (the user
// default "applicationTimeout"), "X-Dudo-Refresh-Rate" (seconds, 0 or more), "X-Dudo-Mediation"
// ("true" with a JSON "Content-Type"; "true" with another type fails the fetch with code 3),
// "X-Dudo-Debug-Dialog", "X-Dudo-Ad-Size" ("320x50"; a negative or infinite size is dropped),
// "X-Dudo-Disable-Activation-And-Scroll"
// ("1").
//
// Failures: a final status of 400 fails with request-error code 0 and the publisher-log line
// "Server rejected ad parameters. ...", a status above 400 with code 3 and the status under
// "HttpStatus", anything else (no response, a transport error, a body in no known charset) with
// code 2; the slot is told, then the fetch is cancelled.
//
// Nothing here waits: the parts' ends are counted on the main thread, the hand-over is posted to
// the main loop with the fetch's generation, and cancel() bumps the generation, so a hand-over
// already posted for a cancelled fetch does nothing and cancel returns at once.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "sdk/hvx/HVXAdSize.h"
#include "sdk/hvx/requests/detail/HVXURLConnection.h"
#include "sdk/hvx/statistics/HVXTiming.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HVXAd;
class HVXRequestPrivate;

class HVXAdFetcherDelegate {
public:
    virtual ~HVXAdFetcherDelegate() = default;
    virtual void addClickTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) {}
    virtual void addTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) {}
    virtual void addManualTrackingURLs(const std::optional<std::vector<Foundation::URL>>& urls) {}
    // 1 any, 2 portrait, 3 landscape.
    virtual void setRequestedOrientation(int32_t orientation) {}
    virtual void setRefreshInterval(double seconds) {}
    virtual void setIsMediating(bool mediating) {}
    virtual bool isMediating() const { return false; }
    virtual void setAdDebugDialog(const std::optional<std::string>& text) {}
    virtual void setNewAdSize(CGSize size) {}
    virtual void handleAdResponse(const std::string& html, const std::optional<Foundation::URL>& baseURL) {}
    virtual void handleActivationOverlayResponse(const std::string& html,
                                                 const std::optional<Foundation::URL>& baseURL)
    {
    }
    virtual void didFailToReceiveAdWithError(const Foundation::ErrorPtr& error) {}
    virtual void didDisableScrollingAndActivationOverlay(bool disabled) {}
};

class HVXAdFetcher : public Foundation::Named<HVXAdFetcher, "HVXAdFetcher">, public HVXURLConnectionDelegate {
public:
    static constexpr const char* RejectedParametersMessage =
        "Server rejected ad parameters. Typically this is because the ad unit ID is incorrect.";

    HVXAdFetcher();
    ~HVXAdFetcher() override;

    // fetchRemainingContentForAd:delegate:request:error:
    bool fetchRemainingContentForAd(const std::shared_ptr<HVXAd>& ad,
                                    const std::weak_ptr<HVXAdFetcherDelegate>& delegate,
                                    const std::shared_ptr<HVXRequestPrivate>& request,
                                    Foundation::ErrorPtr* error = nullptr);
    bool startFetchWithAdURL(const std::optional<Foundation::URL>& adURL,
                             const std::optional<Foundation::URL>& activationOverlayURL,
                             Foundation::ErrorPtr* error = nullptr);
    // Ends the fetch at once: nothing more reaches the slot.
    void cancel();
    // Forgets the slot, stops both downloads and clears the results.
    void reset();
    bool isInProgress() const { return m_inProgress; }
    void processHTTPHeaders(const std::optional<Foundation::Dictionary>& headers);

    std::shared_ptr<HVXAdFetcherDelegate> delegate() const { return m_delegate.lock(); }
    // The slot a fetch sets; cleared when the fetch ends.
    void setDelegate(std::weak_ptr<HVXAdFetcherDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<HVXURLConnection>& adConnection() const { return m_adConnection; }
    const std::shared_ptr<HVXURLConnection>& activationOverlayConnection() const
    {
        return m_activationOverlayConnection;
    }
    const std::optional<std::string>& adResponse() const { return m_adResponse; }
    const std::optional<Foundation::URL>& adBaseURL() const { return m_adBaseURL; }
    const std::optional<std::string>& activationOverlayHTML() const { return m_activationOverlayHTML; }
    const std::optional<Foundation::URL>& activationOverlayBaseURL() const
    {
        return m_activationOverlayBaseURL;
    }
    bool shouldLoadActivationOverlay() const { return m_shouldLoadActivationOverlay; }
    // Measures each fetch, from its start to its hand-over.
    const std::shared_ptr<HVXTiming>& timer() const { return m_timer; }

    // HVXURLConnectionDelegate.
    void connectionLoadDidReceiveRedirectResponse(HVXURLConnection& connection,
                                                  const Foundation::URLResponsePtr& response) override;
    bool connectionLoadShouldUseCachedResponse(HVXURLConnection& connection,
                                               const Foundation::URLResponsePtr& response) override;
    void connectionLoadDidReceiveCachedResponse(HVXURLConnection& connection,
                                                const Foundation::URLResponsePtr& response) override;
    void connectionLoadDidFinish(HVXURLConnection& connection, const std::string& body,
                                 const std::optional<Foundation::URL>& baseURL) override;
    void connectionLoadDidFail(HVXURLConnection& connection, const Foundation::ErrorPtr& error,
                               int httpStatusCode) override;

private:
    void signalOnceAdComplete();
    void signalOnceActivationOverlayComplete();
    // Both parts over: the hand-over goes to the main loop.
    void partEnded();
    void resourcesCompletedLoad(uint64_t generation);
    void resourceFailedToLoadWithError(const Foundation::ErrorPtr& error);

    std::shared_ptr<HVXRequestPrivate> m_request;
    std::weak_ptr<HVXAdFetcherDelegate> m_delegate;
    std::shared_ptr<HVXTiming> m_timer;
    std::shared_ptr<HVXURLConnection> m_adConnection;
    std::shared_ptr<HVXURLConnection> m_activationOverlayConnection;
    std::optional<std::string> m_adResponse;
    std::optional<Foundation::URL> m_adBaseURL;
    std::optional<std::string> m_activationOverlayHTML;
    std::optional<Foundation::URL> m_activationOverlayBaseURL;
    bool m_shouldLoadActivationOverlay = false;
    bool m_adPending = false;
    bool m_activationOverlayPending = false;
    bool m_inProgress = false;
    uint64_t m_generation = 0;
};
