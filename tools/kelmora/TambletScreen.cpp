#include "TambletScreen.h"

#include "ScreenSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/uikit/Button.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletBannerView.h"

#include <algorithm>
#include <string>

// Named, so that the shell's screens can share a unity build.
namespace TambletScreenDetail {

constexpr const char* LinkTitle = "Открыть рекламную ссылку";

void tell(const std::string& line)
{
    ScreenSupport::tell("tamblet", line);
}

class TambletTestScreen;

// What the banner tells its delegate, told on the shell's output.
class BannerReports : public TambletAdsDelegate {
public:
    void tambletAdDidFailWithError(const Foundation::ErrorPtr& error) override
    {
        tell("banner failed: " + (error ? error->domain() : std::string()));
    }
    void tambletAdDidReceive() override { tell("banner received its ad"); }
    void tambletUserClickedInTheAd() override { tell("banner clicked"); }
};

class TambletTestScreen
    : public Foundation::Named<TambletTestScreen, "TambletTestScreen", UIKit::ViewController> {
public:
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        auto [tablet, width, y] = ScreenSupport::openScreen(*view(), "Реклама Tamblet");

        m_slot = tablet ? CoreGraphics::Size{728, 90} : CoreGraphics::Size{320, 50};
        m_slotOrigin = CoreGraphics::Point{(width - m_slot.width) / 2, y};
        y += m_slot.height + 30;

        m_button = ScreenSupport::makeButton(width, y + 10, ScreenSupport::LoadingTitle);
        m_button->addTarget(weakSelf<Foundation::Object>(),
                            Runtime::actionOf<TambletTestScreen>([](TambletTestScreen&, auto) {
                                tell("full-screen ad asked for");
                                if (auto ads = TambletAds::session())
                                    ads->showFullscreen();
                            }),
                            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);

        m_linkButton = ScreenSupport::makeButton(width, y + 64, LinkTitle);
        m_linkButton->addTarget(weakSelf<Foundation::Object>(),
                                Runtime::actionOf<TambletTestScreen>([](TambletTestScreen& screen, auto) {
                                    tell("link ad asked for");
                                    if (auto ads = TambletAds::session())
                                        ads->openAdLinkWithDelegate(screen.m_reports);
                                }),
                                UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_linkButton);
        ScreenSupport::startOnSettings(*this, &TambletTestScreen::start);
    }

    // Starts the session with the settings' identifier and places the banner, once.
    void start()
    {
        auto settings = AppDelegate::sharedDelegate()->settingsManager();
        if (m_banner || !settings)
            return;
        std::optional<std::string> appId = settings->tambletAppId();
        if (!appId || appId->empty())
            return;
        TambletAds::startSessionWithAppID(*appId);
        auto ads = TambletAds::session();
        if (!ads)
            return;
        ads->setTestingMode(0);
        m_banner = ads->bannerView();
        m_banner->setDelegate(m_reports);
        view()->addSubview(m_banner);
        CoreGraphics::Rect frame{m_slotOrigin, m_slot};
        m_banner->loadWithSuccessHandler(
            [frame](const std::shared_ptr<TambletBannerView>& banner) { banner->setFrame(frame); }, nullptr,
            nullptr);
        ScreenSupport::makeReady(*m_button);
        m_linkButton->setEnabled(true);
    }

private:
    CoreGraphics::Size m_slot;
    CoreGraphics::Point m_slotOrigin;
    std::shared_ptr<UIKit::Button> m_button;
    std::shared_ptr<UIKit::Button> m_linkButton;
    std::shared_ptr<TambletBannerView> m_banner;
    std::shared_ptr<BannerReports> m_reports = std::make_shared<BannerReports>();
};

} // namespace TambletScreenDetail

std::shared_ptr<UIKit::ViewController> TambletScreen::makeRoot()
{
    return std::make_shared<TambletScreenDetail::TambletTestScreen>();
}
