#include "CadrelleScreen.h"

#include "app/AdPlacement.h"
#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Named, so that the shell's screens can share a unity build.
namespace CadrelleScreenDetail {

constexpr const char* LoadingTitle = "Загрузка…";
constexpr const char* ReadyTitle = "Показать полноэкранную рекламу";
// What the ad placement asks of a banner and a full-screen ad.
constexpr int Reload = 20;

// A line of what the screen's ads did, written out at once, so it can be followed as it happens.
void tell(const std::string& line)
{
    std::printf("kelmora: cadrelle %s\n", line.c_str());
    std::fflush(stdout);
}

class CadrelleTestScreen;

// The ad placement while the screen is up: it records what it is asked, as the placement that
// places no ads does, and has the screen start once a settings document has been stored.
class ScreenPlacement : public AdPlacement {
public:
    explicit ScreenPlacement(std::weak_ptr<CadrelleTestScreen> screen) : m_screen(std::move(screen)) {}
    void updateADSforName(const std::optional<std::string>& name) override;

private:
    std::weak_ptr<CadrelleTestScreen> m_screen;
};

// What the banner tells its delegate, told on the shell's output.
class BannerReports : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { tell("banner received its ad"); }
    void CdDefaultAdReceived() override { tell("banner received a house ad"); }
    void CdAdFailed() override { tell("banner failed"); }
    void CdAdClicked() override { tell("banner clicked"); }
    void CdAppShouldResume() override { tell("banner's browser closed"); }
};

class CadrelleTestScreen
    : public Foundation::Named<CadrelleTestScreen, "CadrelleTestScreen", UIKit::ViewController> {
public:
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        view()->setBackgroundColor(UIKit::Color::colorWithWhite(0.93, 1));
        m_tablet = UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
        double width = view()->bounds().size.width;
        double y = 40;
        auto title = std::make_shared<UIKit::Label>(CoreGraphics::Rect{0, y, width, 30});
        title->setText("Реклама Cadrelle");
        title->setFont(UIKit::Font::boldSystemFontOfSize(20));
        title->setTextAlignment(CoreGraphics::TextAlignment::Center);
        title->setBackgroundColor(UIKit::Color::clearColor());
        view()->addSubview(title);
        y += 50;

        CoreGraphics::Size slot = m_tablet ? CoreGraphics::Size{728, 90} : CoreGraphics::Size{320, 50};
        m_slot = std::make_shared<UIKit::View>(CoreGraphics::Rect{{(width - slot.width) / 2, y}, slot});
        // The tablet's placeholder clips what it holds; the phone's container does not.
        m_slot->setClipsToBounds(m_tablet);
        m_slot->setBackgroundColor(UIKit::Color::colorWithWhite(0.8, 1));
        view()->addSubview(m_slot);
        y += slot.height + 30;

        m_button = UIKit::Button::buttonWithType(UIKit::ButtonType::RoundedRect);
        double buttonWidth = std::min(320.0, width - 40);
        m_button->setFrame(CoreGraphics::Rect{(width - buttonWidth) / 2, y + 10, buttonWidth, 44});
        m_button->setTitle(LoadingTitle, UIKit::ControlStateNormal);
        m_button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        m_button->titleLabel()->setMinimumFontSize(12);
        m_button->titleLabel()->setTextAlignment(UIKit::TextAlignment::Center);
        m_button->setEnabled(false);
        m_button->addTarget(weakSelf<Foundation::Object>(),
                            Runtime::actionOf<CadrelleTestScreen>(
                                [](CadrelleTestScreen& screen, auto) { screen.showFullScreenAd(); }),
                            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);

        AdPlacement::setSharedManager(std::make_shared<ScreenPlacement>(weakSelf<CadrelleTestScreen>()));
        if (SettingsManager::isSettingsReceived())
            start();
    }

    // Places the banner with the settings' identifier, once.
    void start()
    {
        if (m_banner)
            return;
        std::optional<std::string> appId = identifier();
        if (!appId)
            return;
        CoreGraphics::Size slot = m_slot->bounds().size;
        auto params = std::make_shared<Foundation::Dictionary>(Foundation::Dictionary{
            {Key_RequiredAdWidth, std::to_string(int(slot.width))},
            {Key_RequiredAdHeight, std::to_string(int(slot.height))},
            {Key_Alignment, 8},
        });
        m_banner = CadrelleAd::initWithAppId(*appId, CdAdTypeBanner, Reload, params);
        if (!m_banner) {
            tell("banner refused");
            return;
        }
        m_banner->setDelegate(m_reports);
        m_slot->addSubview(m_banner);
        m_banner->setFrame(CoreGraphics::Rect{{0, 0}, slot});
        m_button->setTitle(ReadyTitle, UIKit::ControlStateNormal);
        m_button->setEnabled(true);
    }

private:
    std::optional<std::string> identifier() const
    {
        auto settings = AppDelegate::sharedDelegate()->settingsManager();
        if (!settings)
            return std::nullopt;
        std::optional<std::string> id = m_tablet ? settings->cadrelleIdPad() : settings->cadrelleIdPhone();
        if (!id || id->empty())
            return std::nullopt;
        return id;
    }

    // As the application does after playback: over the view of the window's root controller,
    // with no parameters and no delegate.
    void showFullScreenAd()
    {
        tell("full-screen ad asked for");
        std::optional<std::string> appId = identifier();
        auto window = UIKit::Application::sharedApplication()->keyWindow();
        auto root = window && window->rootViewController() ? window->rootViewController()->view() : nullptr;
        if (!appId || !CadrelleAd::DisplayAd(*appId, CdAdTypeFullScreen, root, Reload))
            tell("full-screen ad refused");
    }

    bool m_tablet = false;
    std::shared_ptr<UIKit::View> m_slot;
    std::shared_ptr<UIKit::Button> m_button;
    std::shared_ptr<CadrelleAd> m_banner;
    std::shared_ptr<BannerReports> m_reports = std::make_shared<BannerReports>();
};

void ScreenPlacement::updateADSforName(const std::optional<std::string>& name)
{
    AdPlacement::updateADSforName(name);
    if (auto screen = m_screen.lock())
        screen->start();
}

} // namespace CadrelleScreenDetail

std::shared_ptr<UIKit::ViewController> CadrelleScreen::makeRoot()
{
    return std::make_shared<CadrelleScreenDetail::CadrelleTestScreen>();
}
