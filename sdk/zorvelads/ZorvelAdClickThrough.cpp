// ZorvelAd's click-through browser (the one browser shared by all ads) and store links.
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdExternalViewController.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/detail/StoreLinks.h"

namespace ZorvelAdClickThrough {

std::shared_ptr<ZorvelAdExternalViewController>& externalBrowser()
{
    static Foundation::NoDestructor<std::shared_ptr<ZorvelAdExternalViewController>> s_browser;
    return *s_browser;
}

} // namespace ZorvelAdClickThrough

using ZorvelAdClickThrough::externalBrowser;

bool ZorvelAd::openAppStoreUrl(const std::string& url)
{
    return ZorvelStoreLinks::isAppStoreUrl(url) && openUrlInNativeBrowser(url);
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
    bool stays = false;
    Foundation::Dictionary params;
    ZorvelEventController::fireEvent("adWillClose", keep,
                                     m_activeAdUnit ? m_activeAdUnit->curAdFrame() : nullptr, params,
                                     [&](int32_t result) {
                                         stays = stays || result == ZorvelAdAction::NotifyUser ||
                                                 result == ZorvelAdAction::NextFrame ||
                                                 result == ZorvelAdAction::NextAdUnit;
                                         return true;
                                     });
    if (!stays)
        removeTakeoverWindows();
}
