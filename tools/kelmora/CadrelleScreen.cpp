#include "CadrelleScreen.h"

#include "ScreenSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"

#include <algorithm>
#include <string>

// Named, so that the shell's screens can share a unity build.
namespace CadrelleScreenDetail {

constexpr const char* LoadingTitle = "Загрузка…";
constexpr const char* ReadyTitle = "Показать полноэкранную рекламу";
// What the ad placement asks of a banner and a full-screen ad.
constexpr int Reload = 20;

void tell(const std::string& line)
{
    ScreenSupport::tell("cadrelle", line);
}

class CadrelleTestScreen;

// What the banner tells its delegate, told on the shell's output.
class BannerReports : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { tell("banner received its ad"); }
    void CdDefaultAdReceived() override { tell("banner received a house ad"); }
    void CdAdFailed() override { tell("banner failed"); }
    void CdAdClicked() override { tell("banner clicked"); }
    void CdAppShouldResume() override { tell("banner's browser closed"); }
    void CdAdDidExpand() override { tell("banner expanded"); }
    void CdAdDidResize() override { tell("banner resized"); }
    void CdAdDidClose() override { tell("banner closed"); }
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
        y = ScreenSupport::addTitle(*view(), "Реклама Cadrelle", y);

        CoreGraphics::Size slot = m_tablet ? CoreGraphics::Size{728, 90} : CoreGraphics::Size{320, 50};
        // As the tablet's placeholder, the slot does not cut what it holds: a resized ad is seen whole.
        m_slot = std::make_shared<UIKit::View>(CoreGraphics::Rect{{(width - slot.width) / 2, y}, slot});
        m_slot->setBackgroundColor(UIKit::Color::colorWithWhite(0.8, 1));
        y += slot.height + 30;

        m_button = ScreenSupport::makeButton(width, y + 10, LoadingTitle);
        m_button->addTarget(weakSelf<Foundation::Object>(),
                            Runtime::actionOf<CadrelleTestScreen>(
                                [](CadrelleTestScreen& screen, auto) { screen.showFullScreenAd(); }),
                            UIKit::ControlEventTouchUpInside);
        view()->addSubview(m_button);
        // The slot above the screen's own controls: a resized ad grows over them, as it does over
        // an application's content.
        view()->addSubview(m_slot);

        AdPlacement::setSharedManager(
            std::make_shared<ScreenSupport::StartingPlacement>([screen = weakSelf<CadrelleTestScreen>()] {
                if (auto self = screen.lock())
                    self->start();
            }));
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

} // namespace CadrelleScreenDetail

std::shared_ptr<UIKit::ViewController> CadrelleScreen::makeRoot()
{
    return std::make_shared<CadrelleScreenDetail::CadrelleTestScreen>();
}
