#include "platform/services/InterstitialAd.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/detail/TestAd.h"

namespace iAd {

void InterstitialAd::didCreate()
{
    Superclass::didCreate();
    Dispatch::Queue::main().async([weak = weakSelf<InterstitialAd>()] {
        if (auto ad = weak.lock())
            ad->load();
    });
}

void InterstitialAd::load()
{
    m_loaded = AdNetwork::deliversTestAds();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (m_loaded)
        delegate->interstitialAdDidLoad(self<InterstitialAd>());
    else
        delegate->interstitialAdDidFailWithError(self<InterstitialAd>(),
                                                 AdNetwork::inventoryUnavailableError());
}

std::shared_ptr<UIKit::View> InterstitialAd::makeAdView(const CoreGraphics::Rect& frame)
{
    return detail::makeTestAdView(frame, [weak = weakSelf<InterstitialAd>()] {
        if (auto ad = weak.lock())
            ad->beginAction();
    });
}

bool InterstitialAd::presentInView(const std::shared_ptr<UIKit::View>& containerView)
{
    Foundation::checkMainThread();
    if (!m_loaded || !containerView)
        return false;
    const CoreGraphics::Rect frame = containerView->bounds();
    if (!m_adView)
        m_adView = makeAdView(frame);
    m_adView->setFrame(frame);
    containerView->addSubview(m_adView);
    return true;
}

void InterstitialAd::presentFromViewController(const std::shared_ptr<UIKit::ViewController>& viewController)
{
    Foundation::checkMainThread();
    if (!m_loaded || !viewController)
        return;
    auto screen =
        Foundation::Object::create<detail::ActionViewController>([weak = weakSelf<InterstitialAd>()] {
            // Closed by the user: this ad has been seen.
            if (auto ad = weak.lock())
                ad->unload();
        });
    viewController->presentViewController(screen, true);
    if (m_adView)
        m_adView->removeFromSuperview();
    m_adView = makeAdView(screen->view()->bounds());
    screen->view()->addSubview(m_adView);
    // The screen's "Close" stays above the ad.
    auto subviews = screen->view()->subviews();
    for (const auto& subview : subviews)
        if (subview != m_adView && subview->accessibilityLabel() == detail::CloseActionLabel)
            screen->view()->bringSubviewToFront(subview);
    m_presented = screen;
}

void InterstitialAd::beginAction()
{
    if (!m_loaded)
        return;
    m_action.begin(
        [this] {
            auto delegate = m_delegate.lock();
            return !delegate || delegate->interstitialAdActionShouldBegin(self<InterstitialAd>(), false);
        },
        [weak = weakSelf<InterstitialAd>()] {
            auto ad = weak.lock();
            if (auto delegate = ad ? ad->m_delegate.lock() : nullptr)
                delegate->interstitialAdActionDidFinish(ad);
        });
}

void InterstitialAd::unload()
{
    Foundation::checkMainThread();
    if (!m_loaded)
        return;
    m_loaded = false;
    if (m_adView)
        std::exchange(m_adView, nullptr)->removeFromSuperview();
    if (auto presented = m_presented.lock(); presented && presented->presentingViewController())
        presented->dismissViewControllerAnimated(false);
    if (auto delegate = m_delegate.lock())
        delegate->interstitialAdDidUnload(self<InterstitialAd>());
}

} // namespace iAd
