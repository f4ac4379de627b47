#include "platform/services/BannerView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/detail/TestAd.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"

namespace iAd {

BannerView::BannerView(AdType adType) : m_adType(adType) {}

BannerView::~BannerView()
{
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
}

void BannerView::didCreate()
{
    Superclass::didCreate();
    refresh();
    m_refreshTimer =
        Foundation::Timer::scheduled(RefreshInterval, true, [weak = weakSelf<BannerView>()](auto&) {
            if (auto banner = weak.lock(); banner && banner->window())
                banner->load();
        });
}

void BannerView::refresh()
{
    Dispatch::Queue::main().async([weak = weakSelf<BannerView>()] {
        if (auto banner = weak.lock())
            banner->load();
    });
}

void BannerView::load()
{
    auto delegate = m_delegate.lock();
    if (!AdNetwork::deliversTestAds()) {
        m_loaded = false;
        if (m_ad)
            std::exchange(m_ad, nullptr)->removeFromSuperview();
        if (delegate)
            delegate->bannerViewDidFailToReceiveAdWithError(self<BannerView>(),
                                                            AdNetwork::inventoryUnavailableError());
        return;
    }
    if (!m_ad) {
        m_ad = detail::makeTestAdView(bounds(), [weak = weakSelf<BannerView>()] {
            if (auto banner = weak.lock())
                banner->beginAction();
        });
        addSubview(m_ad);
    }
    m_loaded = true;
    if (delegate)
        delegate->bannerViewDidLoadAd(self<BannerView>());
}

void BannerView::beginAction()
{
    if (!m_loaded)
        return;
    m_action.begin(
        [this] {
            auto delegate = m_delegate.lock();
            return !delegate || delegate->bannerViewActionShouldBegin(self<BannerView>(), false);
        },
        [weak = weakSelf<BannerView>()] {
            auto banner = weak.lock();
            if (auto delegate = banner ? banner->m_delegate.lock() : nullptr)
                delegate->bannerViewActionDidFinish(banner);
        });
}

CoreGraphics::Size BannerView::sizeThatFits(CoreGraphics::Size) const
{
    if (m_adType == AdType::MediumRectangle)
        return {300, 250};
    const auto orientation = UIKit::Application::sharedApplication()->statusBarOrientation();
    const bool landscape = orientation == UIKit::InterfaceOrientationLandscapeLeft ||
                           orientation == UIKit::InterfaceOrientationLandscapeRight;
    if (UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad)
        return {landscape ? 1024.0 : 768.0, 66};
    return landscape ? CoreGraphics::Size{480, 32} : CoreGraphics::Size{320, 50};
}

void BannerView::describe(Foundation::Dictionary& facts) const
{
    facts.set("adType", m_adType == AdType::MediumRectangle ? "mediumRectangle" : "banner");
    facts.set("loaded", m_loaded);
}

} // namespace iAd
