// The server-alert banner: the label as wide as its text within the family's and orientation's
// limit with the arrow right after it, the stretched band, and the two buttons marking the
// alert read before the delegate hears of them.
#include "toolkit/controls/AlertsView.h"

#include "app/AlertsModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/StringDrawing.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "testing/TestEnvironment.h"
#include "toolkit/tests/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view BannerNib = R"({"objects": [
  {"class": "AlertsView", "id": "banner", "frame": [0, 0, 768, 40],
   "outlets": {"backgroundImageView": "band", "arrowImageView": "arrow", "alertTextLabel": "text"},
   "subviews": [
     {"class": "UIImageView", "id": "band", "frame": [0, 0, 768, 40]},
     {"class": "UILabel", "id": "text", "frame": [20, 10, 300, 20],
      "font": {"name": "HelveticaNeue", "size": 14}, "textColor": "whiteColor", "backgroundColor": "clearColor"},
     {"class": "UIImageView", "id": "arrow", "frame": [330, 14, 8, 12]},
     {"class": "UIButton", "frame": [0, 0, 700, 40], "accessibilityLabel": "Открыть",
      "actions": [{"event": "touchUpInside", "target": "banner", "action": "openLinkButtonClicked:"}]},
     {"class": "UIButton", "frame": [720, 0, 48, 40], "accessibilityLabel": "Закрыть",
      "actions": [{"event": "touchUpInside", "target": "banner", "action": "closeButtonClicked:"}]}]}]})";

// What the banner asked of its screen, in order.
struct BannerScreenLog : AlertsViewDelegate {
    void openAlertURL(const std::string& link) override { calls.push_back("open " + link); }
    void closeAlertView() override { calls.push_back("close"); }
    std::vector<std::string> calls;
};

// A screen that only closes banners.
struct ClosingOnlyScreen : AlertsViewDelegate {
    void closeAlertView() override { ++closed; }
    int closed = 0;
};

class AlertsViewTest : public testing::Test {
protected:
    void SetUp() override { Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR); }

    std::shared_ptr<AlertsView> banner(System::DeviceProfile profile)
    {
        System::DeviceProfile::setCurrent(profile);
        auto made = ToolkitTest::fromNib<AlertsView>(BannerNib);
        if (made) {
            window = std::make_shared<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
            window->addSubview(made);
            window->makeKeyAndVisible();
        }
        return made;
    }
    static float widthOf(const std::string& text)
    {
        return UIKit::sizeWithFont(text, *UIKit::Font::fontWithName("HelveticaNeue", 14), {9999, 9999},
                                   UIKit::LineBreakMode::WordWrap)
            .width;
    }

    std::shared_ptr<UIKit::Window> window;
};

TEST_F(AlertsViewTest, TheLabelIsAsWideAsItsTextWithinTheLimitAndTheArrowFollowsIt)
{
    std::string shortText = "Новые серии";
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "Обновлён каталог сериалов. ";
    ASSERT_GT(widthOf(longText), 900);
    struct Case {
        bool tablet;
        UIKit::InterfaceOrientation orientation;
        std::string text;
        float width;
    };
    for (const Case& c :
         std::vector<Case>{{true, UIKit::InterfaceOrientationLandscapeRight, longText, 800},
                           {true, UIKit::InterfaceOrientationPortrait, longText, 560},
                           {true, UIKit::InterfaceOrientationPortraitUpsideDown, longText, 560},
                           {false, UIKit::InterfaceOrientationLandscapeLeft, longText, 240},
                           {false, UIKit::InterfaceOrientationPortrait, shortText, widthOf(shortText)},
                           {true, UIKit::InterfaceOrientationPortrait, shortText, widthOf(shortText)}}) {
        SCOPED_TRACE(std::string(c.tablet ? "tablet " : "phone ") + std::to_string(c.orientation) + " " +
                     std::to_string(c.text.size()));
        auto view = banner(c.tablet ? System::DeviceProfile::tablet() : System::DeviceProfile::phone());
        ASSERT_TRUE(view);
        EXPECT_EQ(UIKit::TreeDump::facts(*view->backgroundImageView())["image"].stringValue(),
                  c.tablet ? AlertsView::TabletBackground : AlertsView::PhoneBackground)
            << "set when the nib wakes";
        view->setAlert(std::make_shared<Alert>(1, "http://127.0.0.1/news", c.text));
        view->updateAlertInfoForOrientation(c.orientation);
        auto label = view->alertTextLabel();
        EXPECT_EQ(label->text(), c.text);
        EXPECT_FLOAT_EQ(label->frame().size.width, c.width);
        EXPECT_EQ(label->frame().origin.x, 20) << "only the width changes";
        EXPECT_FLOAT_EQ(view->arrowImageView()->frame().origin.x, 20 + c.width + 10);
        EXPECT_EQ(view->arrowImageView()->frame().origin.y, 14);
    }
}

