#include "sdk/zorvelads/plugins/ZorvelAdNetworkJumptapPlugin.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/View.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <array>

namespace JumptapNetwork {

constexpr const char* Name = "Jumptap";

Foundation::NoDestructor<std::shared_ptr<const Runtime::Class>> s_widgetClass;
bool s_serviceInitialised = false;
int s_lastSizeKind = 0;
bool s_interstitialMode = false;

const std::array<ZorvelPlugins::SizeRow, 3> SizeRows{{
    {300, 250, {300, 250}, "Determined Jumptap AdSize as Medium Rectangle: 300x250", 3},
    {728, 90, {728, 90}, "Determined Jumptap AdSize as Leaderboard: 728x90", 2},
    {320, 50, {320, 50}, "Determined Jumptap AdSize as Banner: 320x50", 1},
}};

Foundation::Value answer(const std::optional<std::string>& text)
{
    return text ? Foundation::Value(*text) : Foundation::Value();
}

} // namespace JumptapNetwork

int ZorvelAdNetworkJumptapPlugin::lastSizeKind()
{
    return JumptapNetwork::s_lastSizeKind;
}

std::shared_ptr<const Runtime::Class> ZorvelAdNetworkJumptapPlugin::getADBannerViewClass()
{
    ZorvelPlugins::trace(JumptapNetwork::Name, "getADBannerViewClass");
    return ZorvelPlugins::frameworkClass("JTAdWidget", *JumptapNetwork::s_widgetClass, "Jumptap Framework");
}

bool ZorvelAdNetworkJumptapPlugin::jumptapEnabled()
{
    return getADBannerViewClass() != nullptr;
}

ZorvelAdNetworkJumptapPlugin::~ZorvelAdNetworkJumptapPlugin()
{
    ZorvelPlugins::detachDelegates(m_currentBanner, m_currentInterstitial);
}

bool ZorvelAdNetworkJumptapPlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    m_internetAvailable = true;
    return true;
}

CoreGraphics::Size ZorvelAdNetworkJumptapPlugin::getBannerDimensions(const ViewPtr& parentView)
{
    ZorvelPlugins::SizeMatch match =
        ZorvelPlugins::fitSize(ZorvelAdNetworkBasePlugin::getBannerDimensions(parentView),
                               JumptapNetwork::SizeRows, "Could not find Jumptap AdSize that matches size");
    JumptapNetwork::s_lastSizeKind = match.row ? match.row->code : 0;
    return match.size;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkJumptapPlugin::getAdView(const std::string&,
                                                                           const ViewPtr& parentView,
                                                                           bool showTakeover,
                                                                           const AdPtr& adContainer)
{
    ZorvelPlugins::trace(JumptapNetwork::Name, "getAdView");
    if (!beginRequest(showTakeover, adContainer))
        return nullptr;
    std::optional<ZorvelPlugins::SizedRequest> request = ZorvelPlugins::startSizedRequest(
        getBannerDimensions(parentView), &ZorvelAdDelegate::tavrinJumptapPublisherID, adContainer,
        {"ZorvelTavrin: must supply tavrinJumptapPublisherID in delegate for Jumptap ads", false,
         "ZorvelTavrin: must supply viewController for Jumptap ads"});
    if (!request)
        return nullptr;
    const CoreGraphics::Size size = request->size;
    ZorvelPlugins::diagnostic("ZorvelTavrin Jumptap! size: %f x %f", size.width, size.height);
    if (!JumptapNetwork::s_serviceInitialised) {
        // The class's service start, sent to an instance of the class.
        ZorvelPlugins::send(ZorvelPlugins::make(getADBannerViewClass()),
                            "initializeAdService:", {Foundation::Value(false)});
        JumptapNetwork::s_serviceInitialised = true;
    }
    const Foundation::Value self(this->self<ZorvelAdNetworkJumptapPlugin>());
    JumptapNetwork::s_interstitialMode = showTakeover;
    ViewPtr widget = std::dynamic_pointer_cast<UIKit::View>(ZorvelPlugins::make(getADBannerViewClass()));
    if (widget)
        ZorvelPlugins::send(widget,
                            "initWithDelegate:shouldStartLoading:", {self, Foundation::Value(!showTakeover)});
    if (showTakeover) {
        m_currentInterstitial = widget;
        if (!widget) {
            ZorvelPlugins::diagnostic("Could not create Jumptap intestital object");
            return nullptr;
        }
        adContainer->prepareView();
        return parentView;
    }
    m_currentBanner = widget;
    if (!widget) {
        ZorvelPlugins::diagnostic("Could not create jumptap banner object");
        return nullptr;
    }
    widget->setFrame(ZorvelPlugins::centredFrame(size, parentView));
    widget->setAutoresizingMask(static_cast<UIKit::ViewAutoresizing>(ZorvelPlugins::FlexibleMargins));
    return widget;
}

void ZorvelAdNetworkJumptapPlugin::renderAdView(const std::string&, const ViewPtr& parentView,
                                                bool showTakeover, const AdPtr&)
{
    if (showTakeover) {
        ZorvelPlugins::send(m_currentInterstitial, "refreshAd");
        return;
    }
    ZorvelPlugins::send(m_currentBanner, "renderAd");
    if (parentView && m_currentBanner)
        parentView->addSubview(m_currentBanner);
    if (auto container = adContainer())
        container->processRendered();
    setAdRendered(true);
}

Foundation::Value ZorvelAdNetworkJumptapPlugin::publisherId(const Foundation::Array&)
{
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> id = delegate ? delegate->tavrinJumptapPublisherID() : std::nullopt;
    if (!id)
        ZorvelPlugins::diagnostic(
            "ZorvelTavrin: must supply tavrinJumptapPublisherID in delegate for JumpTap ads");
    return JumptapNetwork::answer(id);
}

Foundation::Value ZorvelAdNetworkJumptapPlugin::site(const Foundation::Array&)
{
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> id = delegate ? delegate->tavrinJumptapSiteID() : std::nullopt;
    if (!id)
        ZorvelPlugins::diagnostic(
            "ZorvelTavrin: optional JumpTap parameter tavrinJumptapSiteID is not supplied.");
    return JumptapNetwork::answer(id);
}

Foundation::Value ZorvelAdNetworkJumptapPlugin::adSpot(const Foundation::Array&)
{
    auto delegate = getZorvelAdDelegate();
    std::optional<std::string> id;
    const char* missing = nullptr;
    switch (JumptapNetwork::s_lastSizeKind) {
    case 1:
        id = delegate ? delegate->tavrinJumptapBannerAdSpotID() : std::nullopt;
        missing = "ZorvelTavrin: tavrinJumptapBannerAdSpotID is not supplied.  Sending nil for ad spot ID";
        break;
    case 2:
        id = delegate ? delegate->tavrinJumptapLeaderboardAdSpotID() : std::nullopt;
        missing = "ZorvelTavrin: tavrinJumptapLeadboardAdSpotID is not supplied.  Sending nil for ad spot ID";
        break;
    case 3:
        id = delegate ? delegate->tavrinJumptapMediumRectangleAdSpotID() : std::nullopt;
        missing =
            "ZorvelTavrin: tavrinJumptapMediumRectangleAdSpotID is not supplied.  Sending nil for ad spot ID";
        break;
    default:
        missing = "Unkown Jumptap AdSize. Sending nil for ad spot ID.";
        break;
    }
    if (!id)
        ZorvelPlugins::diagnostic(missing);
    return JumptapNetwork::answer(id);
}

Foundation::Value ZorvelAdNetworkJumptapPlugin::isInterstitial(const Foundation::Array&)
{
    return Foundation::Value(JumptapNetwork::s_interstitialMode);
}

Foundation::Value ZorvelAdNetworkJumptapPlugin::shouldRenderAd(const Foundation::Array&)
{
    if (!JumptapNetwork::s_interstitialMode)
        if (auto container = adContainer())
            container->prepareView();
    return Foundation::Value(true);
}

void ZorvelAdNetworkJumptapPlugin::beginAdInteraction(const Foundation::Array& arguments)
{
    ZorvelPlugins::trace(JumptapNetwork::Name, "beginAdInteraction");
    if (ZorvelPlugins::isObject(arguments, 0, m_currentBanner)) {
        auto container = adContainer();
        ZorvelPlugins::tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
            delegate.spaceWillExpand(space);
        });
        if (container)
            container->processClick();
    } else if (ZorvelPlugins::isObject(arguments, 0, m_currentInterstitial)) {
        if (auto container = adContainerInterstitial())
            container->processClick();
    }
}

