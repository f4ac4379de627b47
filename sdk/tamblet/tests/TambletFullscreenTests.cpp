// The full-screen unit against the demo's promotion server over TLS: showAd on a new unit loads
// and shows over everything and gives the key back after the close animation, one full-screen ad
// at a time (a refused show is no display), loads that fail and pending shows, hideAd, the
// facade's unit that nobody holds, the click that dismisses the ad once answered, the close area
// through a turn of the device, the tilt, the web ad's links and navigations, the layouts a model
// gives and the orientation masks.
#include "sdk/tamblet/TambletFullscreen.h"

#include "sdk/tamblet/TambletAdRedirector.h"
#include "sdk/tamblet/TambletAds.h"
#include "sdk/tamblet/TambletAnalytics.h"
#include "sdk/tamblet/TambletSessionManager.h"

#include "demo/DemoServer.h"
#include "demo/tamblet/AdReplies.h"
#include "demo/tamblet/PromotionServer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkReachability.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLError.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/MotionEffect.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/uikit/Window.h"
#include "platform/webview/WebView.h"
#include "testing/Creatives.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Foundation;
using Demo::Promotion::AdKind;
using Demo::Promotion::PromotionServer;
using SystemConfiguration::NetworkReachability;
using Screen = TambletFullscreenViewController;

namespace TambletFullscreenTests {

constexpr const char* AppId = "0123456789abcdef01234567";
constexpr auto Wait = std::chrono::seconds(10);

// What the delegate and the unit's handlers heard, in order.
struct Journal : TambletAdsDelegate {
    void tambletAdDidFailWithError(const ErrorPtr& error) override
    {
        events.push_back("fail " + error->domain());
    }
    void tambletAdDidReceive() override { events.push_back("receive"); }
    void tambletAdDisplayed() override { events.push_back("displayed"); }
    void tambletUserClickedInTheAd() override { events.push_back("clicked"); }
    void tambletUserClosedTheAd() override { events.push_back("closed"); }
    bool heard(const std::string& event) const { return std::ranges::find(events, event) != events.end(); }
    std::vector<std::string> events;
};

// A tablet on system 6.1 with the application's window key, the session started against the
// demo over TLS, and the clock in the test's hand (the demo's full-screen ad zooms in and out in
// 0.7 s).
class TambletFullscreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::tablet());
        NetworkReachability::setOverride(NetworkReachability::FlagsReachable);
        ASSERT_TRUE(Testing::startDemoPeer(server, {.shows = 1}));
        TambletAds::startSessionWithAppID(AppId);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return manager->links() != nullptr; }, Wait));
        main->setRootViewController(std::make_shared<UIKit::ViewController>());
        main->makeKeyAndVisible();
    }
    void TearDown() override
    {
        NetworkReachability::setOverride(std::nullopt);
        CFNetwork::TrustSettings::setExtraTrustedCAFiles({});
    }
    PromotionServer& promotion() { return server.peer<PromotionServer>(); }
    bool until(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, Wait); }
    // A new unit of the session reporting to `journal`.
    std::shared_ptr<TambletFullscreen> unitFor(const std::shared_ptr<Journal>& journal)
    {
        auto unit = TambletAds::session()->fullscreen();
        unit->setDelegate(journal);
        return unit;
    }
    // Shows a new unit's ad and plays its show animation out.
    std::shared_ptr<TambletFullscreen> shown(const std::shared_ptr<Journal>& journal)
    {
        auto unit = unitFor(journal);
        unit->showAd();
        EXPECT_TRUE(until([&] { return journal->heard("displayed"); }));
        playOut();
        return unit;
    }
    // Past any show or close animation.
    void playOut() { clock.advanceAndRun(1); }
    void close(const std::shared_ptr<TambletFullscreen>& unit)
    {
        unit->viewController()->adCloseButtonClicked();
        playOut();
    }
    // The events of a key the unit's group holds (the screen hands them over at dismissal).
    static size_t handedOver(const TambletFullscreen& unit, const char* key)
    {
        return Value(unit.analytics()->dictionaryFromEventGroup().value_or(Dictionary()))[key].count();
    }
    static std::shared_ptr<UIKit::Window> keyWindow()
    {
        return UIKit::Application::sharedApplication()->keyWindow();
    }

    Testing::ManualClock clock;
    Testing::LogCapture log;
    std::shared_ptr<TambletSessionManager> manager = TambletSessionManager::sharedManager();
    Demo::DemoServer server;
    std::shared_ptr<UIKit::Window> main = Object::create<UIKit::Window>(CoreGraphics::Rect{0, 0, 768, 1024});
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    UIKit::TouchDriver driver;
};