TEST_F(AlertsViewTest, WithoutAnAlertOnlyTheBackgroundIsSetAgain)
{
    auto view = banner(System::DeviceProfile::phone());
    ASSERT_TRUE(view);
    view->backgroundImageView()->setImage(nullptr);
    view->updateAlertInfo();
    EXPECT_EQ(view->alertTextLabel()->frame().size.width, 300);
    EXPECT_EQ(view->arrowImageView()->frame().origin.x, 330);
    EXPECT_EQ(UIKit::TreeDump::facts(*view->backgroundImageView())["image"].stringValue(),
              AlertsView::PhoneBackground);
}

TEST_F(AlertsViewTest, TheButtonsMarkTheAlertReadThenCloseAndOpenTheLink)
{
    auto model = AlertsModel::sharedModel();
    model->addAlert(std::make_shared<Alert>(7, "http://127.0.0.1/seven", "Семь"));
    model->addAlert(std::make_shared<Alert>(8, "http://127.0.0.1/eight", "Восемь"));
    auto view = banner(System::DeviceProfile::tablet());
    ASSERT_TRUE(view);
    auto screen = std::make_shared<BannerScreenLog>();
    view->setDelegate(screen);
    UIKit::TouchDriver driver;

    view->setAlert(model->firtsAvailableAlert());
    view->updateAlertInfo();
    ASSERT_TRUE(driver.tapLabel("Открыть").ok);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"close", "open http://127.0.0.1/seven"}));
    ASSERT_TRUE(model->firtsAvailableAlert());
    EXPECT_EQ(model->firtsAvailableAlert()->backendId(), 8);

    // A screen that does not open links still gets the banner closed, and the alert is read.
    auto closing = std::make_shared<ClosingOnlyScreen>();
    view->setDelegate(closing);
    view->setAlert(model->firtsAvailableAlert());
    ASSERT_TRUE(driver.tapLabel("Открыть").ok);
    EXPECT_EQ(closing->closed, 1);
    EXPECT_FALSE(model->firtsAvailableAlert());

    model->addAlert(std::make_shared<Alert>(9, "", "Девять"));
    view->setDelegate(screen);
    view->setAlert(model->firtsAvailableAlert());
    ASSERT_TRUE(driver.tapLabel("Закрыть").ok);
    EXPECT_EQ(screen->calls.back(), "close");
    EXPECT_EQ(screen->calls.size(), 3u);
    EXPECT_FALSE(model->firtsAvailableAlert());
}

TEST_F(AlertsViewTest, AMegabyteAlertDrawsAsItsStartDoes)
{
    std::string huge;
    while (huge.size() < (1u << 20))
        huge += "Обновлён каталог сериалов. ";
    auto picture = [&](const std::string& text) {
        auto view = banner(System::DeviceProfile::tablet());
        EXPECT_TRUE(view);
        if (!view)
            return std::optional<Foundation::Data>();
        view->setAlert(std::make_shared<Alert>(1, "http://127.0.0.1/news", text));
        view->updateAlertInfoForOrientation(UIKit::InterfaceOrientationPortrait);
        return ToolkitTest::painted(view).pngData();
    };
    auto whole = picture(huge);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole == picture(huge.substr(0, huge.find(' ', 4096))));
    EXPECT_FALSE(whole == picture(" ")) << "the text is drawn";
}

TEST_F(AlertsViewTest, GalleryPicturesOfTheBannerOnBothFamilies)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("alerts-gallery");
    for (bool tablet : {true, false}) {
        auto view = banner(tablet ? System::DeviceProfile::tablet() : System::DeviceProfile::phone());
        ASSERT_TRUE(view);
        view->setFrame({0, 0, tablet ? 768.0 : 320.0, 40});
        view->backgroundImageView()->setFrame(view->bounds());
        view->setAlert(std::make_shared<Alert>(1, "", "Вышли новые серии «Тёмного леса» — смотрите сейчас"));
        view->updateAlertInfoForOrientation(UIKit::InterfaceOrientationPortrait);
        auto png = ToolkitTest::painted(view).pngData();
        ASSERT_TRUE(png);
        EXPECT_TRUE(png->writeToFile(folder + (tablet ? "/tablet.png" : "/phone.png"), true));
    }
}

} // namespace
