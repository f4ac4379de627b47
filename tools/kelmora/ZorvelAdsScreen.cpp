#include "ZorvelAdsScreen.h"

#include "ScreenSupport.h"

#include "app/AppDelegate.h"
#include "app/SettingsManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAds.h"

#include <array>
#include <string>

// Named, so that the shell's screens can share a unity build.
namespace ZorvelAdsScreenDetail {

void tell(const std::string& line)
{
    ScreenSupport::tell("zorvelads", line);
}

std::string& adServer()
{
    static Foundation::NoDestructor<std::string> origin;
    return *origin;
}

std::string describe(const Foundation::ErrorPtr& error)
{
    return error ? std::to_string(error->code()) + " " + error->localizedDescription() : std::string("?");
}

// What the SDK tells the application, told on the shell's output; the Pexora network's unit and
// the controller it presents from.
class Reports : public ZorvelAdDelegate {
public:
    explicit Reports(std::weak_ptr<UIKit::ViewController> root) : m_root(std::move(root)) {}

    void spaceDidReceiveAd(const std::string& space) override { tell(space + " received its ad"); }
    void spaceDidFailToReceiveAd(const std::string& space, const ErrorPtr& error) override
    {
        tell(space + " failed to receive an ad: " + describe(error));
    }
    void spaceDidFailToRender(const std::string& space, const ErrorPtr& error) override
    {
        tell(space + " failed to render: " + describe(error));
    }
    void spaceWillDismiss(const std::string& space, bool interstitial) override
    {
        tell(space + " will dismiss" + (interstitial ? " (interstitial)" : ""));
    }
    void spaceDidDismiss(const std::string& space, bool interstitial) override
    {
        tell(space + " dismissed" + (interstitial ? " (interstitial)" : ""));
    }
    void spaceWillLeaveApplication(const std::string& space) override
    {
        tell(space + " leaves the application");
    }
    void spaceWillExpand(const std::string& space) override { tell(space + " expands"); }
    void spaceDidCollapse(const std::string& space) override { tell(space + " collapsed"); }
    void spaceDidReceiveClick(const std::string& space) override { tell(space + " clicked"); }
    void videoDidFinish(const std::string& space) override { tell(space + " video finished"); }
    void videoDidNotFinish(const std::string& space) override { tell(space + " video not finished"); }
    std::optional<std::string> tavrinPexoraPublisherID() override
    {
        auto settings = AppDelegate::sharedDelegate()->settingsManager();
        return settings ? settings->pexora320BannerId() : std::nullopt;
    }
    std::shared_ptr<UIKit::ViewController> tavrinRootViewController() override { return m_root.lock(); }

private:
    std::weak_ptr<UIKit::ViewController> m_root;
};

// A button and the space it shows; `slotted` ads show in a slot of their own under the buttons,
// the others over the whole screen.
struct Kind {
    const char* title;
    const char* space;
    bool slotted;
};
constexpr std::array<Kind, 4> Kinds = {{
    {"Полноэкранная реклама", "Takeover", false},
    {"Видеореклама", "Video", false},
    {"Раскрывающаяся реклама", "Expandable", true},
    {"Реклама сети Pexora", "Pexora", true},
}};
constexpr CoreGraphics::Size Slot{320, 50};
constexpr const char* BannerSpace = "Banner";

class ZorvelAdsTestScreen
    : public Foundation::Named<ZorvelAdsTestScreen, "ZorvelAdsTestScreen", UIKit::ViewController> {
public:
    void viewDidLoad() override
    {
        UIKit::ViewController::viewDidLoad();
        view()->setBackgroundColor(UIKit::Color::colorWithWhite(0.93, 1));
        double width = view()->bounds().size.width;
        // Compact enough that the phone's slots end above the bottom banner's 50 points.
        double y = ScreenSupport::addTitle(*view(), "Реклама Zorvel", 30);
        for (size_t index = 0; index < Kinds.size(); ++index) {
            auto button = ScreenSupport::makeButton(width, y, Kinds[index].title);
            button->addTarget(weakSelf<Foundation::Object>(),
                              Runtime::actionOf<ZorvelAdsTestScreen>(
                                  [index](ZorvelAdsTestScreen& screen, auto) { screen.show(Kinds[index]); }),
                              UIKit::ControlEventTouchUpInside);
            view()->addSubview(button);
            m_buttons.push_back(button);
            y += 50;
        }
        y += 10;
        for (const Kind& kind : Kinds) {
            if (!kind.slotted)
                continue;
            auto slot =
                std::make_shared<UIKit::View>(CoreGraphics::Rect{{(width - Slot.width) / 2, y}, Slot});
            slot->setBackgroundColor(UIKit::Color::colorWithWhite(0.8, 1));
            // Until its button is tapped the slot says what it is for; the ad covers the words.
            auto words = std::make_shared<UIKit::Label>(slot->bounds());
            words->setText(std::string("Место для рекламы по кнопке\n«") + kind.title + "»");
            words->setNumberOfLines(2);
            words->setFont(UIKit::Font::systemFontOfSize(12));
            words->setTextColor(UIKit::Color::colorWithWhite(0.4, 1));
            words->setTextAlignment(CoreGraphics::TextAlignment::Center);
            words->setBackgroundColor(UIKit::Color::clearColor());
            slot->addSubview(words);
            view()->addSubview(slot);
            m_slots.emplace_back(kind.space, slot);
            y += Slot.height + 10;
        }
        start();
    }

private:
    // Points the SDK at its server, sets it up with this controller and shows the banner.
    void start()
    {
        const std::string& origin = adServer();
        if (!origin.empty()) {
            ZorvelAds::setAdServerUrl(origin + "/v5/getAds.do");
            ZorvelAds::setAdLogServerUrl(origin + "/postAdLog.do");
        }
        m_reports = std::make_shared<Reports>(weakSelf<UIKit::ViewController>());
        ZorvelAds::setAdDelegate(m_reports);
        ZorvelAds::initialize(self<UIKit::ViewController>());
        tell(std::string(BannerSpace) + " asked for");
        ZorvelAds::fetchAndDisplayAdForSpace(BannerSpace, view(), 0);
        for (const auto& button : m_buttons)
            button->setEnabled(true);
    }

    void show(const Kind& kind)
    {
        tell(std::string(kind.space) + " asked for");
        std::shared_ptr<UIKit::View> container = view();
        for (const auto& [space, slot] : m_slots)
            if (space == kind.space)
                container = slot;
        ZorvelAds::fetchAndDisplayAdForSpace(kind.space, container, 0);
    }

    std::vector<std::shared_ptr<UIKit::Button>> m_buttons;
    std::vector<std::pair<std::string, std::shared_ptr<UIKit::View>>> m_slots;
    std::shared_ptr<Reports> m_reports;
};

} // namespace ZorvelAdsScreenDetail

std::shared_ptr<UIKit::ViewController> ZorvelAdsScreen::makeRoot()
{
    return std::make_shared<ZorvelAdsScreenDetail::ZorvelAdsTestScreen>();
}

void ZorvelAdsScreen::setAdServer(const std::string& origin)
{
    ZorvelAdsScreenDetail::adServer() = origin;
}
