#include "platform/services/AdNetwork.h"

#include "platform/runtime/Class.h"
#include "platform/services/BannerView.h"
#include "platform/services/InterstitialAd.h"

#include <atomic>

namespace iAd {

namespace {

std::atomic<bool> s_deliversTestAds{false};

} // namespace

void AdNetwork::registerClasses()
{
    Runtime::registerClass<BannerView>({.factory = Runtime::factoryOf<BannerView>()});
    Runtime::registerClass<InterstitialAd>({.factory = Runtime::factoryOf<InterstitialAd>()});
}

void AdNetwork::unregisterClasses()
{
    Runtime::unregisterClass(BannerView::staticClassName());
    Runtime::unregisterClass(InterstitialAd::staticClassName());
}

void AdNetwork::setDeliversTestAds(bool delivers)
{
    s_deliversTestAds = delivers;
}

bool AdNetwork::deliversTestAds()
{
    return s_deliversTestAds;
}

Foundation::ErrorPtr AdNetwork::inventoryUnavailableError()
{
    return Foundation::Error::create(ErrorDomain, ErrorInventoryUnavailable,
                                     {{Foundation::LocalizedDescriptionKey, "Ad inventory unavailable"}});
}

} // namespace iAd
