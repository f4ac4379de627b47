// The rich-media kit's public view: its refusals at creation (one "CadrelleAd: " line each, in
// the order of the checks), its frames by device, orientation, type and system, DisplayAd, and
// the small utilities (version, number test, connection kind, usable size).
#include "sdk/cadrelle/CadrelleAd.h"

#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/cadrelle/CdUtils.h"
#include "sdk/cadrelle/tests/CdFullScreenAds.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Reachability = SystemConfiguration::NetworkReachability;

namespace CadrelleAdTests {

class CadrelleAdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        Reachability::setOverride(Reachability::FlagsReachable);
        // Nothing listens there: every handshake fails at once and the ad starts regardless.
        CdHosts::set(
            CdHosts::allAt("https://127.0.0.1:" + std::to_string(Testing::HttpServer::closedPort())));
    }
    void TearDown() override
    {
        CdTesting::closeFullScreenAds();
        Reachability::setOverride(std::nullopt);
        CdHosts::reset();
    }
    // The lines of the kit's creation checks.
    std::vector<std::string> refusals() const
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.starts_with("CadrelleAd: "))
                found.push_back(line);
        return found;
    }

    Testing::LogCapture log;
};

TEST_F(CadrelleAdTest, CreationRefusesInTheOrderOfItsChecksWithOneLine)
{
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Reachability::Flags flags;
        std::string appId;
        CdAdType type;
        Params params;
        const char* refusal; // null: created
    };
    const std::vector<Case> cases = {
        {"offline before the id is looked at", 0, "", 9, {}, "CadrelleAd: No internet connection."},
        {"empty id", Reachability::FlagsReachable, "", 1, {}, "CadrelleAd: appId is nil or empty."},
        {"type 0", Reachability::FlagsReachable, "ID", 0, {}, "CadrelleAd: adType isn't valid."},
        {"type 5", Reachability::FlagsReachable, "ID", 5, {}, "CadrelleAd: adType isn't valid."},
        {"width abc",
         Reachability::FlagsReachable,
         "ID",
         1,
         {{"6", "abc"}},
         "CadrelleAd: Key_RequiredAdWidth isn't valid."},
        {"width 0",
         Reachability::FlagsReachable,
         "ID",
         1,
         {{"6", "0"}},
         "CadrelleAd: Key_RequiredAdWidth isn't valid."},
        {"width -5",
         Reachability::FlagsReachable,
         "ID",
         3,
         {{"6", "-5"}},
         "CadrelleAd: Key_RequiredAdWidth isn't valid."},
        {"height 0",
         Reachability::FlagsReachable,
         "ID",
         1,
         {{"6", "320"}, {"7", "0"}},
         "CadrelleAd: Key_RequiredAdHeight isn't valid."},
        {"width 320.5", Reachability::FlagsReachable, "ID", 1, {{"6", "320.5"}, {"7", "50"}}, nullptr},
        {"text ad sizes unchecked",
         Reachability::FlagsReachable,
         "ID",
         2,
         {{"6", "abc"}, {"7", "-1"}},
         nullptr},
        {"rectangle sizes replaced",
         Reachability::FlagsReachable,
         "ID",
         4,
         {{"6", "abc"}, {"7", "0"}},
         nullptr},
        {"cellular", Reachability::FlagsReachable | Reachability::FlagsIsWWAN, "ID", 1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Reachability::setOverride(c.flags);
        auto params = std::make_shared<Dictionary>();
        for (const auto& [key, value] : c.params)
            params->set(key, value);
        std::shared_ptr<CadrelleAd> ad = CadrelleAd::initWithAppId(c.appId, c.type, 20, params);
        EXPECT_EQ(ad == nullptr, c.refusal != nullptr);
        EXPECT_EQ(refusals(), c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
        if (ad) {
            EXPECT_TRUE(ad->controller());
        }
    }
}

TEST_F(CadrelleAdTest, ARectangleWritesItsFixedSizesIntoTheCallersParameters)
{
    auto params = std::make_shared<Dictionary>(Dictionary{{"6", "100"}, {"7", "120"}});
    auto ad = CadrelleAd::initWithAppId("ID", CdAdTypeRectangle, 20, params);
    ASSERT_TRUE(ad);
    EXPECT_EQ((*params)["6"].stringValue(), "300");
    EXPECT_EQ((*params)["7"].stringValue(), "250");
    // Without parameters it makes its own.
    EXPECT_TRUE(CadrelleAd::initWithAppId("ID", CdAdTypeRectangle, 20));
}

TEST_F(CadrelleAdTest, TheFrameFollowsDeviceOrientationTypeAndSystem)
{
    struct Case {
        const char* name;
        System::DeviceProfile profile;
        std::string system;
        UIKit::InterfaceOrientation orientation;
        CdAdType type;
        CoreGraphics::Rect frame;
    };
    using System::DeviceProfile;
    const std::vector<Case> cases = {
        {"phone banner", DeviceProfile::phone(), "6.1", 1, 1, {0, 0, 320, 50}},
        {"phone text upside down", DeviceProfile::phone(), "6.1", 2, 2, {0, 0, 320, 50}},
        {"short phone sideways", DeviceProfile::phone(), "6.1", 3, 1, {0, 0, 480, 50}},
        {"tall phone sideways", DeviceProfile::tallPhone(), "6.1", 4, 1, {0, 0, 568, 50}},
        {"phone rectangle", DeviceProfile::phone(), "6.1", 1, 4, {0, 0, 320, 250}},
        {"tablet banner", DeviceProfile::tablet(), "6.1", 1, 1, {0, 0, 768, 90}},
        {"tablet banner sideways", DeviceProfile::tablet(), "6.1", 3, 1, {0, 0, 1024, 90}},
        {"tablet rectangle", DeviceProfile::tablet(), "6.1", 1, 4, {0, 0, 768, 250}},
        // From system 7 below twice the status bar, but for a tablet banner.
        {"phone banner on 7", DeviceProfile::phone(), "7.0", 1, 1, {0, 40, 320, 50}},
        {"phone banner sideways on 7", DeviceProfile::phone(), "7.0.4", 3, 1, {0, 40, 480, 50}},
        {"tablet banner on 7", DeviceProfile::tablet(), "7.0", 1, 1, {0, 0, 768, 90}},
        {"tablet text on 7", DeviceProfile::tablet(), "7.1", 1, 2, {0, 40, 768, 90}},
        {"phone full screen", DeviceProfile::phone(), "7.0", 3, 3, {0, 0, 320, 480}},
        {"tablet full screen", DeviceProfile::tablet(), "6.1", 1, 3, {0, 0, 768, 1024}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.profile.systemVersion = c.system;
        DeviceProfile::setCurrent(c.profile);
        UIKit::Application::sharedApplication()->setStatusBarOrientation(c.orientation);
        auto ad = CadrelleAd::initWithAppId("ID", c.type, 20);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->frame(), c.frame);
        if (c.type == CdAdTypeFullScreen) {
            EXPECT_EQ(ad->backgroundColor(), UIKit::Color::whiteColor());
            EXPECT_EQ(ad->autoresizingMask(), UIKit::ViewAutoresizingFlexibleLeftMargin |
                                                  UIKit::ViewAutoresizingFlexibleRightMargin |
                                                  UIKit::ViewAutoresizingFlexibleTopMargin |
                                                  UIKit::ViewAutoresizingFlexibleBottomMargin);
        } else {
            EXPECT_EQ(ad->backgroundColor(), UIKit::Color::clearColor());
            EXPECT_EQ(ad->autoresizingMask(), UIKit::ViewAutoresizingFlexibleWidth);
        }
    }
}

struct Listener : CadrelleAdDelegate {};

TEST_F(CadrelleAdTest, DisplayAdNeedsARootViewButForAFullScreenAd)
{
    auto listener = std::make_shared<Listener>();
    EXPECT_FALSE(CadrelleAd::DisplayAd("ID", CdAdTypeBanner, nullptr, 20, nullptr, listener));
    EXPECT_EQ(refusals(), std::vector<std::string>{"CadrelleAd: Root view is nil."});

    auto root = Object::create<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480});
    EXPECT_TRUE(CadrelleAd::DisplayAd("ID", CdAdTypeBanner, root, 20, nullptr, listener));
    ASSERT_EQ(root->subviews().size(), 1u);
    auto ad = std::dynamic_pointer_cast<CadrelleAd>(root->subviews()[0]);
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->delegate(), listener);
    EXPECT_EQ(ad->backgroundColor(), UIKit::Color::clearColor());

    // A refused ad is not added.
    EXPECT_FALSE(CadrelleAd::DisplayAd("", CdAdTypeBanner, root, 20, nullptr, listener));
    EXPECT_EQ(root->subviews().size(), 1u);

    // A full-screen ad needs no root: it keeps itself (and its controller) while it is up.
    EXPECT_TRUE(CadrelleAd::DisplayAd("ID", CdAdTypeFullScreen, nullptr, 20, nullptr, listener));
}

