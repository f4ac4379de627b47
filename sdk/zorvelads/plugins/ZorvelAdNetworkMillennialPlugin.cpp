#include "sdk/zorvelads/plugins/ZorvelAdNetworkMillennialPlugin.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <array>

namespace MillennialNetwork {

constexpr const char* Name = "Millennial";

Foundation::NoDestructor<std::shared_ptr<const Runtime::Class>> s_adViewClass;

const std::array<ZorvelPlugins::SizeRow, 2> SizeRows{{
    {320, 50, {320, 53}, "Determined Millennial AdSize as BANNER", 1},
    {300, 250, {300, 250}, "Determined Millennial AdSize as IAB_MRECT", 3},
}};
constexpr const char* NoMatchLine = "Could not find Millennial AdSize that matches size";

} // namespace MillennialNetwork

ZorvelAdNetworkMillennialPlugin::~ZorvelAdNetworkMillennialPlugin()
{
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkMillennialPlugin::getADBannerViewClass()
{
    ZorvelPlugins::trace(MillennialNetwork::Name, "getADBannerViewClass");
    return ZorvelPlugins::frameworkClass("MMAdView", *MillennialNetwork::s_adViewClass,
                                         "Millenial Media Framework");
}

bool ZorvelAdNetworkMillennialPlugin::millenialAdEnabled()
{
    return getADBannerViewClass() != nullptr;
}

bool ZorvelAdNetworkMillennialPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    m_internetAvailable = true;
    return true;
}

CoreGraphics::Size ZorvelAdNetworkMillennialPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    return ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                                  MillennialNetwork::SizeRows, MillennialNetwork::NoMatchLine)
        .size;
}

int ZorvelAdNetworkMillennialPlugin::getMMAdTypeForView(const ViewPtr& parentView)
{
    ZorvelPlugins::SizeMatch match =
        ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                               MillennialNetwork::SizeRows, MillennialNetwork::NoMatchLine);
    return match.row ? match.row->code : 1;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkMillennialPlugin::getAdView(const std::string&,
                                                                              const ViewPtr& parentView,
                                                                              bool showTakeover,
                                                                              const AdPtr& adContainer)
{
    ZorvelPlugins::trace(MillennialNetwork::Name, "getAdView");
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    const CoreGraphics::Size size = getBannerDimensions(parentView);
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> appKey = delegate ? delegate->tavrinMillennialAppKey() : std::nullopt;
    if (!appKey) {
        ZorvelPlugins::always(
            "ZorvelTavrin: must supply tavrinMillennialAppKey in delegate for Millennial ads");
        return nullptr;
    }
    ZorvelPlugins::always("ZorvelTavrin millennial size: %f x %f", size.width, size.height);
    auto controller = rootViewControllerFor(adContainer);
    const Foundation::Value self(this->self<ZorvelAdNetworkMillennialPlugin>());
    if (showTakeover) {
        if (!controller) {
            ZorvelPlugins::diagnostic("ZorvelTavrin: must supply viewController for Millenial ads");
            return nullptr;
        }
        m_currentInterstitial =
            std::dynamic_pointer_cast<UIKit::View>(ZorvelPlugins::make(getADInterstitialViewClass()));
        ZorvelPlugins::send(m_currentInterstitial, "interstitialWithType:apid:delegate:loadAd:",
                            {Foundation::Value(int64_t(5)),
                             Foundation::Value(delegate->tavrinMillennialInterstitalAppKey().value_or("")),
                             self, Foundation::Value(false)});
        if (!m_currentInterstitial)
            return nullptr;
        if (Runtime::respondsToSelector(*m_currentInterstitial, "rootViewController"))
            ZorvelPlugins::send(m_currentInterstitial,
                                "setRootViewController:", {Foundation::Value(controller)});
        ZorvelPlugins::send(m_currentInterstitial, "setRefreshTimerEnabled:", {Foundation::Value(false)});
        if (Runtime::respondsToSelector(*m_currentInterstitial, "fetchAdToCache"))
            ZorvelPlugins::send(m_currentInterstitial, "fetchAdToCache");
        else
            ZorvelPlugins::send(m_currentInterstitial, "refreshAd");
        return m_currentInterstitial;
    }
    if (size.height == 0)
        return nullptr;
    m_currentBanner = std::dynamic_pointer_cast<UIKit::View>(ZorvelPlugins::make(getADBannerViewClass()));
    if (!m_currentBanner)
        return nullptr;
    const CoreGraphics::Rect frame = ZorvelPlugins::centredFrame(size, parentView);
    m_currentBanner->setFrame(frame);
    ZorvelPlugins::send(
        m_currentBanner, "adWithFrame:type:apid:delegate:loadAd:startTimer:",
        {ZorvelPlugins::boxedRect(frame), Foundation::Value(int64_t(getMMAdTypeForView(parentView))),
         Foundation::Value(*appKey), self, Foundation::Value(true), Foundation::Value(false)});
    ZorvelPlugins::send(m_currentBanner, "setRootViewController:", {Foundation::Value(controller)});
    m_currentBanner->setAutoresizingMask(
        static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    return m_currentBanner;
}

void ZorvelAdNetworkMillennialPlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                                   bool showTakeover, const AdPtr&)
{
    if (showTakeover) {
        if (parentView && m_currentInterstitial)
            parentView->addSubview(m_currentInterstitial);
        if (m_currentInterstitial && Runtime::respondsToSelector(*m_currentInterstitial, "fetchAdToCache") &&
            ZorvelPlugins::sendBool(m_currentInterstitial, "displayCachedAd"))
            ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial modal did appear for displayCachedAd");
        return;
    }
    if (parentView && m_currentBanner)
        parentView->addSubview(m_currentBanner);
    if (auto container = adContainer())
        container->processRendered();
    setAdRendered(true);
}