TEST_F(TambletFullscreenTest, ShowAdOnANewUnitShowsOverEverythingAndGivesTheKeyBackWhenTheCloseAnimationEnds)
{
    auto unit = unitFor(journal);
    unit->showAd();
    unit->showAd(); // a second call during the load shows once
    EXPECT_TRUE(unit->isLoading());
    ASSERT_TRUE(until([&] { return journal->heard("displayed"); }));
    EXPECT_EQ(journal->events, (std::vector<std::string>{"receive", "displayed"}));
    EXPECT_FALSE(unit->isLoading());
    EXPECT_FALSE(unit->shouldShow());

    auto screen = unit->viewController();
    EXPECT_EQ(screen->adType(), Screen::TypePortraitAndLandscape);
    std::shared_ptr<TambletWindow> window = screen->adWindow();
    EXPECT_EQ(keyWindow(), window);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->windowLevel(), UIKit::WindowLevelStatusBar);
    EXPECT_EQ(window->previousKeyWindow(), main);
    EXPECT_EQ(window->rootViewController(), screen);
    EXPECT_TRUE(manager->showingFullscreenAd());
    ASSERT_TRUE(until([&] { return promotion().count("impression") == 1; }));

    // The ad zooms in to rest, filling the screen.
    playOut();
    EXPECT_EQ(screen->adView()->superview(), screen->view());
    EXPECT_EQ(screen->adView()->transform(), CoreGraphics::AffineTransform::identity());
    EXPECT_EQ(screen->portraitImageView()->alpha(), 1);
    EXPECT_EQ(screen->landscapeImageView()->alpha(), 0);
    // Its window takes the key back while it is shown.
    main->makeKeyWindow();
    clock.advanceAndRun(0.2);
    EXPECT_EQ(keyWindow(), window);

    // The close area: 50 points square at 10 points from the top right corner.
    auto area = screen->closeButtonView();
    EXPECT_EQ(area->convertRectToView(area->bounds(), nullptr), (CoreGraphics::Rect{768 - 60, 10, 50, 50}));
    EXPECT_EQ(area->subviews().at(0)->frame(), (CoreGraphics::Rect{5, 5, 40, 40}));
    ASSERT_TRUE(driver.tapView(area).ok);
    EXPECT_EQ(journal->events.back(), "closed");
    EXPECT_TRUE(log.contains("[Tamblet] Fullscreen closed."));
    // The events are handed over at once; the flag and the window wait for the animation.
    EXPECT_EQ(handedOver(*unit, "show"), 1u);
    EXPECT_EQ(handedOver(*unit, "fetch"), 1u);
    EXPECT_TRUE(manager->showingFullscreenAd());
    EXPECT_FALSE(window->isHidden());
    playOut();
    EXPECT_FALSE(manager->showingFullscreenAd());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(keyWindow(), main);
    EXPECT_FALSE(window->rootViewController());
    EXPECT_FALSE(screen->repeatingTimer());
    clock.advanceAndRun(0.5);
    EXPECT_EQ(keyWindow(), main) << "the timer stopped with the animation";
}

TEST_F(TambletFullscreenTest,
       AnotherFullscreenIsRefusedUntilTheCloseAnimationEndsAndARefusedOneIsNotDisplayed)
{
    auto first = shown(journal);
    auto other = std::make_shared<Journal>();
    auto second = unitFor(other);
    second->showAd();
    ASSERT_TRUE(until([&] { return other->heard("receive"); }));
    EXPECT_EQ(other->events, (std::vector<std::string>{"receive"})) << "refused, so not displayed";
    EXPECT_EQ(log.count("[Tamblet] One fullscreen is already shown."), 1u);
    EXPECT_FALSE(second->shouldShow());
    EXPECT_FALSE(second->viewController()->adWindow()) << "nothing is kept";
    EXPECT_EQ(promotion().count("impression"), 1u);

    // Closing: refused again until the first one's close animation has ended.
    first->viewController()->adCloseButtonClicked();
    second->showAd();
    EXPECT_EQ(log.count("[Tamblet] One fullscreen is already shown."), 2u);
    EXPECT_EQ(other->events, (std::vector<std::string>{"receive"}));
    playOut();
    second->showAd();
    EXPECT_EQ(other->events, (std::vector<std::string>{"receive", "displayed"}));
    EXPECT_EQ(keyWindow(), second->viewController()->adWindow());
    playOut();
    close(second);
    EXPECT_EQ(keyWindow(), main);
}

