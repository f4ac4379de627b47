// The demo network's rich-media creatives shown by the kit on a phone and on a tablet: each
// creative's own script calls the ad's interface once it is ready (or once the user taps its link,
// for what the kit does only for a touch), and what the native side did
// is read back (the callbacks in order, the close controls, the expanded copy, the calendar, the
// album, the movie player, the log), while the creatives that try to run script in the kit or to
// command it from a frame change nothing.
#include "demo/DemoServer.h"
#include "demo/cadrelle/NetworkServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/services/EventStore.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/SavedPhotosAlbum.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CadrelleAd.h"
#include "sdk/cadrelle/CdAdView.h"
#include "sdk/cadrelle/CdAdViewController.h"
#include "sdk/cadrelle/CdBrowserView.h"
#include "sdk/cadrelle/CdHosts.h"
#include "sdk/cadrelle/UIExpandedViewControler.h"
#include "sdk/cadrelle/tests/CdFullScreenAds.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace Foundation;
using Reachability = SystemConfiguration::NetworkReachability;

namespace CdCreativesTests {

constexpr auto Wait = std::chrono::seconds(10);
using Names = std::vector<std::string>;

// Every callback of the ad, in order.
class Told : public CadrelleAdDelegate {
public:
    void CdAdReceived() override { names.push_back("Received"); }
    void CdDefaultAdReceived() override { names.push_back("DefaultReceived"); }
    void CdAdFailed() override { names.push_back("Failed"); }
    void CdAdWillShow() override { names.push_back("WillShow"); }
    void CdAdDidShow() override { names.push_back("DidShow"); }
    void CdAdWillHide() override { names.push_back("WillHide"); }
    void CdAdDidHide() override { names.push_back("DidHide"); }
    void CdAdWillClose() override { names.push_back("WillClose"); }
    void CdAdDidClose() override { names.push_back("DidClose"); }
    void CdAdWillResize() override { names.push_back("WillResize"); }
    void CdAdDidResize() override { names.push_back("DidResize"); }
    void CdAdWillExpand() override { names.push_back("WillExpand"); }
    void CdAdDidExpand() override { names.push_back("DidExpand"); }
    void CdAppShouldSuspend() override { names.push_back("Suspend"); }
    void CdAppShouldResume() override { names.push_back("Resume"); }
    bool heard(std::string_view name) const
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    Names names;
};

std::vector<std::shared_ptr<UIKit::Button>> buttonsIn(const UIKit::View& view)
{
    std::vector<std::shared_ptr<UIKit::Button>> found;
    for (const auto& subview : view.subviews())
        if (auto button = std::dynamic_pointer_cast<UIKit::Button>(subview))
            found.push_back(button);
    return found;
}

class CdCreativesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(tablet() ? System::DeviceProfile::tablet()
                                                   : System::DeviceProfile::phone());
        Reachability::setOverride(Reachability::FlagsReachable);
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        window = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        application()->setStatusBarHidden(false);
    }
    void TearDown() override
    {
        if (ad)
            ad->removeFromSuperview();
        ad.reset();
        CdTesting::closeFullScreenAds();
        closeBrowsers();
        Reachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
        CdHosts::reset();
    }

    static bool tablet() { return GetParam(); }
    // A landing page the test opened stays in the kit's browser over the windows until closed.
    static void closeBrowsers()
    {
        std::vector<std::shared_ptr<CdBrowserView>> open;
        std::function<void(const UIKit::View&)> look = [&](const UIKit::View& view) {
            for (const auto& subview : view.subviews()) {
                if (auto browser = std::dynamic_pointer_cast<CdBrowserView>(subview))
                    open.push_back(browser);
                look(*subview);
            }
        };
        for (const auto& window : application()->windows())
            look(*window);
        for (const auto& browser : open)
            browser->closeButtonPressed();
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    static std::shared_ptr<UIKit::Application> application()
    {
        return UIKit::Application::sharedApplication();
    }
    Demo::Cadrelle::NetworkServer& network() { return server.peer<Demo::Cadrelle::NetworkServer>(); }

    // The creative as a banner at the top of the application's window, its page ready and its
    // own script started.
    std::shared_ptr<CdAdView> show(const char* creative)
    {
        EXPECT_TRUE(network().setCreative(creative));
        if (ad)
            ad->removeFromSuperview();
        told = std::make_shared<Told>();
        ad = CadrelleAd::initWithAppId("ID", CdAdTypeBanner, 20, nullptr);
        if (!ad)
            return nullptr;
        // Its first handshake check is over before it goes into the window.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return !ad->controller()->handshake(); }, Wait));
        ad->setDelegate(told);
        window->addSubview(ad);
        std::shared_ptr<CdAdView> view;
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                view = ad->controller()->adView();
                return view && view->cdWebView() && !view->cdWebView()->isHidden();
            },
            Wait));
        EXPECT_TRUE(told->heard("Received")) << creative;
        return view;
    }
    // The user taps the creative's link: what it does only for a touch starts.
    static void tapItsLink()
    {
        UIKit::TouchDriver::Result tap = UIKit::TouchDriver().tapLink("Смотреть");
        EXPECT_TRUE(tap.ok) << tap.message;
    }
    // The creative shown, and its link tapped once its script has started: an ORMMA interface
    // tells its page ready 20 ms after the ad view made it so.
    std::shared_ptr<CdAdView> showAndTap(const char* creative)
    {
        auto view = show(creative);
        if (!view)
            return view;
        EXPECT_TRUE(
            RunLoop::main().runUntil([&] { return page(view, "String(window.cdStarted)") == "true"; }, Wait))
            << creative;
        tapItsLink();
        return view;
    }
    bool hears(std::string_view name)
    {
        return RunLoop::main().runUntil([&] { return told->heard(name); }, Wait);
    }
    // What the callbacks were after the ad's own "Received".
    Names callbacks() const
    {
        Names after = told->names;
        after.erase(std::remove(after.begin(), after.end(), "Received"), after.end());
        return after;
    }
    static std::string page(const std::shared_ptr<CdAdView>& view, const std::string& script)
    {
        return view->cdWebView()->stringByEvaluatingJavaScriptFromString(script);
    }
    static std::shared_ptr<UIKit::AlertView> alert(const std::string& title)
    {
        std::shared_ptr<UIKit::AlertView> found;
        RunLoop::main().runUntil(
            [&] {
                for (const auto& shown : UIKit::AlertView::visibleAlerts())
                    if (shown->title() == title)
                        found = shown;
                return found != nullptr;
            },
            Wait);
        return found;
    }
    static void settle()
    {
        RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    Testing::LogCapture log;
    Demo::DemoServer server;
    std::shared_ptr<UIKit::Window> window;
    std::shared_ptr<CadrelleAd> ad;
    std::shared_ptr<Told> told;
};

