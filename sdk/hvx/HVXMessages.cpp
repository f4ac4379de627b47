#include "sdk/hvx/HVXMessages.h"

#include "platform/runtime/Messages.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXRequest.h"

#include <memory>

namespace HVX {
namespace {

// The key under which an ad keeps the forwarder to a delegate that hears messages by selector.
const char s_forwarderKey = 0;

// Sends each callback to the target by selector; the target is not owned.
class ForwardingDelegate : public Foundation::Named<ForwardingDelegate, "HVXForwardingDelegate">,
                           public HVXBannerViewDelegate,
                           public HVXInterstitialDelegate {
public:
    explicit ForwardingDelegate(const std::shared_ptr<Foundation::Object>& target) : m_target(target) {}

    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        send("adViewDidReceiveAd:", {Foundation::Value(view)});
    }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override
    {
        send("adView:didFailToReceiveAdWithError:", {Foundation::Value(view), Foundation::Value(error)});
    }
    void adViewWillPresentScreen(const std::shared_ptr<HVXBannerView>& view) override
    {
        send("adViewWillPresentScreen:", {Foundation::Value(view)});
    }
    void adViewWillDismissScreen(const std::shared_ptr<HVXBannerView>& view) override
    {
        send("adViewWillDismissScreen:", {Foundation::Value(view)});
    }
    void adViewDidDismissScreen(const std::shared_ptr<HVXBannerView>& view) override
    {
        send("adViewDidDismissScreen:", {Foundation::Value(view)});
    }
    void adViewWillLeaveApplication(const std::shared_ptr<HVXBannerView>& view) override
    {
        send("adViewWillLeaveApplication:", {Foundation::Value(view)});
    }
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>& ad) override
    {
        send("interstitialDidReceiveAd:", {Foundation::Value(ad)});
    }
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>& ad,
                                                 const Foundation::ErrorPtr& error) override
    {
        send("interstitial:didFailToReceiveAdWithError:", {Foundation::Value(ad), Foundation::Value(error)});
    }
    void interstitialWillPresentScreen(const std::shared_ptr<HVXInterstitial>& ad) override
    {
        send("interstitialWillPresentScreen:", {Foundation::Value(ad)});
    }
    void interstitialWillDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) override
    {
        send("interstitialWillDismissScreen:", {Foundation::Value(ad)});
    }
    void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>& ad) override
    {
        send("interstitialDidDismissScreen:", {Foundation::Value(ad)});
    }
    void interstitialWillLeaveApplication(const std::shared_ptr<HVXInterstitial>& ad) override
    {
        send("interstitialWillLeaveApplication:", {Foundation::Value(ad)});
    }

private:
    void send(std::string_view selector, const Foundation::Array& arguments)
    {
        if (auto target = m_target.lock())
            Runtime::perform(*target, selector, arguments);
    }

    std::weak_ptr<Foundation::Object> m_target;
};

// The delegate an ad is given by selector: one of ours as it is, any other object through a
// forwarder the ad keeps (it holds its delegate weakly), nothing for nil.
template <class Delegate, class Ad> void setDelegateByName(Ad& ad, const Foundation::Array& arguments)
{
    std::shared_ptr<Foundation::Object> target = arguments.empty() ? nullptr : arguments[0].object();
    ad.setAssociatedValue(&s_forwarderKey, Foundation::Value());
    if (!target) {
        ad.setDelegate(std::weak_ptr<Delegate>());
        return;
    }
    if (auto own = std::dynamic_pointer_cast<Delegate>(target)) {
        ad.setDelegate(own);
        return;
    }
    auto forwarder = Foundation::Object::create<ForwardingDelegate>(target);
    ad.setAssociatedValue(&s_forwarderKey, Foundation::Value(forwarder));
    ad.setDelegate(std::static_pointer_cast<Delegate>(forwarder));
}

std::string stringArgument(const Foundation::Array& arguments)
{
    return !arguments.empty() && arguments[0].isString() ? arguments[0].string() : std::string();
}

template <class T> std::shared_ptr<T> objectArgument(const Foundation::Array& arguments)
{
    return arguments.empty() ? nullptr : arguments[0].objectAs<T>();
}

} // namespace

void registerMessages()
{
    const auto banner = HVXBannerView::staticClassName();
    Runtime::registerMethod(
        banner, "setAdUnitID:",
        Runtime::methodOf<HVXBannerView>([](HVXBannerView& view, const Foundation::Array& arguments) {
            view.setAdUnitID(stringArgument(arguments));
        }));
    Runtime::registerMethod(
        banner, "setDelegate:",
        Runtime::methodOf<HVXBannerView>([](HVXBannerView& view, const Foundation::Array& arguments) {
            setDelegateByName<HVXBannerViewDelegate>(view, arguments);
        }));
    Runtime::registerMethod(
        banner, "setRootViewController:",
        Runtime::methodOf<HVXBannerView>([](HVXBannerView& view, const Foundation::Array& arguments) {
            view.setRootViewController(objectArgument<UIKit::ViewController>(arguments));
        }));
    Runtime::registerMethod(
        banner, "loadRequest:",
        Runtime::methodOf<HVXBannerView>([](HVXBannerView& view, const Foundation::Array& arguments) {
            view.loadRequest(objectArgument<HVXRequest>(arguments));
        }));

    const auto interstitial = HVXInterstitial::staticClassName();
    Runtime::registerMethod(
        interstitial, "setAdUnitID:",
        Runtime::methodOf<HVXInterstitial>([](HVXInterstitial& ad, const Foundation::Array& arguments) {
            ad.setAdUnitID(stringArgument(arguments));
        }));
    Runtime::registerMethod(
        interstitial, "setDelegate:",
        Runtime::methodOf<HVXInterstitial>([](HVXInterstitial& ad, const Foundation::Array& arguments) {
            setDelegateByName<HVXInterstitialDelegate>(ad, arguments);
        }));
    Runtime::registerMethod(
        interstitial, "loadRequest:",
        Runtime::methodOf<HVXInterstitial>([](HVXInterstitial& ad, const Foundation::Array& arguments) {
            ad.loadRequest(objectArgument<HVXRequest>(arguments));
        }));
    Runtime::registerMethod(
        interstitial, "presentFromRootViewController:",
        Runtime::methodOf<HVXInterstitial>([](HVXInterstitial& ad, const Foundation::Array& arguments) {
            ad.presentFromRootViewController(objectArgument<UIKit::ViewController>(arguments));
        }));
}

} // namespace HVX
