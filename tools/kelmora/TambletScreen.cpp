#include "TambletScreen.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAdsDelegate.h"
#include "sdk/tamblet/TambletBannerView.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Named, so that the shell's screens can share a unity build.
namespace TambletScreenDetail {

constexpr const char* LoadingTitle = "Загрузка…";
constexpr const char* ReadyTitle = "Показать полноэкранную рекламу";
constexpr const char* LinkTitle = "Открыть рекламную ссылку";

// A line of what the screen's ads did, written out at once, so it can be followed as it happens.
void tell(const std::string& line)
{
    std::printf("kelmora: tamblet %s\n", line.c_str());
    std::fflush(stdout);
}

class TambletTestScreen;

// The ad placement while the screen is up: it records what it is asked, as the placement that
// places no ads does, and has the screen start once a settings document has been stored.
class ScreenPlacement : public AdPlacement {
public:
    explicit ScreenPlacement(std::weak_ptr<TambletTestScreen> screen) : m_screen(std::move(screen)) {}
    void updateADSforName(const std::optional<std::string>& name) override;

private:
    std::weak_ptr<TambletTestScreen> m_screen;
};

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
        view()->setBackgroundColor(UIKit::Color::colorWithWhite(0.93, 1));
        bool tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
        double width = view()->bounds().size.width;
        double y = 40;
        auto title = std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, y, width, 30});
        title->setText("Реклама Tamblet");
        title->setFont(UIKit::Font::boldSystemFontOfSize(20));
        title->setTextAlignment(CoreGraphics::TextAlignment::Center);
        title->setBackgroundColor(UIKit::Color::clearColor());
        view()->addSubview(title);
        y += 50;

        m_slot = tablet ? CoreGraphics::Size{728, 90} : CoreGraphics::Size{320, 50};
        m_slotOrigin = CoreGraphics::Point{(width - m_slot.width) / 2, y};
        y += m_slot.height + 30;

        m_button = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
        double buttonWidth = std::min(320.0, width - 40);
        m_button->setFrame(CoreGraphics::Rect{(width - buttonWidth) / 2, y + 10, buttonWidth, 44});
        m_button->setTitle(LoadingTitle, UIKit::ControlStateNormal);
        m_button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_button->titleLabel()->setMinimumFontSize(12);
        m_button->titleLabel()->setTextAlignment(UIKit::TextAlignment::Center);
        m_button->setEnabled(false);
        m_button->addTarget(weakSelf<Foundation::Object>(),
                            Runtime::actionOf<TambletTestScreen>([](TambletTestScreen&, auto) {
                                tell("full-screen ad asked for");
                                if (auto ads = TambletAds::session())
                                    ads->showFullscreen();
                            }),
                            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);

        m_linkButton = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
        m_linkButton->setFrame(CoreGraphics::Rect{(width - buttonWidth) / 2, y + 64, buttonWidth, 44});
        m_linkButton->setTitle(LinkTitle, UIKit::ControlStateNormal);
        m_linkButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_linkButton->titleLabel()->setMinimumFontSize(12);
        m_linkButton->titleLabel()->setTextAlignment(UIKit::TextAlignment::Center);
        m_linkButton->setEnabled(false);
        m_linkButton->addTarget(weakSelf<Foundation::Object>(),
                                Runtime::actionOf<TambletTestScreen>([](TambletTestScreen& screen, auto) {
                                    tell("link ad asked for");
                                    if (auto ads = TambletAds::session())
                                        ads->openAdLinkWithDelegate(screen.m_reports);
                                }),
                                UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_linkButton);

        AdPlacement::setSharedManager(std::make_shared<ScreenPlacement>(weakSelf<TambletTestScreen>()));
        if (SettingsManager::isSettingsReceived())
            start();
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
        m_button->setTitle(ReadyTitle, UIKit::ControlStateNormal);
        m_button->setEnabled(true);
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

void ScreenPlacement::updateADSforName(const std::optional<std::string>& name)
{
    AdPlacement::updateADSforName(name);
    if (auto screen = m_screen.lock())
        screen->start();
}

} // namespace TambletScreenDetail

std::shared_ptr<UIKit::ViewController> TambletScreen::makeRoot()
{
    return std::make_shared<TambletScreenDetail::TambletTestScreen>();
}
