#include "toolkit/WebPages.h"

#include "platform/foundation/URL.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLRequest.h"

#include <optional>

namespace WebPages {

void clearWebState()
{
    Foundation::URLCache::sharedURLCache()->removeAllCachedResponses();
    Foundation::URLCache::setSharedURLCache(Foundation::URLCache::create(0, 0, std::nullopt));
    auto& cookies = Foundation::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : cookies.cookies())
        cookies.deleteCookie(cookie);
}

void loadAddress(const std::shared_ptr<UIKit::WebView>& webView, const std::string& address)
{
    if (webView)
        webView->loadRequest(Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(address)));
}

} // namespace WebPages