// An expansion without an address fills the key window with the kit's close button at the top
// right; its tap brings the ad back, and the page heard both states.
TEST_P(CdCreativesTest, ExpandShowsTheKitsCloseButtonWhichBringsTheAdBack)
{
    auto view = showAndTap("expand");
    ASSERT_TRUE(view);
    ASSERT_TRUE(hears("DidExpand"));
    auto container = view->containerController();
    ASSERT_TRUE(container);
    EXPECT_EQ(view->currentState(), 2);
    EXPECT_TRUE(application()->isStatusBarHidden());
    auto close = std::dynamic_pointer_cast<UIKit::Button>(
        container->view()->viewWithTag(UIExpandedViewControler::CloseButtonTag));
    ASSERT_TRUE(close);
    const CoreGraphics::Rect bounds = container->view()->bounds();
    EXPECT_EQ(close->frame(), (CoreGraphics::Rect{bounds.width() - 30, 0, 30, 30}));

    close->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_EQ(callbacks(), (Names{"WillExpand", "Suspend", "DidExpand", "WillClose", "Resume", "DidClose"}));
    EXPECT_EQ(view->currentState(), 0);
    EXPECT_FALSE(view->containerController());
    EXPECT_FALSE(application()->isStatusBarHidden());
    EXPECT_EQ(page(view, "mraid.getState()"), "default");
    EXPECT_EQ(page(view, "cdHeard.join(',')"),
              "stateChange:default,stateChange:expanded,stateChange:default");
}

// An ad that draws its own close gets no button; the user taps its own link to close it.
TEST_P(CdCreativesTest, ExpandWithItsOwnCloseIsClosedByTheUsersTapOnItsLink)
{
    auto view = showAndTap("expand-custom");
    ASSERT_TRUE(view);
    ASSERT_TRUE(hears("DidExpand"));
    ASSERT_TRUE(view->containerController());
    EXPECT_FALSE(view->containerController()->view()->viewWithTag(UIExpandedViewControler::CloseButtonTag));
    UIKit::TouchDriver::Result tap = UIKit::TouchDriver().tapLink("Закрыть");
    ASSERT_TRUE(tap.ok) << tap.message;
    ASSERT_TRUE(hears("DidClose"));
    EXPECT_EQ(callbacks(), (Names{"WillExpand", "Suspend", "DidExpand", "WillClose", "Resume", "DidClose"}));
    EXPECT_EQ(view->currentState(), 0);
}

