#include "HvxScreen.h"

#include "ScreenSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/HVXBannerView.h"
#include "sdk/hvx/HVXBannerViewDelegate.h"
#include "sdk/hvx/HVXClasses.h"
#include "sdk/hvx/HVXInterstitial.h"
#include "sdk/hvx/HVXInterstitialDelegate.h"
#include "sdk/hvx/HVXRequest.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Named, so that the shell's screens can share a unity build.
namespace HvxScreenDetail {

// The interstitial's unit: the settings document names none, so the shell keeps its own.
constexpr const char* InterstitialUnit = "kelmora-demo-interstitial";

void tell(const std::string& line)
{
    ScreenSupport::tell("hvx", line);
}

class HvxTestScreen;

class HvxTestScreen : public Foundation::Named<HvxTestScreen, "HvxTestScreen", UIKit::ViewController>,
                      public HVXBannerViewDelegate,
                      public HVXInterstitialDelegate {
public:
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        auto [tablet, width, y] = ScreenSupport::openScreen(*view(), "Баннеры Pexora");

        // The family's slots, from the top; each gets its banner once the settings name its unit.
        std::vector<std::pair<HVXAdSize, UnitId>> slots;
        if (tablet)
            slots = {{kHVXAdSizeLeaderboard, &SettingsManager::pexora728BannerId},
                     {kHVXAdSizeFullBanner, &SettingsManager::pexora468BannerId}};
        else
            slots = {{kHVXAdSizeBanner, &SettingsManager::pexora320BannerId}};
        for (const auto& [adSize, unit] : slots) {
            CGSize size = CGSizeFromHVXAdSize(adSize);
            m_slots.push_back(Slot{HVXAdSizeFromCGSize(size),
                                   CoreGraphics::Point{(width - size.width) / 2, y}, unit, nullptr});
            y += size.height + 30;
        }

        m_button = ScreenSupport::makeButton(width, y + 10, ScreenSupport::LoadingTitle);
        m_button->addTarget(
            weakSelf<Foundation::Object>(),
            Runtime::actionOf<HvxTestScreen>([](HvxTestScreen& screen, auto) { screen.present(); }),
            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);
        loadInterstitial();
        ScreenSupport::startOnSettings(*this, &HvxTestScreen::placeBanners);
    }

    // Places a banner in each empty slot whose unit the stored settings name; a slot keeps its
    // banner when a later document arrives.
    void placeBanners()
    {
        auto settings = AppDelegate::sharedDelegate()->settingsManager();
        if (!settings)
            return;
        for (Slot& slot : m_slots) {
            std::optional<std::string> unit = ((*settings).*slot.unit)();
            if (slot.banner || !unit || unit->empty())
                continue;
            slot.banner = HVXBannerView::initWithAdSize(slot.size, slot.origin);
            slot.banner->setAdUnitID(*unit);
            slot.banner->setDelegate(std::static_pointer_cast<HVXBannerViewDelegate>(self<HvxTestScreen>()));
            slot.banner->setRootViewController(self<UIKit::ViewController>());
            view()->addSubview(slot.banner);
            slot.banner->loadRequest(HVXRequest::request());
        }
    }

    void adViewDidReceiveAd(const std::shared_ptr<HVXBannerView>& view) override
    {
        tell("banner " + (view ? view->adUnitID() : "?") + " received its ad");
    }
    void adViewDidFailToReceiveAdWithError(const std::shared_ptr<HVXBannerView>& view,
                                           const Foundation::ErrorPtr& error) override
    {
        tell("banner " + (view ? view->adUnitID() : "?") +
             " failed: " + (error ? error->localizedDescription() : ""));
    }
    void interstitialDidReceiveAd(const std::shared_ptr<HVXInterstitial>&) override
    {
        ScreenSupport::makeReady(*m_button);
    }
    void interstitialDidFailToReceiveAdWithError(const std::shared_ptr<HVXInterstitial>&,
                                                 const Foundation::ErrorPtr& error) override
    {
        tell("interstitial failed: " + (error ? error->localizedDescription() : ""));
    }
    void interstitialDidDismissScreen(const std::shared_ptr<HVXInterstitial>&) override
    {
        // An interstitial shows once: the next one loads for the next tap.
        loadInterstitial();
    }

private:
    void loadInterstitial()
    {
        m_button->setTitle(ScreenSupport::LoadingTitle, UIKit::ControlStateNormal);
        m_button->setEnabled(false);
        m_interstitial = Foundation::Object::create<HVXInterstitial>();
        m_interstitial->setAdUnitID(InterstitialUnit);
        m_interstitial->setDelegate(std::static_pointer_cast<HVXInterstitialDelegate>(self<HvxTestScreen>()));
        m_interstitial->loadRequest(HVXRequest::request());
    }
    void present()
    {
        if (m_interstitial && m_interstitial->isReady())
            m_interstitial->presentFromRootViewController(self<UIKit::ViewController>());
    }

    // The settings' getter of a slot's unit.
    using UnitId = std::optional<std::string> (SettingsManager::*)() const;
    struct Slot {
        HVXAdSize size;
        CoreGraphics::Point origin;
        UnitId unit;
        std::shared_ptr<HVXBannerView> banner;
    };

    std::vector<Slot> m_slots;
    std::shared_ptr<UIKit::Button> m_button;
    std::shared_ptr<HVXInterstitial> m_interstitial;
};

} // namespace HvxScreenDetail

std::shared_ptr<UIKit::ViewController> HvxScreen::makeRoot()
{
    HVX::registerClasses();
    return std::make_shared<HvxScreenDetail::HvxTestScreen>();
}