TEST_F(TambletFullscreenTest, AFailedLoadKeepsAPendingShowForTheNextLoadAndHideAdCancelsOne)
{
    std::vector<std::string> handlers;
    auto unit = unitFor(journal);
    promotion().setNext("fetch", PromotionServer::Pending{.status = 500});
    unit->loadWithSuccessHandler([&](const auto&) { handlers.push_back("success"); },
                                 [&](const auto& fullscreen, const ErrorPtr& error) {
                                     EXPECT_EQ(fullscreen, unit);
                                     handlers.push_back("fail " + error->domain());
                                     handlers.push_back("delegate had " +
                                                        std::to_string(journal->events.size()));
                                 });
    unit->showAd();
    EXPECT_TRUE(unit->shouldShow());
    ASSERT_TRUE(until([&] { return !unit->isLoading(); }));
    ASSERT_EQ(journal->events.size(), 1u);
    EXPECT_EQ(handlers.at(0), "fail " + journal->events[0].substr(5));
    EXPECT_EQ(handlers.at(1), "delegate had 1") << "the delegate hears first";
    EXPECT_FALSE(unit->isLoaded());
    EXPECT_TRUE(unit->shouldShow());

    unit->loadAd();
    ASSERT_TRUE(until([&] { return journal->heard("displayed"); }));
    EXPECT_EQ(std::vector<std::string>(journal->events.begin() + 1, journal->events.end()),
              (std::vector<std::string>{"receive", "displayed"}));
    playOut();
    close(unit);

    // Shown by showAd on a new unit, a failed load logs its error's user information.
    auto failing = unitFor(journal);
    promotion().setNext("fetch", PromotionServer::Pending{.status = 500});
    failing->showAd();
    ASSERT_TRUE(until([&] { return !failing->isLoading(); }));
    EXPECT_TRUE(log.contains("[Tamblet] Failed with errro: "));

    // hideAd during a load cancels its show; the ad stays loaded.
    auto hidden = unitFor(journal);
    journal->events.clear();
    hidden->loadAd();
    hidden->showAd();
    hidden->hideAd();
    EXPECT_FALSE(hidden->shouldShow());
    ASSERT_TRUE(until([&] { return hidden->isLoaded(); }));
    EXPECT_EQ(journal->events, (std::vector<std::string>{"receive"}));
    EXPECT_FALSE(manager->showingFullscreenAd());
    hidden->hideAd(); // a screen never shown has nothing to take away
    EXPECT_FALSE(hidden->viewController()->adWindow());
}

TEST_F(TambletFullscreenTest, HideAdTakesAShownAdAwayKeepingItsHandlersAndShowAdBringsItBack)
{
    std::vector<std::string> handlers;
    auto unit = unitFor(journal);
    unit->loadWithSuccessHandler(nullptr, nullptr, nullptr, [&] { handlers.push_back("close"); });
    unit->showAd();
    ASSERT_TRUE(until([&] { return journal->heard("displayed"); }));
    playOut();
    auto window = unit->viewController()->adWindow();
    unit->hideAd();
    playOut();
    EXPECT_FALSE(manager->showingFullscreenAd());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(keyWindow(), main);
    EXPECT_EQ(handedOver(*unit, "show"), 0u) << "nothing is handed over";

    unit->showAd();
    EXPECT_EQ(journal->events, (std::vector<std::string>{"receive", "displayed", "displayed"}));
    EXPECT_EQ(keyWindow(), window) << "the same window again";
    ASSERT_TRUE(until([&] { return promotion().count("impression") == 2; }));
    playOut();
    close(unit);
    EXPECT_EQ(handlers, std::vector<std::string>{"close"});
    EXPECT_EQ(keyWindow(), main);
}

TEST_F(TambletFullscreenTest, TheFacadesShowFullscreenShowsAUnitNobodyHoldsWhoseEventsReachTheCollector)
{
    EXPECT_NE(TambletAds::session()->fullscreenWithPlacementId("P7")->fetchURL().value_or("").find("P7"),
              std::string::npos);
    TambletAds::session()->showFullscreen();
    ASSERT_TRUE(until([] { return std::dynamic_pointer_cast<TambletWindow>(keyWindow()) != nullptr; }));
    std::weak_ptr<Screen> screen = std::dynamic_pointer_cast<Screen>(keyWindow()->rootViewController());
    ASSERT_FALSE(screen.expired());
    EXPECT_EQ(promotion().exchangesFor("fetch").back().unit, "fullscreens");
    playOut();
    ASSERT_TRUE(driver.tapView(screen.lock()->closeButtonView()).ok);
    playOut();
    EXPECT_TRUE(screen.expired()) << "the unit and its screen go after the close";
    // After the group of the unit made for the placement, which went at once.
    const Value events(TambletAnalytics::session()->dictionaryWithContextInfo());
    ASSERT_EQ(events["events"]["fullscreens"].count(), 2u);
    EXPECT_EQ(events["events"]["fullscreens"].at(1)["show"].count(), 1u);
}

