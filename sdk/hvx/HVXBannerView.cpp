#include "sdk/hvx/HVXBannerView.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Color.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/requests/HVXSlot.h"
#include "sdk/hvx/support/HVXDelegateManager.h"
#include "sdk/hvx/support/HVXMacros.h"
#include "sdk/hvx/support/HVXPrivateUtilities.h"

HVXBannerView::HVXBannerView()
{
    requireCreate();
}

HVXBannerView::HVXBannerView(const Rect& frame) : Named(frame)
{
    requireCreate();
}

HVXBannerView::~HVXBannerView()
{
    // The table owns the slot: it is shut down and let go here, with nothing pointing back.
    if (auto slot = HVXPrivateUtilities::removePrivateObjectForKey(this))
        if (auto own = std::dynamic_pointer_cast<HVXSlot>(slot))
            own->cancelPendingAndFutureActions();
}

void HVXBannerView::didCreate()
{
    Named::didCreate();
    commonInitializer();
}

void HVXBannerView::commonInitializer()
{
    setSlot(HVXSlot::initWithView(self<HVXBannerView>()));
}

void HVXBannerView::setSlot(const std::shared_ptr<HVXSlot>& slot)
{
    setBackgroundColor(UIKit::Color::clearColor());
    HVXPrivateUtilities::setPrivateObject(slot, this);
}

std::shared_ptr<HVXSlot> HVXBannerView::slot() const
{
    return HVXPrivateUtilities::privateObjectAs<HVXSlot>(this);
}

bool HVXBannerView::checkAdSize(HVXAdSize size)
{
    if (isHVXAdSizeValid(size))
        return true;
    HVXMacros::pubLog(Foundation::format(InvalidSizeMessage, stringFromHVXAdSize(size)));
    return false;
}

const std::string& HVXBannerView::adUnitID() const
{
    static const std::string none;
    auto own = slot();
    return own ? own->adUnitID() : none;
}

void HVXBannerView::setAdUnitID(const std::string& adUnitID)
{
    if (auto own = slot())
        own->setAdUnitID(adUnitID);
}

std::shared_ptr<HVXBannerViewDelegate> HVXBannerView::delegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->bannerDelegate() : nullptr;
}

void HVXBannerView::setDelegate(std::weak_ptr<HVXBannerViewDelegate> delegate)
{
    if (auto own = slot()) {
        own->delegateManager()->setBannerDelegate(std::move(delegate));
        own->delegateManager()->setAdView(weakSelf<HVXBannerView>());
    }
}

std::shared_ptr<HVXInAppPurchaseDelegate> HVXBannerView::inAppPurchaseDelegate() const
{
    auto own = slot();
    return own ? own->delegateManager()->inAppPurchaseDelegate() : nullptr;
}

void HVXBannerView::setInAppPurchaseDelegate(std::weak_ptr<HVXInAppPurchaseDelegate> delegate)
{
    if (auto own = slot())
        own->delegateManager()->setInAppPurchaseDelegate(std::move(delegate));
}

std::shared_ptr<UIKit::ViewController> HVXBannerView::rootViewController() const
{
    auto own = slot();
    return own ? own->rootViewController() : nullptr;
}

void HVXBannerView::setRootViewController(const std::shared_ptr<UIKit::ViewController>& controller)
{
    auto own = slot();
    if (!own)
        return;
    own->setRootViewController(controller);
    if (own->webView())
        own->webView()->setViewController(controller);
}

HVXAdSize HVXBannerView::adSize() const
{
    auto own = slot();
    if (!own || !own->adType())
        return HVXAdSize{};
    return own->adType()->adSize();
}

void HVXBannerView::setAdSize(HVXAdSize size)
{
    setAdSize(size, true);
}

void HVXBannerView::setAdSize(HVXAdSize size, bool reload)
{
    auto own = slot();
    if (!own)
        return;
    if (own->adType() && HVXAdSizeEqualToSize(size, own->adType()->adSize()))
        return;
    if (!checkAdSize(size))
        return;
    // The view's own frame setter would ask for the size again.
    View::setFrame(Rect{frame().origin, CGSizeFromHVXAdSize(size)});
    own->setAdType(HVXAdType::bannerAdTypeForSize(size), reload);
}

HVXBannerView::Size HVXBannerView::intrinsicContentSize() const
{
    return CGSizeFromHVXAdSize(adSize());
}

void HVXBannerView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    CGSize current = CGSizeFromHVXAdSize(adSize());
    if (frame.size.width != current.width || frame.size.height != current.height)
        setAdSize(HVXAdSizeFromCGSize(frame.size));
}

void HVXBannerView::setBounds(const Rect& bounds)
{
    View::setBounds(bounds);
    setAdSize(HVXAdSizeFromCGSize(bounds.size));
}

void HVXBannerView::setAlpha(double alpha)
{
    View::setAlpha(alpha == 0 ? 0 : 1);
}

void HVXBannerView::awakeFromNib()
{
    View::awakeFromNib();
    if (auto own = slot())
        own->setAdType(HVXAdType::bannerAdTypeForSize(HVXAdSizeFromCGSize(frame().size)), false);
}

void HVXBannerView::loadRequest(const std::shared_ptr<HVXRequest>& request)
{
    auto own = slot();
    if (!own)
        return;
    if (own->rootViewController()) {
        own->loadRequest(request);
        return;
    }
    HVXMacros::pubLog(Foundation::format(MissingRootViewControllerMessage, std::string("loadRequest:")));
    own->delegateManager()->didFailToReceiveAdWithError(
        HVXRequestError::errorWithCode(kHVXErrorInvalidRequest, request));
}

std::shared_ptr<HVXWebView> HVXBannerView::webView() const
{
    auto own = slot();
    return own ? own->webView() : nullptr;
}

bool HVXBannerView::hasAutoRefreshed() const
{
    auto own = slot();
    return own && own->hasAutoRefreshed();
}

std::shared_ptr<UIKit::View> HVXBannerView::mediatedAdView() const
{
    auto own = slot();
    return own ? own->mediatedAdView() : nullptr;
}

std::optional<std::string> HVXBannerView::adNetworkClassName() const
{
    auto own = slot();
    return own ? own->adNetworkClassName() : std::nullopt;
}
