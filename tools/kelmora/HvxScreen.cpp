#include "HvxScreen.h"

#include "demo/hvx/BannerCreatives.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXRequest.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* LoadingTitle = "Загрузка…";
constexpr const char* ReadyTitle = "Показать полноэкранную рекламу";

class HvxTestScreen : public Foundation::Named<HvxTestScreen, "HvxTestScreen", UIKit::ViewController>,
                      public HVXBannerViewDelegate,
                      public HVXInterstitialDelegate {
public:
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        view()->setBackgroundColor(UIKit::Color::colorWithWhite(0.93, 1));
        bool tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
        double width = view()->bounds().size.width;
        double y = 40;
        auto title = std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, y, width, 30});
        title->setText("Баннеры Pexora");
        title->setFont(UIKit::Font::boldSystemFontOfSize(20));
        title->setTextAlignment(CoreGraphics::TextAlignment::Center);
        title->setBackgroundColor(UIKit::Color::clearColor());
        view()->addSubview(title);
        y += 50;

        struct Placement {
            HVXAdSize size;
            const char* unit;
        };
        std::vector<Placement> placements;
        if (tablet)
            placements = {{kHVXAdSizeLeaderboard, Demo::Ads::TabletLeaderboardUnit},
                          {kHVXAdSizeFullBanner, Demo::Ads::TabletBannerUnit}};
        else
            placements = {{kHVXAdSizeBanner, Demo::Ads::PhoneBannerUnit}};
        for (const Placement& placement : placements) {
            CGSize size = CGSizeFromHVXAdSize(placement.size);
            auto banner = HVXBannerView::initWithAdSize(HVXAdSizeFromCGSize(size),
                                                        CoreGraphics::Point{(width - size.width) / 2, y});
            banner->setAdUnitID(placement.unit);
            banner->setDelegate(std::static_pointer_cast<HVXBannerViewDelegate>(self<HvxTestScreen>()));
            banner->setRootViewController(self<UIKit::ViewController>());
            view()->addSubview(banner);
            banner->loadRequest(HVXRequest::request());
            m_banners.push_back(banner);
            y += size.height + 30;
        }

        m_button = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
        double buttonWidth = std::min(320.0, width - 40);
        m_button->setFrame(CoreGraphics::Rect{(width - buttonWidth) / 2, y + 10, buttonWidth, 44});
        m_button->setTitle(LoadingTitle, UIKit::ControlStateNormal);
        // The phone's button is narrower than its title at the standard size.
        m_button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_button->titleLabel()->setMinimumFontSize(12);
        m_button->titleLabel()->setTextAlignment(UIKit::TextAlignment::Center);
        m_button->setEnabled(false);
        m_button->addTarget(
            weakSelf<Foundation::Object>(),
            Runtime::actionOf<HvxTestScreen>([](HvxTestScreen& screen, auto) { screen.present(); }),
            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);
        loadInterstitial();
    }

    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        std::printf("kelmora: hvx banner %s received its ad\n", view ? view->adUnitID().c_str() : "?");
    }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override
    {
        std::printf("kelmora: hvx banner %s failed: %s\n", view ? view->adUnitID().c_str() : "?",
                    error ? error->localizedDescription().c_str() : "");
    }
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>&) override
    {
        m_button->setTitle(ReadyTitle, UIKit::ControlStateNormal);
        m_button->setEnabled(true);
    }
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>&,
                                                 const Foundation::ErrorPtr& error) override
    {
        std::printf("kelmora: hvx interstitial failed: %s\n",
                    error ? error->localizedDescription().c_str() : "");
    }
    void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        // An interstitial shows once: the next one loads for the next tap.
        loadInterstitial();
    }

private:
    void loadInterstitial()
    {
        m_button->setTitle(LoadingTitle, UIKit::ControlStateNormal);
        m_button->setEnabled(false);
        m_interstitial = Foundation::Object::create<HVXInterstitial>();
        m_interstitial->setAdUnitID(Demo::Ads::InterstitialUnit);
        m_interstitial->setDelegate(std::static_pointer_cast<HVXInterstitialDelegate>(self<HvxTestScreen>()));
        m_interstitial->loadRequest(HVXRequest::request());
    }
    void present()
    {
        if (m_interstitial && m_interstitial->isReady())
            m_interstitial->presentFromRootViewController(self<UIKit::ViewController>());
    }

    std::vector<std::shared_ptr<HVXBannerView>> m_banners;
    std::shared_ptr<UIKit::Button> m_button;
    std::shared_ptr<HVXInterstitial> m_interstitial;
};

} // namespace

std::shared_ptr<UIKit::ViewController> HvxScreen::makeRoot()
{
    HVX::registerClasses();
    return std::make_shared<HvxTestScreen>();
}