Foundation::Value ZorvelAdNetworkMillennialPlugin::requestData(const Foundation::Array&)
{
    return Foundation::Value(Foundation::Dictionary{{"zip", ""}, {"age", ""}, {"gender", ""}});
}

Foundation::Value ZorvelAdNetworkMillennialPlugin::accelerometerEnabled(const Foundation::Array&)
{
    auto delegate = getZorvelAdDelegate();
    return Foundation::Value(delegate ? delegate->tavrinAccelerometerEnabled().value_or(false) : false);
}

void ZorvelAdNetworkMillennialPlugin::adRequestSucceeded(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial adRequestSucceeded");
    if (auto container = adContainer())
        container->prepareView();
}

void ZorvelAdNetworkMillennialPlugin::adRequestFailed(const Foundation::Array& arguments)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial adRequestFailed");
    const bool interstitial = ZorvelPlugins::isObject(arguments, 0, m_currentInterstitial);
    ZorvelPlugins::reportNetworkFailure(containerFor(interstitial), isAdRendered(),
                                        ZorvelPlugins::networkError("Millennial: AdRequestFiled"));
}

void ZorvelAdNetworkMillennialPlugin::adWasTapped(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial clicked");
    if (auto container = adContainer())
        container->processClick();
}

void ZorvelAdNetworkMillennialPlugin::adModalWillAppear(const Foundation::Array&) {}

void ZorvelAdNetworkMillennialPlugin::adModalDidAppear(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial modal did appear");
    if (auto container = adContainerInterstitial())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkMillennialPlugin::adModalWasDismissed(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial modal dismissed by user");
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkMillennialPlugin::applicationWillTerminateFromAd(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("user clicked Millennial ad that is taking them out");
    auto leave = [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillLeaveApplication(space);
    };
    if (auto takeover = adContainerInterstitial()) {
        takeover->processClick();
        takeover->externalAdDidClose();
        ZorvelPlugins::tellDelegate(takeover, leave);
    } else if (auto inlineAd = adContainer()) {
        inlineAd->externalAdDidClose();
        ZorvelPlugins::tellDelegate(inlineAd, leave);
    }
}

void ZorvelAdNetworkMillennialPlugin::adRequestIsCaching(const Foundation::Array&)
{
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial adRequest is caching");
}

void ZorvelAdNetworkMillennialPlugin::adRequestFinishedCaching(const Foundation::Array& arguments)
{
    const bool successful = arguments.size() > 1 && arguments[1].boolValue();
    std::shared_ptr<Foundation::Object> ad = arguments.empty() ? nullptr : arguments[0].object();
    auto container = adContainerInterstitial();
    if (successful && ZorvelPlugins::sendBool(ad, "checkForCachedAd")) {
        if (container)
            container->prepareView();
        return;
    }
    ZorvelPlugins::diagnostic("ZorvelTavrin: Millennial adRequestFailed");
    ZorvelPlugins::reportNetworkFailure(
        container, isAdRendered(), ZorvelPlugins::networkError("Millennial AdRequest was not successful"));
}

void ZorvelAdNetworkMillennialPlugin::registerMessages()
{
    using P = ZorvelAdNetworkMillennialPlugin;
    ZorvelPlugins::registerQuestions<P>({
        {"requestData", &P::requestData},
        {"accelerometerEnabled", &P::accelerometerEnabled},
    });
    ZorvelPlugins::registerCallbacks<P>({
        {"adRequestSucceeded:", &P::adRequestSucceeded},
        {"adRequestFailed:", &P::adRequestFailed},
        {"adWasTapped:", &P::adWasTapped},
        {"adModalWillAppear", &P::adModalWillAppear},
        {"adModalDidAppear", &P::adModalDidAppear},
        {"adModalWasDismissed", &P::adModalWasDismissed},
        {"applicationWillTerminateFromAd", &P::applicationWillTerminateFromAd},
        {"adRequestIsCaching:", &P::adRequestIsCaching},
        {"adRequestFinishedCaching:successful:", &P::adRequestFinishedCaching},
    });
}