void ZorvelAdNetworkJumptapPlugin::endAdInteraction(const Foundation::Array&)
{
    ZorvelPlugins::tellDelegate(adContainer(), [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillCollapse(space);
    });
}

void ZorvelAdNetworkJumptapPlugin::adWidgetDidFailToShowAd(const Foundation::Array& arguments)
{
    ZorvelPlugins::trace(JumptapNetwork::Name, "adWidget:didFailToShowAd");
    Foundation::ErrorPtr error = ZorvelPlugins::errorArgument(arguments, 1);
    ZorvelPlugins::diagnostic("%@", error);
    const bool interstitial = ZorvelPlugins::isObject(arguments, 0, m_currentInterstitial);
    ZorvelPlugins::reportNetworkFailure(containerFor(interstitial), isAdRendered(), error);
}

void ZorvelAdNetworkJumptapPlugin::beginDisplayingInterstitial(const Foundation::Array&)
{
    if (auto container = adContainerInterstitial())
        container->processRendered();
    setAdRendered(true);
}

void ZorvelAdNetworkJumptapPlugin::endDisplayingInterstitial(const Foundation::Array&)
{
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkJumptapPlugin::registerMessages()
{
    using P = ZorvelAdNetworkJumptapPlugin;
    ZorvelPlugins::registerQuestions<P>({
        {"publisherId:", &P::publisherId},
        {"site:", &P::site},
        {"adSpot:", &P::adSpot},
        {"isInterstitial:", &P::isInterstitial},
        {"shouldRenderAd:", &P::shouldRenderAd},
    });
    ZorvelPlugins::registerCallbacks<P>({
        {"beginAdInteraction:", &P::beginAdInteraction},
        {"endAdInteraction:", &P::endAdInteraction},
        {"adWidget:didFailToRequestAd:", &P::adWidgetDidFailToShowAd},
        {"adWidget:didFailToShowAd:", &P::adWidgetDidFailToShowAd},
        {"beginDisplayingInterstitial:", &P::beginDisplayingInterstitial},
        {"endDisplayingInterstitial:", &P::endDisplayingInterstitial},
    });
}
