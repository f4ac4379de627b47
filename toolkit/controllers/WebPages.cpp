#include "toolkit/controllers/WebPages.h"

#include "app/ServerModel.h"
#include "app/SettingsManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/URLCache.h"
#include "platform/network/URLError.h"
#include "platform/network/URLRequest.h"
#include "platform/webkit/Loader.h"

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

std::string reportProblemAddress(std::string_view type, int32_t showId)
{
    return Foundation::format(
        "%@/api/kelmora/report_problem/?type=%@&id=%d&version=%@", SettingsManager::fixedServerURL(),
        std::string(type), showId,
        Foundation::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion"));
}

void loadFailed(const UIKit::WebView& webView, const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner,
                const Foundation::ErrorPtr& error)
{
    Foundation::checkMainThread();
    // Another load (the page that replaced this one, or a frame of it) is still under way: its
    // own end stops the spinner.
    if (webView.isLoading())
        return;
    if (spinner)
        spinner->stopAnimating();
    if (!error)
        return;
    const bool replaced =
        error->domain() == Foundation::URLErrorDomain && error->code() == Foundation::URLErrorCancelled;
    const bool notAPage = error->domain() == WebKit::WebKitErrorDomain &&
                          error->code() == WebKit::WebKitErrorFrameLoadInterruptedByPolicyChange;
    if (!replaced && !notAPage)
        ServerModel::showErrorMessage();
}

} // namespace WebPages