TEST_F(CadrelleAdTest, TheDelegateIsHeldWeakly)
{
    auto ad = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20);
    ASSERT_TRUE(ad);
    auto listener = std::make_shared<Listener>();
    ad->setDelegate(listener);
    EXPECT_EQ(ad->delegate(), listener);
    listener.reset();
    EXPECT_EQ(ad->delegate(), nullptr);
    ad->tell(&CadrelleAdDelegate::CdAdReceived); // a delegate that went away hears nothing
}

TEST_F(CadrelleAdTest, TheUtilitiesReadTheSystemAndTheNumbers)
{
    for (auto [text, number] : std::vector<std::pair<std::string, bool>>{
             {"1.2.3", true}, {"", true}, {"320.5", true}, {"-5", false}, {"abc", false}, {"3 ", false}})
        EXPECT_EQ(CdUtils::isNumber(text), number) << text;

    auto profile = System::DeviceProfile::phone();
    profile.systemVersion = "10.2";
    System::DeviceProfile::setCurrent(profile);
    EXPECT_EQ(CdUtils::iOSVersion(), 10);
    EXPECT_TRUE(CdUtils::iOSVersionIs("10.2"));
    EXPECT_FALSE(CdUtils::iOSVersionIs("10.2.0"));
    profile.systemVersion = "6.1.3";
    System::DeviceProfile::setCurrent(profile);
    EXPECT_DOUBLE_EQ(CdUtils::iOSDoubleVersion(), 6.1);
    EXPECT_EQ(CdUtils::iOSVersion(), 6);
    EXPECT_TRUE(CdUtils::retinaDisplay());
    System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
    EXPECT_FALSE(CdUtils::retinaDisplay());
}