TEST_F(TambletFullscreenTest, ATapOnThePictureClicksOnceAndTheAdGoesWhenTheClickHasAnswered)
{
    const auto& opened = UIKit::Application::sharedApplication()->openedURLs();
    struct Case {
        std::optional<int> status; // the demo's own answer: 302 to the store page
        std::vector<std::string> handlers;
        std::string delegateLast;
        size_t opens;
    };
    const std::string failure = format(TambletAdRedirector::RedirectErrorFormat, 500);
    size_t clicks = 0;
    for (const Case& c : {Case{std::nullopt, {"click"}, "clicked", 1},
                          Case{500, {"click", "fail " + failure}, "fail " + failure, 0}}) {
        SCOPED_TRACE(c.status.value_or(302));
        if (c.status)
            promotion().setNext("click", PromotionServer::Pending{.status = *c.status});
        journal->events.clear();
        std::vector<std::string> handlers;
        auto unit = unitFor(journal);
        unit->loadWithSuccessHandler(
            nullptr,
            [&](const auto&, const ErrorPtr& error) { handlers.push_back("fail " + error->domain()); },
            [&] { handlers.push_back("click"); }, [&] { handlers.push_back("close"); });
        unit->showAd();
        ASSERT_TRUE(until([&] { return journal->heard("displayed"); }));
        playOut();
        auto screen = unit->viewController();
        const size_t openedBefore = opened.size();
        ASSERT_TRUE(driver.tapView(screen->portraitImageView()).ok);
        screen->adClicked(); // a second tap before the answer does nothing
        EXPECT_EQ(handlers, std::vector<std::string>{"click"});
        ASSERT_TRUE(until([&] { return handedOver(*unit, "click") == 1; }));
        EXPECT_EQ(promotion().count("click"), ++clicks);
        EXPECT_EQ(handlers, c.handlers);
        EXPECT_EQ(journal->events.back(), c.delegateLast) << "no close is reported";
        EXPECT_EQ(opened.size() - openedBefore, c.opens);
        EXPECT_EQ(handedOver(*unit, "show"), 1u);
        EXPECT_TRUE(manager->showingFullscreenAd());
        playOut();
        EXPECT_FALSE(manager->showingFullscreenAd());
        EXPECT_EQ(keyWindow(), main);
    }
}