// An expansion with an address opens the expanded copy on the ad host's page while the banner
// stays in its slot; closing the copy tells the close and shows the status bar again.
TEST_P(CdCreativesTest, ExpandWithAnAddressShowsTheExpandedCopy)
{
    auto view = showAndTap("expand-url");
    ASSERT_TRUE(view);
    ASSERT_TRUE(hears("DidExpand"));
    auto copy = ad->controller()->cdExpanded();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->superview(), window);
    EXPECT_EQ(copy->currentState(), 2);
    EXPECT_EQ(view->currentState(), 0);
    EXPECT_EQ(copy->cdWebView()->frame(), UIKit::Screen::mainScreen()->bounds());
    ASSERT_FALSE(network().exchangesFor("rich").empty());
    EXPECT_EQ(network().exchangesFor("rich").back().kind, "expanded");
    EXPECT_TRUE(application()->isStatusBarHidden());

    copy->closeAd(*copy->cdWebView());
    EXPECT_EQ(callbacks(), (Names{"WillExpand", "Suspend", "DidExpand", "WillClose", "Resume", "DidClose"}));
    EXPECT_FALSE(ad->controller()->cdExpanded());
    EXPECT_FALSE(application()->isStatusBarHidden());
}

// An MRAID resize puts the kit's close region where the demo said, at each of the seven
// positions of the 320 by 100 ad; its tap brings the ad back and the region goes with it.
TEST_P(CdCreativesTest, ResizeDrawsTheCloseRegionAtEachPosition)
{
    const std::pair<const char*, CoreGraphics::Point> cases[] = {
        {"top-left", {0, 0}},        {"top-center", {135, 0}}, {"top-right", {270, 0}},
        {"center", {135, 25}},       {"bottom-left", {0, 50}}, {"bottom-center", {135, 50}},
        {"bottom-right", {270, 50}},
    };
    for (const auto& [position, at] : cases) {
        SCOPED_TRACE(position);
        ASSERT_TRUE(network().setClosePosition(position));
        auto view = showAndTap("resize");
        ASSERT_TRUE(view);
        ASSERT_TRUE(hears("DidResize"));
        EXPECT_EQ(view->currentState(), 1);
        EXPECT_EQ(view->frame().size, (CoreGraphics::Size{320, 100}));
        auto regions = buttonsIn(*view);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0]->frame(), (CoreGraphics::Rect{at.x, at.y, 50, 50}));
        regions[0]->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
        EXPECT_EQ(callbacks(), (Names{"WillResize", "DidResize", "WillResize", "DidResize"}));
        EXPECT_EQ(view->currentState(), 0);
        EXPECT_TRUE(buttonsIn(*view).empty());
    }
}

// The ORMMA resize, hide and show, and the orientation wish each reach the native side.
TEST_P(CdCreativesTest, OrmmaResizeHideAndShowAndTheOrientationWishAreCarriedOut)
{
    auto view = showAndTap("ormma-resize");
    ASSERT_TRUE(view);
    ASSERT_TRUE(hears("DidResize"));
    EXPECT_EQ(view->frame().size, (CoreGraphics::Size{300, 250}));
    EXPECT_EQ(page(view, "ormma.getState()"), "resized");

    view = show("hide-show");
    ASSERT_TRUE(view);
    ASSERT_TRUE(hears("DidShow"));
    EXPECT_EQ(callbacks(), (Names{"WillHide", "DidHide", "WillShow", "DidShow"}));
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->currentState(), 0);
    EXPECT_EQ(page(view, "cdHeard.join(',')"),
              "stateChange:default,stateChange:default,stateChange:hidden,stateChange:default");

    view = show("orientation");
    ASSERT_TRUE(view);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !ad->controller()->allowOrienationChange(); }, Wait));
    EXPECT_EQ(ad->controller()->forceOrientation(), "portrait");
}

// "open" waits for the user's tap on its link, then the landing page opens in the kit's browser.
TEST_P(CdCreativesTest, OpenTakesTheUsersTapToTheLandingPage)
{
    auto view = show("open");
    ASSERT_TRUE(view);
    settle();
    EXPECT_TRUE(network().exchangesFor("landing").empty()) << "nothing opens without a touch";
    UIKit::TouchDriver::Result tap = UIKit::TouchDriver().tapLink("Смотреть");
    ASSERT_TRUE(tap.ok) << tap.message;
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !network().exchangesFor("landing").empty(); }, Wait));
    EXPECT_EQ(network().exchangesFor("landing").back().value("c"), "open");
}