TEST_F(CadrelleAdTest, TheConnectionKindFollowsTheReachabilityFlags)
{
    using R = Reachability;
    struct Case {
        R::Flags flags;
        int kind;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {R::FlagsConnectionRequired, 0},
        {R::FlagsReachable, 1},
        {R::FlagsReachable | R::FlagsIsLocalAddress | R::FlagsIsDirect, 1},
        {R::FlagsReachable | R::FlagsIsWWAN, 2},
        {R::FlagsReachable | R::FlagsIsWWAN | R::FlagsTransientConnection | R::FlagsConnectionRequired, 2},
        {R::FlagsReachable | R::FlagsTransientConnection | R::FlagsConnectionRequired, 0},
        {R::FlagsReachable | R::FlagsTransientConnection, 1},
        {R::FlagsReachable | R::FlagsConnectionRequired, 1},
        {R::FlagsReachable | R::FlagsConnectionOnTraffic, 0},
    };
    for (const Case& c : cases) {
        R::setOverride(c.flags);
        EXPECT_EQ(CdNetwork::internetConnection(), c.kind) << std::hex << c.flags;
    }
}

TEST_F(CadrelleAdTest, TheUsableSizeIsTheScreenInThatOrientationLessTheStatusBar)
{
    auto application = UIKit::Application::sharedApplication();
    application->setStatusBarOrientation(UIKit::InterfaceOrientationPortrait);
    EXPECT_EQ(AppDimensions::sizeInOrientation(UIKit::InterfaceOrientationPortrait),
              (CoreGraphics::Size{320, 460}));
    EXPECT_EQ(AppDimensions::sizeInOrientation(UIKit::InterfaceOrientationLandscapeLeft),
              (CoreGraphics::Size{480, 300}));
    application->setStatusBarOrientation(UIKit::InterfaceOrientationLandscapeRight);
    EXPECT_EQ(AppDimensions::currentSize(), (CoreGraphics::Size{480, 300}));
    application->setStatusBarHidden(true);
    EXPECT_EQ(AppDimensions::currentSize(), (CoreGraphics::Size{480, 320}));
}

} // namespace CadrelleAdTests
