// ZorvelAd's click-through browser: the one browser shared by all ads, and store links.
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/services/StoreProductViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"
#include "sdk/zorvelads/ZorvelEventController.h"

namespace {

std::shared_ptr<ZorvelAdExternalViewController>& externalBrowser()
{
    static Foundation::NoDestructor<std::shared_ptr<ZorvelAdExternalViewController>> s_browser;
    return *s_browser;
}

} // namespace

bool ZorvelAd::isAppStoreUrl(const std::string& url)
{
    std::optional<Foundation::URL> parsed = Foundation::URL::fromString(url);
    const std::string host = Foundation::lowercase(parsed ? parsed->host().value_or("") : "");
    return host.ends_with(StoreKit::Store.webHost) || url.find("http") == std::string::npos;
}

bool ZorvelAd::openAppStoreUrl(const std::string& url)
{
    return isAppStoreUrl(url) && openUrlInNativeBrowser(url);
}

void ZorvelAd::openUrlInExternalWebView(const Foundation::URLRequestPtr& request)
{
    Foundation::checkMainThread();
    std::shared_ptr<ZorvelAdExternalViewController>& browser = externalBrowser();
    if (browser)
        browser->loadAd(self<ZorvelAd>(), request);
    else
        browser = ZorvelAdExternalViewController::initWithAd(self<ZorvelAd>(), request);
}

void ZorvelAd::removeExtAdWindow()
{
    Foundation::checkMainThread();
    if (auto browser = std::exchange(externalBrowser(), nullptr))
        browser->removeWindow();
}

void ZorvelAd::externalAdDidClose()
{
    auto keep = self<ZorvelAd>();
    removeExtAdWindow();
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("adWillClose", keep,
                                     m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params);
}
