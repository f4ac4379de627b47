// What the banner view, button, popup and link share: one fetch whose fetcher lives until one of
// its blocks has run (a web ad's page loads after the request has answered, and nothing else
// holds the fetcher then), the impression posted through a notifier of its own, the impression a
// view still owes, and the order of a report (the log line, the unit's handler, the delegate).
#pragma once

#include "platform/foundation/Format.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/tamblet/TambletAdFetcher.h"
#include "sdk/tamblet/TambletImpressionNotifier.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletUnitHandlers.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace TambletUnitSupport {

// Fetches with `fetcher`, which the blocks keep until the first of them runs.
template <class Fetcher>
void fetchOnce(std::shared_ptr<Fetcher> fetcher, const std::optional<std::string>& url,
               std::function<void(const std::shared_ptr<TambletAdModel>& model)> onReceived,
               std::function<void(const Foundation::ErrorPtr& error)> onNotReceived)
{
    auto kept = std::make_shared<std::shared_ptr<TambletAdFetcher>>(fetcher);
    fetcher->fetch(
        url,
        [kept, onReceived](const std::shared_ptr<TambletAdModel>& model, const TambletAdFetcher::Analytics&) {
            auto fetcher = std::move(*kept);
            onReceived(model);
        },
        [kept, onNotReceived](const Foundation::ErrorPtr& error, const TambletAdFetcher::Analytics&) {
            auto fetcher = std::move(*kept);
            onNotReceived(error);
        });
}

// Posts the impression link, when there is one.
inline void postImpression(const std::optional<std::string>& url)
{
    if (!url)
        return;
    auto notifier = std::make_shared<TambletImpressionNotifier>();
    notifier->setUrl(url);
    notifier->notify();
}

// The impression link a view has still to post, under the view's own recursive lock: a link set
// while the view is in a superview is posted at once, and posting clears it from inside the
// setter. So an ad's impression goes out once, at the later of "in place" and "in a superview".
class PendingImpression {
public:
    std::optional<std::string> url()
    {
        std::lock_guard lock(m_lock);
        return m_url;
    }
    void set(std::optional<std::string> url, bool inSuperview)
    {
        std::lock_guard lock(m_lock);
        m_url = std::move(url);
        if (m_url && inSuperview)
            post();
    }
    // Posts the link still owed, if any.
    void post()
    {
        std::lock_guard lock(m_lock);
        if (!m_url)
            return;
        postImpression(m_url);
        set(std::nullopt, false);
    }

private:
    std::recursive_mutex m_lock;
    std::optional<std::string> m_url;
};

// Logs `line`, calls the unit's handler, then `event` of the delegate.
template <class Unit>
void announce(std::string_view line, const TambletSuccessHandler<Unit>& handler,
              const std::shared_ptr<Unit>& unit, const std::weak_ptr<TambletAdsDelegate>& delegate,
              void (TambletAdsDelegate::*event)())
{
    TambletLog(line);
    if (handler)
        handler(unit);
    if (auto listener = delegate.lock())
        (listener.get()->*event)();
}

// Logs the failure (`format` with the error's description) and calls the unit's failure handler.
template <class Unit>
void logFailure(std::string_view format, const Foundation::ErrorPtr& error,
                const TambletFailureHandler<Unit>& handler, const std::shared_ptr<Unit>& unit)
{
    TambletLog(Foundation::format(format, error ? error->localizedDescription() : std::string()));
    if (handler)
        handler(unit, error);
}

// Whether a web ad's page may load what it asks for without a link (navigation type other):
// anything but a movie for the main frame, which would play full screen over the application
// and so needs a touch of the ad (and uses it up).
inline bool mayLoadWithoutLink(UIKit::WebView& webView, const Foundation::URLRequestPtr& request)
{
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url || !webView.isMainFrameNavigation(request) || !WebKit::isMovieAddress(*url))
        return true;
    return webView.consumeTransientActivation("playing the movie at " + url->absoluteString() +
                                              " full screen");
}

inline void tellFailure(const std::weak_ptr<TambletAdsDelegate>& delegate, const Foundation::ErrorPtr& error)
{
    if (auto listener = delegate.lock())
        listener->tambletAdDidFailWithError(error);
}

} // namespace TambletUnitSupport
