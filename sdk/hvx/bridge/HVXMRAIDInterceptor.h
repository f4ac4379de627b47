// The SDK's "mraid.js" interceptor: a URL protocol registered for the whole process that claims
// a request for a file named "mraid.js" when its "Referer" is the page of a live ad web view (the
// ad URL stash) while an ad request is in progress, and answers it with the MRAID container
// script for that kind of ad, fetched from its implementation path.
//
// Deciding (canInitWithRequest) runs on the loading thread for every request of the process:
// it reads the cheap class-wide conditions first and never holds a web view there (the stash is
// asked only whether a live view is registered). Loading hops to the main thread: there the web
// view's delegate says what kind of ad it is (a banner slot's page: the banner or interstitial
// script, and the slot is marked as showing an MRAID ad; any other ad page: the expanded-banner
// script), and the script is fetched asynchronously, the answer going to the client as
// "application/javascript" (a failed fetch, one past BodyLimit or TotalTimeLimit included: an
// empty script). Without a location, or with one
// that is not https, the load fails with NSCocoaErrorDomain -1000.
//
// Settings, one copy per process under one lock: whether
// claims may happen at all (allowed), how many ad requests are in progress (claims only while
// it is not zero), and the three implementation scripts it answers with (banner, expanded
// banner, interstitial), which the core script's constants set. The URLs of the three scripts
// form the set of implementation paths, never claimed themselves; the set is rebuilt only when
// all three are known, so a path set to nothing leaves the previous set. The defaults are on the
// media host of HVXHosts ("/mraid/v1/mraid_app_banner.js", ...).
//
// The first use of any of these runs initialize() once: the default paths, then allow.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/network/URLProtocol.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class HVXMRAIDInterceptor
    : public Foundation::Named<HVXMRAIDInterceptor, "HVXMRAIDInterceptor", Foundation::URLProtocol> {
public:
    static constexpr int NoLocationErrorCode = -1000;
    // The container script is a few kilobytes (the demo's 2 KB; a full one some tens of
    // kilobytes): a megabyte is past any honest one.
    static constexpr uint64_t BodyLimit = 1 << 20;
    // The page waits for the script before it runs on: past 30 seconds it gets none.
    static constexpr std::chrono::seconds TotalTimeLimit{30};

    HVXMRAIDInterceptor(Foundation::URLRequestPtr request, Foundation::CachedURLResponsePtr cachedResponse,
                        std::shared_ptr<Foundation::URLProtocolClient> client);

    // The protocol class the URL-loading system knows.
    static Foundation::URLProtocolClassPtr protocolClass();

    static constexpr const char* BannerPath = "/mraid/v1/mraid_app_banner.js";
    static constexpr const char* ExpandedBannerPath = "/mraid/v1/mraid_app_expanded_banner.js";
    static constexpr const char* InterstitialPath = "/mraid/v1/mraid_app_interstitial.js";

    static void initialize();

    static void allow();
    static void disallow();
    static bool isAllowed();

    static void enableCanInitWithRequest();
    static void disableCanInitWithRequest();
    static void resetCanInitWithRequestCounter();
    // Allowed, the counter not zero and the ad URL stash not empty.
    static bool canInitWithRequestIsEnabled();

    static void setBannerImplementationPath(const std::optional<std::string>& path);
    static void setExpandedBannerImplementationPath(const std::optional<std::string>& path);
    static void setInterstitialImplementationPath(const std::optional<std::string>& path);
    static std::optional<std::string> bannerImplementationPath();
    static std::optional<std::string> expandedBannerImplementationPath();
    static std::optional<std::string> interstitialImplementationPath();
    static void updateImplementationsPaths();
    static bool urlIsAnImplementationPath(const std::optional<Foundation::URL>& url);
    static void resetToDefaultPaths();

    // The "Referer" header as a URL; none when missing or empty.
    static std::optional<Foundation::URL> refererURLFromRequest(const Foundation::URLRequest& request);
    // Not an implementation path, and the last path component is "mraid.js".
    static bool shouldRedirectForMRAID(const Foundation::URLRequest& request);
    // The claim: enabled, a "mraid.js" request, and its Referer a live ad page's URL.
    static bool canInitWithRequest(const Foundation::URLRequestPtr& request);

    // The script chosen for this request (set on the main thread when loading starts).
    std::optional<std::string> mraidLocationToLoad() const;

    void startLoading() override;
    void stopLoading() override;

private:
    // On the main thread: choose the location, then fetch it.
    void prepareAndLoad();
    void answer(const Foundation::Data& script);
    void fail();

    mutable std::mutex m_lock;
    std::optional<std::string> m_mraidLocationToLoad;
    std::atomic<bool> m_stopped{false};
};
