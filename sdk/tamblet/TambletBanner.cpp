#include "sdk/tamblet/TambletBanner.h"

#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletLog.h"
#include "sdk/tamblet/TambletViewController.h"

std::shared_ptr<TambletBanner> TambletBanner::initBannerWithFetchURL(std::optional<std::string> fetchURL)
{
    auto banner = std::make_shared<TambletBanner>();
    banner->m_fetchURL = std::move(fetchURL);
    return banner;
}

TambletBanner::~TambletBanner()
{
    hideAd();
    // Whatever the close animation still shows, the ad's page ends with the banner.
    if (m_view)
        m_view->endWebAd();
}

void TambletBanner::loadWithSuccessHandler(SuccessHandler onSuccess, FailureHandler onFailure,
                                           ClickHandler onClick)
{
    if (m_status != NotLoaded)
        return;
    m_status = Loading;
    if (!m_view) {
        m_view = TambletBannerView::initBannerWithFetchURL(m_fetchURL);
        m_view->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth |
                                    UIKit::ViewAutoresizingFlexibleHeight);
    }
    // The view's handlers reach the banner without keeping it.
    std::weak_ptr<TambletBanner> weak = self<TambletBanner>();
    m_view->loadWithSuccessHandler(
        [weak, onSuccess](const std::shared_ptr<TambletBannerView>&) {
            auto banner = weak.lock();
            if (!banner)
                return;
            banner->m_status = Loaded;
            banner->adLoaded(onSuccess);
            if (banner->m_shouldShow)
                banner->showAd();
        },
        [weak, onFailure](const std::shared_ptr<TambletBannerView>&, const Foundation::ErrorPtr& error) {
            auto banner = weak.lock();
            if (!banner)
                return;
            // A shown banner keeps its status while its window is up, so hideAd can still take it
            // away (its page or a click's store opening can fail while it is shown).
            if (banner->m_status != Shown)
                banner->m_status = NotLoaded;
            banner->bannerError(error, onFailure);
        },
        [weak, onClick](const std::shared_ptr<TambletBannerView>&) {
            if (auto banner = weak.lock())
                banner->bannerClicked(onClick);
        });
}

void TambletBanner::showAd()
{
    switch (m_status) {
    case NotLoaded:
        m_shouldShow = true;
        loadAd();
        break;
    case Loading:
        m_shouldShow = true;
        break;
    case Loaded:
        m_controller = Foundation::Object::create<TambletViewController>();
        m_controller->setFrame(m_frame);
        m_controller->setAdView(m_view);
        m_controller->setOrientations(m_supportedInterfaceOrientations);
        m_controller->show();
        tambletAdDisplayed();
        m_status = Shown;
        m_shouldShow = false;
        break;
    default:
        break;
    }
}

void TambletBanner::hideAd()
{
    if (m_status != Shown)
        return;
    TambletLog("Banner hid.");
    m_controller->hide();
    m_controller = nullptr;
    m_status = Loaded;
}

void TambletBanner::setFrame(const CoreGraphics::Rect& frame)
{
    if (m_controller)
        m_controller->setFrame(frame);
    m_frame = frame;
}

void TambletBanner::adLoaded(const SuccessHandler& onSuccess)
{
    if (onSuccess)
        onSuccess(self<TambletBanner>());
    if (auto delegate = m_delegate.lock())
        delegate->tambletAdDidReceive();
}

void TambletBanner::bannerError(const Foundation::ErrorPtr& error, const FailureHandler& onFailure)
{
    if (onFailure)
        onFailure(self<TambletBanner>(), error);
    if (auto delegate = m_delegate.lock())
        delegate->tambletAdDidFailWithError(error);
}

void TambletBanner::bannerClicked(const ClickHandler& onClick)
{
    if (onClick)
        onClick(self<TambletBanner>());
    if (auto delegate = m_delegate.lock())
        delegate->tambletUserClickedInTheAd();
}

void TambletBanner::tambletAdDisplayed()
{
    TambletLog("Banner displayed.");
    if (auto delegate = m_delegate.lock())
        delegate->tambletAdDisplayed();
}
