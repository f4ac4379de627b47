#include "sdk/hvx/HVXClasses.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXMessages.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/views/HVXOpener.h"

#include <mutex>

namespace HVX {

void registerClasses()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Runtime::registerClass<HVXBannerView>(
            {.selectors = {"setFrame:", "loadRequest:", "setRootViewController:"},
             .factory = Runtime::factoryOf<HVXBannerView>()});
        Runtime::registerClass<HVXInterstitial>(
            {.selectors = {"loadRequest:", "presentFromRootViewController:"},
             .factory = Runtime::factoryOf<HVXInterstitial>()});
        // The publisher toolbar reads the unit of the banner an ad page lies in.
        Runtime::registerProperty(
            HVXBannerView::staticClassName(), "adUnitID",
            Runtime::getterOf<HVXBannerView>([](const HVXBannerView& view) { return view.adUnitID(); }));
        HVXOpener::registerClasses();
        // The request class is abstract: made by name, it is the request every load takes.
        Runtime::registerClass<HVXRequest>(
            {.selectors = {"request"},
             .factory = [] { return std::static_pointer_cast<Foundation::Object>(HVXRequest::request()); }});
        registerMediationClasses();
        // Messages other SDKs send by selector to the banner and the interstitial they made by name.
        registerMessages();
    });
}

} // namespace HVX