TEST_F(TambletFullscreenTest, TheCloseAreaStaysInTheTopRightCornerAndThePicturesSwapThroughATurn)
{
    auto unit = shown(journal);
    auto screen = unit->viewController();
    driver.rotate(UIKit::DeviceOrientationLandscapeLeft);
    playOut();
    const auto root = screen->view();
    EXPECT_EQ(root->bounds().size, (CoreGraphics::Size{1024, 768}));
    auto area = screen->closeButtonView();
    EXPECT_EQ(area->convertRectToView(area->bounds(), root), (CoreGraphics::Rect{1024 - 60, 10, 50, 50}));
    EXPECT_EQ(screen->landscapeImageView()->frame(), (CoreGraphics::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(screen->portraitImageView()->alpha(), 0);
    EXPECT_EQ(screen->landscapeImageView()->alpha(), 1);
    ASSERT_TRUE(driver.tapView(area).ok);
    EXPECT_EQ(journal->events.back(), "closed");
    playOut();
}

TEST_F(TambletFullscreenTest, OnTheSeventhSystemTheAdTiltsFromTheEndOfItsShowToTheEndOfItsClose)
{
    UIKit::registerClasses(); // the tilt effects are made by class name
    System::DeviceProfile profile = System::DeviceProfile::tablet();
    profile.systemVersion = "7.0";
    System::DeviceProfile::setCurrent(profile);
    auto unit = unitFor(journal);
    unit->showAd();
    ASSERT_TRUE(until([&] { return journal->heard("displayed"); }));
    auto screen = unit->viewController();
    EXPECT_FALSE(screen->wantsFullScreenLayout()) << "asked for up to the sixth system only";
    auto adView = screen->adView();
    EXPECT_TRUE(adView->motionEffects().empty());
    playOut();
    ASSERT_EQ(adView->motionEffects().size(), 1u);
    auto group = std::dynamic_pointer_cast<UIKit::MotionEffectGroup>(adView->motionEffects()[0]);
    ASSERT_TRUE(group && group->motionEffects().size() == 2);
    auto tilt = std::dynamic_pointer_cast<UIKit::InterpolatingMotionEffect>(group->motionEffects()[0]);
    EXPECT_EQ(tilt->minimumRelativeValue().intValue(), -20) << "the ad's delta, negated";
    unit->viewController()->adCloseButtonClicked();
    EXPECT_EQ(adView->motionEffects().size(), 1u);
    playOut();
    EXPECT_TRUE(adView->motionEffects().empty());

    // Without parallax the ad does not tilt.
    TambletAds::session()->setParallaxMode(0);
    journal->events.clear();
    auto still = shown(journal);
    EXPECT_TRUE(still->viewController()->adView()->motionEffects().empty());
    close(still);
}

TEST_F(TambletFullscreenTest, AWebAdClosesAndClicksThroughItsOwnLinksOnly)
{
    promotion().setAdKind(AdKind::Web);
    struct Case {
        const char* link;
        const char* heard;
    };
    for (const Case& c : {Case{"×", "closed"}, Case{"Пропустить", "closed"}, Case{"Установить", "clicked"}}) {
        SCOPED_TRACE(c.link);
        journal->events.clear();
        auto unit = shown(journal);
        auto screen = unit->viewController();
        EXPECT_EQ(screen->adType(), Screen::TypeWeb);
        EXPECT_FALSE(screen->closeButtonView());
        auto web = unit->viewController()->model()->webview;
        EXPECT_EQ(web->frame(), (CoreGraphics::Rect{0, 0, 768, 1024}));
        EXPECT_FALSE(web->scrollView()->isScrollEnabled());
        // A script's click is no touch: it opens nothing.
        web->stringByEvaluatingJavaScriptFromString("document.getElementById('click').click()");
        EXPECT_FALSE(screen->clicked());
        ASSERT_TRUE(driver.tapLink(c.link).ok);
        EXPECT_EQ(journal->events.back(), c.heard);
        if (std::string(c.heard) == "clicked") {
            EXPECT_TRUE(screen->clicked());
            EXPECT_TRUE(log.contains("[Tamblet] Fullscreen clicked."));
            // The click's answer opens the store page and dismisses the ad.
            ASSERT_TRUE(until([&] { return handedOver(*unit, "click") == 1; }));
        }
        playOut();
        EXPECT_FALSE(manager->showingFullscreenAd());
    }
}

// A web ad written with jQuery or Zepto (the library in the page) runs to its end in the ad:
// its ready code and jQuery's animation run, and the user's tap on its call to action reaches the
// creative's handler, which keeps the link from opening.
TEST_F(TambletFullscreenTest, AWebAdWrittenWithTheLibrariesRunsToItsEnd)
{
    promotion().setAdKind(AdKind::Web);
    for (auto library : Testing::Creatives::All) {
        SCOPED_TRACE(Testing::Creatives::name(library));
        promotion().setPageMarkup(Testing::Creatives::pageWithLibraryInside(library));
        journal->events.clear();
        auto unit = shown(journal);
        auto web = unit->viewController()->model()->webview;
        auto report = [&] { return web->stringByEvaluatingJavaScriptFromString("creativeReport()"); };
        ASSERT_TRUE(until([&] { return report().find("ready") != std::string::npos; }));
        clock.advanceAndRun(0.5); // jQuery's animation runs its course
        EXPECT_EQ(report(), Testing::Creatives::reportAtLoad(library));
        ASSERT_TRUE(driver.tapLink("Купить").ok);
        clock.advanceAndRun(0.3); // Zepto tells its tap on a timer of its own
        EXPECT_EQ(report(),
                  Testing::Creatives::reportAtLoad(library) + " " + Testing::Creatives::tappedStep(library));
        EXPECT_FALSE(unit->viewController()->clicked()) << "the creative kept its link from opening";
        close(unit);
    }
}

TEST_F(TambletFullscreenTest, AWebAdRefusesFormsHistoryAndOtherLinksAndOnlyAFailureThatIsNoCancelDismissesIt)
{
    promotion().setAdKind(AdKind::Web);
    auto unit = shown(journal);
    auto screen = unit->viewController();
    auto web = screen->model()->webview;
    auto request = URLRequest::requestWithURL(*URL::fromString("https://elsewhere.example.com/#close"));
    using Type = UIKit::WebViewNavigationType;
    struct Case {
        Type type;
        bool loads;
    };
    for (const Case& c :
         {Case{Type::FormSubmitted, false}, Case{Type::BackForward, false}, Case{Type::Reload, false},
          Case{Type::FormResubmitted, false}, Case{Type::Other, true}, Case{Type::LinkClicked, false}})
        EXPECT_EQ(screen->webViewShouldStartLoadWithRequest(*web, request, c.type), c.loads)
            << static_cast<int>(c.type);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"receive", "displayed"}))
        << "a link the page did not start itself does nothing";

    screen->webViewDidStartLoad(*web);
    EXPECT_FALSE(web->isUserInteractionEnabled());
    screen->webViewDidFinishLoad(*web);
    EXPECT_TRUE(web->isUserInteractionEnabled());

    screen->webViewDidFailLoadWithError(*web, Error::create(URLErrorDomain, URLErrorCancelled));
    playOut();
    EXPECT_TRUE(manager->showingFullscreenAd());
    screen->webViewDidFailLoadWithError(*web, Error::create(URLErrorDomain, URLErrorTimedOut));
    EXPECT_EQ(journal->events.back(), "fail " + std::string(URLErrorDomain));
    playOut();
    EXPECT_FALSE(manager->showingFullscreenAd());
    EXPECT_EQ(keyWindow(), main);
}