// The calendar event is saved after "YES", ten minutes long; the picture lands in the album; the
// movie plays in the movie player; the console line is logged.
TEST_P(CdCreativesTest, CalendarPictureVideoAndConsoleReachTheDevice)
{
    EventKit::EventStore::registerClasses();
    const size_t savedBefore =
        EventKit::EventStore::savedEvents().size(); // the album and calendar outlive a test
    showAndTap("calendar");
    auto ask = alert("Event Status");
    ASSERT_TRUE(ask);
    ask->clickButtonAtIndex(1);
    settle();
    auto done = alert("Event Status");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message(), "Event successfully added.");
    done->clickButtonAtIndex(0);
    settle();
    const Array saved = EventKit::EventStore::savedEvents();
    ASSERT_EQ(saved.size(), savedBefore + 1);
    const Dictionary& event = saved[savedBefore].dictionary();
    EXPECT_EQ(event["title"].stringValue(), "Премьера сезона");
    EXPECT_EQ(event["endDate"].date().timeIntervalSince1970() -
                  event["startDate"].date().timeIntervalSince1970(),
              600);

    showAndTap("picture");
    auto success = alert("Success");
    ASSERT_TRUE(success);
    EXPECT_TRUE(std::filesystem::exists(UIKit::savedPhotosDirectory() + "/IMG_0001.PNG"));
    success->clickButtonAtIndex(0);
    settle();

    auto view = showAndTap("video");
    ASSERT_TRUE(view);
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return view->videoWebView() && view->videoWebView()->moviePlayer() != nullptr; }, Wait));
    EXPECT_EQ(view->videoWebView()->moviePlayer()->contentURL(),
              URL::fromString("https://ads.cadrelle.com/m2m-statics/clip.mp4"));
    EXPECT_EQ(callbacks(), Names{}) << "no failure";

    show("console");
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] { return log.contains("Cadrelle: Web console: ios-log: ready"); }, Wait));
}

// A quote in a command or in a parameter runs nothing in the page, and a framed page's command
// is not taken: the ad stays in its default state and tells nothing.
TEST_P(CdCreativesTest, TheInjectionCreativesChangeNothing)
{
    // Each creative logs what came of its attempt once the kit had the command.
    const std::pair<const char*, const char*> cases[] = {
        {"inject-command", "injection undefined"},
        {"inject-parameter", "injection undefined"},
        {"inject-frame", "injection framed default"},
    };
    for (const auto& [creative, line] : cases) {
        SCOPED_TRACE(creative);
        auto view = show(creative);
        ASSERT_TRUE(view);
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&, line = line] { return log.contains(std::string("Cadrelle: Web console: ios-log: ") + line); },
            Wait));
        EXPECT_EQ(page(view, "typeof window.cdInjected"), "undefined");
        EXPECT_EQ(view->currentState(), 0);
        EXPECT_FALSE(view->containerController());
        EXPECT_FALSE(ad->controller()->cdExpanded());
        EXPECT_EQ(callbacks(), Names{});
        log.clear();
    }
}

// On a full-screen ad the expansion and the movie leave the kit's window in place; the page's
// own hide closes it and gives the application's window back.
TEST_P(CdCreativesTest, AFullScreenAdStaysThroughExpandAndMovieAndClosesOnItsHide)
{
    const struct {
        const char* creative;
        const char* awaited;
        bool stays;
        bool tapped;
    } cases[] = {{"expand", "DidExpand", true, true},
                 {"video", nullptr, true, true},
                 {"hide-show", "DidHide", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.creative);
        ASSERT_TRUE(network().setCreative(c.creative));
        auto fullTold = std::make_shared<Told>();
        ASSERT_TRUE(CadrelleAd::DisplayAd("ID", CdAdTypeFullScreen, nullptr, 20, nullptr, fullTold));
        std::shared_ptr<CdAdView> view;
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                auto key = application()->keyWindow();
                if (key && key != window && !key->subviews().empty())
                    view = std::dynamic_pointer_cast<CdAdView>(key->subviews().front());
                return view != nullptr;
            },
            Wait));
        std::weak_ptr<CdAdViewController> controller = view->cdAdViewController();
        if (c.tapped) {
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] { return view->cdWebView() && !view->cdWebView()->isHidden(); }, Wait));
            tapItsLink();
        }
        if (c.awaited)
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return fullTold->heard(c.awaited); }, Wait));
        else
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] { return view->videoWebView() && view->videoWebView()->moviePlayer() != nullptr; },
                Wait));
        EXPECT_FALSE(fullTold->heard("Failed"));
        auto shown = controller.lock();
        EXPECT_EQ(shown && shown->cdWindow(), c.stays);
        if (!c.stays) {
            EXPECT_EQ(application()->keyWindow(), window) << "the application's back";
        }
        CdTesting::closeFullScreenAds();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CdCreativesTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Tablet" : "Phone"; });

} // namespace CdCreativesTests
