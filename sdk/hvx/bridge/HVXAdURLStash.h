// The process-wide map from an ad page's URL to the ad web view showing it, so that a request
// made by the page (its "Referer") leads back to the web view, from any thread. Each web view
// keeps at most one entry, under its current page URL, and removes it before it goes away
// (the stash does not keep the view alive).
//
// URLs meet in a canonical form: a URL without host stays as it is; in one without an explicit
// port every occurrence of the host in its text gets ":80" after it; then everything from the
// last "#" on is cut and a final "/" is removed (a page URL with an explicit port is matched
// only by a text with the same port). So "http://ads.example/page/" and the
// Referer "http://ads.example:80/page#top" are one page.
#pragma once

#include "platform/foundation/URL.h"

#include <memory>
#include <mutex>
#include <optional>

class HVXWebView;

class HVXAdURLStash {
public:
    HVXAdURLStash() = delete;

    // Each does nothing (or answers null, false) when the canonical URL is none.
    static void add(const std::optional<Foundation::URL>& url, const std::shared_ptr<HVXWebView>& view);
    static void remove(const std::optional<Foundation::URL>& url);
    // Main thread: a view handed out there may be the last one to keep it.
    static std::shared_ptr<HVXWebView> viewForURL(const std::optional<Foundation::URL>& url);
    // Any thread: whether a view that is still alive is registered under the URL.
    static bool hasViewForURL(const std::optional<Foundation::URL>& url);
    static bool hasStashedURLs();
    static std::optional<Foundation::URL> canonicalURLForURL(const std::optional<Foundation::URL>& url);
};