// A picture of the demo's to put in a model.
std::shared_ptr<UIKit::Image> picture()
{
    return UIKit::Image::imageWithData(
        Data::fromString(Demo::Promotion::AdReplies::picture("fullscreen", 8, 8).value_or("")));
}

TEST(TambletFullscreenViewControllerTest, TheModelsContentChoosesTheLayout)
{
    auto image = picture();
    ASSERT_TRUE(image);
    auto web = Object::create<UIKit::WebView>();
    struct Case {
        bool single, landscape, close, webview;
        int32_t type;
    };
    for (const Case& c : {
             Case{true, false, true, false, Screen::TypeImage},
             Case{true, true, true, false, Screen::TypePortraitAndLandscape},
             Case{false, true, true, false, Screen::TypePortraitAndLandscape},
             Case{true, true, true, true, Screen::TypeWeb},
             Case{false, false, false, true, Screen::TypeWeb},
             Case{true, true, false, false, Screen::TypeEmpty},
             Case{false, false, true, false, Screen::TypeEmpty},
         }) {
        auto model = std::make_shared<TambletAdModel>();
        model->image = c.single ? image : nullptr;
        model->imageLandscape = model->imagePortrait = c.landscape ? image : nullptr;
        model->closeButtonImage = c.close ? image : nullptr;
        model->webview = c.webview ? web : nullptr;
        EXPECT_EQ(Screen::initWithModel(model)->adType(), c.type)
            << c.single << c.landscape << c.close << c.webview;
    }
}

TEST(TambletFullscreenViewControllerTest, OrientationsGiveTheirMaskAndNoneGiveTheFamilysDefault)
{
    struct Case {
        System::DeviceProfile profile;
        std::optional<Array> orientations;
        UIKit::InterfaceOrientationMask mask;
        std::vector<bool> rotates; // to orientations 1 to 4
    };
    const std::vector<bool> all{true, true, true, true};
    for (const Case& c : {
             Case{System::DeviceProfile::tablet(), std::nullopt, 30, all},
             Case{System::DeviceProfile::phone(), std::nullopt, 26, all},
             Case{System::DeviceProfile::tablet(),
                  Array{Value(1), Value(3)},
                  2 | 8,
                  {true, false, true, false}},
             Case{System::DeviceProfile::phone(),
                  Array{Value(4), Value(40), Value(-1)},
                  16,
                  {false, false, false, true}},
             Case{System::DeviceProfile::tablet(), Array{}, 0, {false, false, false, false}},
         }) {
        System::DeviceProfile::setCurrent(c.profile);
        auto screen = Screen::initWithModel(std::make_shared<TambletAdModel>());
        screen->setOrientations(c.orientations);
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
        EXPECT_TRUE(screen->shouldAutorotate());
        for (int orientation = 1; orientation <= 4; ++orientation)
            EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(orientation), c.rotates[orientation - 1])
                << orientation;
    }
}

} // namespace TambletFullscreenTests
