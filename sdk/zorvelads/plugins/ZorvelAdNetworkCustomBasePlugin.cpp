#include "sdk/zorvelads/plugins/ZorvelAdNetworkCustomBasePlugin.h"

#include "platform/runtime/Class.h"
#include "platform/uikit/View.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/plugins/ZorvelCustomAdNetworkPropertiesInternal.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

std::shared_ptr<ZorvelAdNetworkCustomBasePlugin> ZorvelAdNetworkCustomBasePlugin::initAdNetwork(
    const std::shared_ptr<const Runtime::Class>& networkClass,
    const std::shared_ptr<ZorvelCustomAdNetworkProperties>& properties)
{
    if (!networkClass)
        return nullptr;
    auto adapter = Foundation::Object::create<ZorvelAdNetworkCustomBasePlugin>();
    adapter->m_adNetworkProperties =
        Foundation::Object::create<ZorvelCustomAdNetworkPropertiesInternal>(properties);
    if (!networkClass->conformsToProtocol(ZorvelCustomAdNetwork::ProtocolName)) {
        ZorvelPlugins::always("Network class [%@] do not conform to ZorvelCustomAdNetwork protocol.",
                              networkClass->name());
        return nullptr;
    }
    std::shared_ptr<Foundation::Object> object = networkClass->instantiate();
    auto network = std::dynamic_pointer_cast<ZorvelCustomAdNetwork>(object);
    if (network && !network->initWithAdProperites(adapter->m_adNetworkProperties))
        network.reset();
    if (object)
        ZorvelPlugins::diagnostic("instance %@", object->className());
    if (!network) {
        ZorvelPlugins::always(
            "AdNetwork error: Include SDK for plugin %@ in your project to use the ad network",
            networkClass->name());
        return nullptr;
    }
    adapter->m_adNetwork = network;
    network->setMediationDelegate(std::static_pointer_cast<ZorvelCustomAdNetworkDelegate>(adapter));
    return adapter;
}

std::string ZorvelAdNetworkCustomBasePlugin::networkName() const
{
    return m_adNetwork ? m_adNetwork->adNetworkName().value_or("") : "";
}

bool ZorvelAdNetworkCustomBasePlugin::adIsAvailable(const std::string&, const ViewPtr&, int)
{
    return true;
}

ZorvelAdNetworkBasePlugin::ViewPtr ZorvelAdNetworkCustomBasePlugin::getAdView(const std::string& space,
                                                                              const ViewPtr& parentView,
                                                                              bool showTakeover,
                                                                              const AdPtr& adContainer)
{
    ZorvelPlugins::diagnostic("Retrieving an ad from %@, version %@", networkName(),
                              m_adNetwork->adNetworkVersion().value_or(""));
    if (!claimSlot(showTakeover, adContainer))
        return nullptr;
    const CoreGraphics::Rect frame = parentView ? parentView->frame() : CoreGraphics::Rect{};
    return m_adNetwork->getAd(space, frame, showTakeover) ? parentView : nullptr;
}

void ZorvelAdNetworkCustomBasePlugin::renderAdView(const std::string&, const ViewPtr&, bool showTakeover,
                                                   const AdPtr&)
{
    auto inlineAd = adContainer();
    if (!m_adNetwork->adWillDisplay(inlineAd ? inlineAd->webView() : nullptr, showTakeover))
        return;
    if (auto container = containerFor(showTakeover))
        container->processRendered();
}

void ZorvelAdNetworkCustomBasePlugin::cleanupAdView(const std::string& space)
{
    if (auto inlineAd = adContainer(); inlineAd && inlineAd->adSpace() == space)
        m_adNetwork->adRequestComplete(false);
    else if (auto takeover = adContainerInterstitial(); takeover && takeover->adSpace() == space)
        m_adNetwork->adRequestComplete(true);
    ZorvelAdNetworkBasePlugin::cleanupAdView(space);
}

void ZorvelAdNetworkCustomBasePlugin::networkDidFailAd(const Foundation::ErrorPtr& error, bool interstitialAd)
{
    ZorvelPlugins::diagnostic("Ad failed from network %@ with error %@", networkName(), error);
    if (auto container = containerFor(interstitialAd))
        container->processRenderFailure(error, true);
}

void ZorvelAdNetworkCustomBasePlugin::networkDidReceiveAd(const Foundation::Value&, bool interstitialAd)
{
    ZorvelPlugins::diagnostic("Ad received from network %@", networkName());
    if (auto container = containerFor(interstitialAd))
        container->prepareView();
}

void ZorvelAdNetworkCustomBasePlugin::networkAdDidReceiveClick(bool interstitialAd)
{
    ZorvelPlugins::diagnostic("Ad clicked on network %@", networkName());
    if (auto container = containerFor(interstitialAd))
        container->processClick();
}

void ZorvelAdNetworkCustomBasePlugin::networkWillPresentInterstitial()
{
    ZorvelPlugins::diagnostic("Ad network will present interstitial %@", networkName());
}

void ZorvelAdNetworkCustomBasePlugin::networkWillDismissInterstitial()
{
    ZorvelPlugins::diagnostic("Ad network will dismiss interstitial %@", networkName());
}

void ZorvelAdNetworkCustomBasePlugin::networkDidDismissInterstitial()
{
    ZorvelPlugins::diagnostic("Ad network did dismiss interstitial %@", networkName());
    if (auto container = adContainerInterstitial())
        container->externalAdDidClose();
}

void ZorvelAdNetworkCustomBasePlugin::networkWillLeaveApplication(bool interstitialAd)
{
    ZorvelPlugins::diagnostic("Ad network will leave app %@", networkName());
    auto container = containerFor(interstitialAd);
    if (!container)
        return;
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillLeaveApplication(container->adSpace());
    container->externalAdDidClose();
}

void ZorvelAdNetworkCustomBasePlugin::networkWillExpandAd()
{
    ZorvelPlugins::diagnostic("Ad network will expand ad %@", networkName());
    auto container = adContainer();
    if (!container)
        return;
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillExpand(container->adSpace());
    container->setAdViewState(2);
    container->reportCurrentViewStateToAd();
}

void ZorvelAdNetworkCustomBasePlugin::networkWillCollapseAd()
{
    ZorvelPlugins::diagnostic("Ad network will collapse ad %@", networkName());
    auto container = adContainer();
    if (!container)
        return;
    if (auto delegate = getZorvelAdDelegate())
        delegate->spaceWillCollapse(container->adSpace());
    container->setAdViewState(0);
    container->reportCurrentViewStateToAd();
}

void ZorvelAdNetworkCustomBasePlugin::networkDidCollapseAd()
{
    ZorvelPlugins::diagnostic("Ad network did collapse ad %@", networkName());
    auto container = adContainer();
    if (auto delegate = getZorvelAdDelegate(); delegate && container)
        delegate->spaceDidCollapse(container->adSpace());
}
