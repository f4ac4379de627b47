// The ad view's frame life without a server: where a frame sits (fix × alignment, takeovers,
// no layout), preparing and loading by binding with their errors, timed frame changes (offsets,
// a change for a frame no longer shown dropped, paused off screen and resumed with "default"),
// and removal (once; quiet for an ad replaced in its space).
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainLoopDriving.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/WebFrame.h"
#include "platform/webview/WebView.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAlignment.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdViewState.h"
#include "sdk/zorvelads/ZorvelAds.h"

#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/AdManagerDoubles.h"

#include <gtest/gtest.h>

namespace AdViewTesting {

using AdManagerDoubles::Lines;
using CoreGraphics::Rect;

std::shared_ptr<ZorvelAdFrame> framed(int32_t binding, const std::string& guid,
                                      std::optional<std::string> fix, std::optional<std::string> alignment,
                                      std::optional<std::string> format, int32_t width, int32_t height)
{
    auto layout = std::make_shared<ZorvelAdSpaceLayout>();
    layout->setFix(std::move(fix));
    layout->setAlignment(std::move(alignment));
    layout->setFormat(std::move(format));
    layout->setAdWidth(width);
    layout->setAdHeight(height);
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setBinding(binding);
    frame->setAdLogGUID(guid);
    frame->setDisplay("<p>ad</p>");
    frame->setAdSpaceLayout(layout);
    return frame;
}

struct AdViewTest : ::testing::Test {
    std::shared_ptr<UIKit::View> container = std::make_shared<UIKit::View>(Rect{0, 0, 320, 480});
    std::shared_ptr<AdManagerDoubles::Recorder> delegate = std::make_shared<AdManagerDoubles::Recorder>();
    std::shared_ptr<AdEventDoubles::Calls> calls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(calls);

    void SetUp() override
    {
        ZorvelAdOperations::slot().install(operations);
        ZorvelAds::setAdDelegate(delegate);
    }
    void TearDown() override
    {
        ZorvelAds::setAdDelegate(nullptr);
        ZorvelAdOperations::slot().install(nullptr);
    }
    std::shared_ptr<ZorvelAd> adWith(std::vector<std::shared_ptr<ZorvelAdFrame>> frames)
    {
        auto ad = ZorvelAd::initWithViewContainer(container, "S");
        auto unit = std::make_shared<ZorvelAdUnit>();
        for (auto& frame : frames)
            unit->addAdFrame(std::move(frame));
        ad->addAdUnit(unit);
        return ad;
    }
    // An inline ad of two frames, rendered in the container, its change to the next frame due in
    // `delay` seconds.
    std::shared_ptr<ZorvelAd> shownWithTimedChange(int32_t delay)
    {
        auto ad = adWith({framed(2, "f0", "both", "b-c", "inline", 320, 50),
                          framed(2, "f1", "both", "b-c", "inline", 320, 50)});
        EXPECT_TRUE(ad->prepareAdForDisplay(nullptr));
        container->addSubview(ad);
        ad->renderView();
        ad->loadAdFrameWithDelay(delay, "next");
        return ad;
    }
};

TEST_F(AdViewTest, AFrameSitsInItsContainerByItsFixAndAlignment)
{
    const Rect screen = ZorvelUtil::screenBounds();
    struct Case {
        std::optional<std::string> fix, alignment, format;
        int32_t width, height;
        Rect place;
        UIKit::ViewAutoresizing mask;
    };
    const Case cases[] = {
        {"both", "b-c", "inline", 300, 50, {10, 430, 300, 50}, 0},
        {"width", "t-l", "inline", 300, 50, {0, 0, 300, 50}, 8 | 32},
        {"both", "m-r", "inline", 300, 50, {20, 215, 300, 50}, 0},
        {"both", "b", "inline", 300, 50, {10, 215, 300, 50}, 0}, // one letter centres both ways
        {"height", "b-l", "inline", 300, 50, {0, 430, 320, 50}, 1 | 4},
        {"none", "x-y", "inline", 300, 50, {0, 215, 320, 50}, 8 | 32},
        {"both", "t-c", "inline", 400, 50, {-40, 0, 400, 50}, 0}, // wider than its container
        {"both", "b-c", "takeover", 10, 10, screen, 0},
        {"both", "b-c", "takeover", 4000, 3000, {0, 0, 4000, 3000}, 0},
        {std::nullopt, std::nullopt, std::nullopt, 0, 0, {0, 240, 320, 0}, 0}, // a layout of zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fix.value_or("-") << " " << c.alignment.value_or("-") << " "
                                        << c.width << "x" << c.height);
        auto frame = framed(2, "g", c.fix, c.alignment, c.format, c.width, c.height);
        auto ad = adWith({frame});
        EXPECT_EQ(ad->getFrameForAd(frame), c.place);
        EXPECT_EQ(ad->autoresizingMask(), c.mask);
    }
    auto bare = std::make_shared<ZorvelAdFrame>();
    EXPECT_EQ(adWith({bare})->getFrameForAd(bare), (Rect{0, 240, 320, 0})) << "no layout at all";
    EXPECT_EQ(ZorvelAdAlignment::adAlignmentStringToEnum(std::nullopt), ZorvelAdAlignment::Unknown);
    EXPECT_EQ(ZorvelAdAlignment::adAlignmentEnumToString(ZorvelAdAlignment::Right), "r");
}

TEST_F(AdViewTest, PreparingLoadsTheCurrentFrameByItsBindingOrSaysWhyNot)
{
    struct Case {
        const char* what;
        std::function<std::shared_ptr<ZorvelAd>(AdViewTest&)> make;
        bool prepared;
        int64_t code; // 0: no error
    };
    const Case cases[] = {
        {"markup", [](AdViewTest& t) { return t.adWith({framed(2, "g", "both", "b-c", "inline", 320, 50)}); },
         true, 0},
        {"no unit", [](AdViewTest& t) { return ZorvelAd::initWithViewContainer(t.container, "S"); }, false,
         ZorvelAdError::AdUnitNotActive},
        {"a unit without frames", [](AdViewTest& t) { return t.adWith({}); }, false, 0},
        {"an unknown binding",
         [](AdViewTest& t) { return t.adWith({framed(9, "g", "both", "b-c", "inline", 1, 1)}); }, false,
         ZorvelAdError::UnsupportedBinding},
        {"a network without its plug-in",
         [](AdViewTest& t) { return t.adWith({framed(4, "g", "both", "b-c", "inline", 1, 1)}); }, false,
         ZorvelAdError::NoAdNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ad = c.make(*this);
        Foundation::ErrorPtr error;
        EXPECT_EQ(ad->prepareAdForDisplay(&error), c.prepared);
        EXPECT_EQ(error ? error->code() : 0, c.code);
    }
    // A markup frame is in a new web view of the frame's size, placed by its layout.
    auto ad = adWith(
        {framed(2, "g", "both", "b-c", "inline", 300, 50), framed(2, "h", "both", "t-l", "inline", 300, 50)});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    auto first = ad->webView();
    ASSERT_TRUE(first);
    EXPECT_EQ(ad->frame(), (Rect{10, 430, 300, 50}));
    EXPECT_EQ(first->frame(), (Rect{0, 0, 300, 50}));
    // The next frame gets its own web view; the first stays until the new one is prepared.
    ASSERT_TRUE(ad->loadAdFrame(ad->activeAdUnit()->nextAdFrame(), nullptr));
    EXPECT_NE(ad->webView(), first);
    EXPECT_EQ(ad->previousWebView(), first);
    EXPECT_EQ(ad->frame(), (Rect{0, 0, 300, 50}));
}

TEST_F(AdViewTest, ATimedChangeGoesByItsOffsetOnlyWhileItsFrameIsShown)
{
    Foundation::Clock::installManual();
    struct Case {
        const char* offset;
        int32_t from;
        bool moveFirst; // the unit moved on before the change came due
        int32_t shown;  // the frame index afterwards
        bool resumed;
    };
    const Case cases[] = {
        {"next", 0, false, 1, false}, {"previous", 1, false, 0, false}, {"2", 0, false, 2, false},
        {"2abc", 0, false, 0, false}, {"current", 1, false, 1, true},   {"next", 0, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.from << (c.moveFirst ? ", moved" : ""));
        auto ad = std::make_shared<AdEventDoubles::Ad>(calls);
        ad->setAdSpace("S");
        auto unit = std::make_shared<ZorvelAdUnit>();
        for (const char* guid : {"f0", "f1", "f2"})
            unit->addAdFrame(framed(2, guid, "both", "b-c", "inline", 320, 50));
        unit->gotoAdFrame(c.from);
        ad->addAdUnit(unit);
        calls->clear();
        ad->ZorvelAd::loadAdFrameWithDelay(5, c.offset);
        EXPECT_FALSE(ad->refreshTimerPaused());
        if (c.moveFirst)
            unit->nextAdFrame();
        Foundation::advanceManualClockAndRun(4);
        EXPECT_TRUE(calls->empty()) << "not before its delay";
        Foundation::advanceManualClockAndRun(1);
        EXPECT_EQ(unit->curAdFrameIndex(), c.shown);
        const bool loaded = c.shown != (c.moveFirst ? c.from + 1 : c.from);
        EXPECT_EQ(*calls, c.resumed ? Lines{"resume"} : loaded ? Lines{"load:2"} : Lines{});
        EXPECT_FALSE(ad->nextAdFrameWithDelayParams());
        EXPECT_TRUE(ad->refreshTimerPaused());
    }
    Foundation::Clock::uninstallManual();
}

TEST_F(AdViewTest, ATimedChangePausesWhileTheAdIsOffScreenAndRunsWhenItIsBack)
{
    Foundation::Clock::installManual();
    auto window = std::make_shared<UIKit::Window>(ZorvelUtil::screenBounds());
    window->makeKeyAndVisible();
    window->addSubview(container);
    auto ad = shownWithTimedChange(30);

    ad->removeFromSuperview();
    ad->checkAdLocation();
    EXPECT_TRUE(ad->refreshTimerPaused());
    EXPECT_EQ(ad->adViewState()->currentViewState(), -1);
    Foundation::advanceManualClockAndRun(60);
    EXPECT_EQ(ad->activeAdUnit()->curAdFrameIndex(), 0) << "no change while off screen";

    container->addSubview(ad);
    ad->checkAdLocation();
    EXPECT_EQ(ad->adViewState()->currentViewState(), 0);
    EXPECT_EQ(ad->activeAdUnit()->curAdFrameIndex(), 1) << "the change runs at once when it is back";
    window->setHidden(true);
    Foundation::Clock::uninstallManual();
}

TEST_F(AdViewTest, ARemovedAdsPendingTimedChangeNeverComes)
{
    Foundation::Clock::installManual();
    auto ad = shownWithTimedChange(5);
    ad->removeAd();
    Foundation::advanceManualClockAndRun(10);
    EXPECT_EQ(ad->activeAdUnit()->curAdFrameIndex(), 0);
    EXPECT_FALSE(ad->webView()) << "no page of the next frame starts in the removed ad";
    Foundation::Clock::uninstallManual();
}

TEST_F(AdViewTest, RemovalRunsOnceAndIsQuietForAnAdReplacedInItsSpace)
{
    for (int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        delegate->lines.clear();
        auto ad = adWith({framed(2, "g", "both", "b-c", "inline", 320, 50)});
        ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
        container->addSubview(ad);
        ad->setNotificationFlag(mode);
        ad->removeAd();
        ad->removeAd();
        EXPECT_EQ(ad->superview(), nullptr);
        EXPECT_EQ(delegate->lines, mode == 3 ? Lines{} : (Lines{"willDismiss S", "didDismiss S"}));
        ASSERT_FALSE(operations->logged.empty());
        EXPECT_EQ(operations->logged.back().event->eventId(), ZorvelAdEvent::AdClosed);
    }
}

// A page stopped for good lets the events of its frame that no rule marked go.
TEST_F(AdViewTest, AStoppedPageLetsItsFramesUnmarkedEventsGo)
{
    auto ad = adWith({framed(2, "f0", "both", "b-c", "inline", 320, 50),
                      framed(2, "f1", "both", "b-c", "inline", 320, 50)});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    container->addSubview(ad);
    ASSERT_TRUE(ad->webView());
    EXPECT_TRUE(operations->forgotten.empty());
    ad->webView()->mainFrame().stopForGood("its pages held more than 32 MB");
    EXPECT_EQ(operations->forgotten, std::vector<std::optional<std::string>>{"f0"});
    ad->removeAd();
}

} // namespace AdViewTesting

namespace AdViewTesting {

TEST_F(AdViewTest, LeavingTheApplicationTakesTheTouchThePageWasGiven)
{
    auto application = UIKit::Application::sharedApplication();
    auto ad = adWith({framed(2, "g", "both", "b-c", "inline", 320, 50)});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    const size_t opened = application->openedURLs().size();
    EXPECT_FALSE(ad->openUrlInNativeBrowser("https://example.test/a")) << "no touch";
    ad->webView()->notifyUserActivation();
    EXPECT_FALSE(ad->openUrlInNativeBrowser("nosuchscheme://x")) << "nothing opens it";
    EXPECT_TRUE(ad->openUrlInNativeBrowser("https://example.test/a"));
    EXPECT_FALSE(ad->openUrlInNativeBrowser("https://example.test/b")) << "one touch, one opening";
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back().absoluteString(), "https://example.test/a");
    EXPECT_EQ(delegate->lines, Lines{"leave S"});
}

// The touch that opened the click-through browser is used up; a store address the browser's
// page then goes to (the click-through's last redirect) leaves the application for the browser's
// own touch, once, without a second touch of the ad.
TEST_F(AdViewTest, TheBrowsersTouchLeavesTheApplicationForAStoreAddressOnce)
{
    auto application = UIKit::Application::sharedApplication();
    auto ad = adWith({framed(2, "g", "both", "b-c", "inline", 320, 50)});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    Foundation::runMainLoopUntilIdle();
    delegate->lines.clear();
    auto web = ad->webView();
    web->notifyUserActivation();
    ASSERT_TRUE(web->consumeTransientActivation("the click-through browser"));
    const size_t opened = application->openedURLs().size();
    ad->openUrlInExternalWebView(Foundation::URLRequest::requestWithURL(
        *Foundation::URL::fromString("https://apps.store.test/app/id42")));
    Foundation::runMainLoopUntilIdle();
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back().absoluteString(), "https://apps.store.test/app/id42");
    EXPECT_EQ(delegate->lines, Lines{"leave S"});
    EXPECT_FALSE(web->hasTransientActivation()) << "the ad's page is given no touch of its own";
    EXPECT_FALSE(ad->openUrlInNativeBrowser("https://apps.store.test/app/id7")) << "one touch, one opening";
    ZorvelAd::removeExtAdWindow();
}

TEST_F(AdViewTest, AnAlertAnswersItsButtonsAndAFailedLinkShowsTheLoadFailure)
{
    auto ad = adWith({framed(2, "g", "both", "b-c", "inline", 320, 50)});
    ASSERT_TRUE(ad->prepareAdForDisplay(nullptr));
    for (int button : {0, 1}) {
        SCOPED_TRACE(button);
        operations->logged.clear();
        ad->showAlert("Go?", "No", "Yes");
        ASSERT_TRUE(ad->alertView());
        EXPECT_EQ(ad->alertView()->message(), "Go?");
        ad->alertViewClickedButtonAtIndex(*ad->alertView(), button);
        EXPECT_FALSE(ad->alertView());
        ASSERT_EQ(operations->logged.size(), 1u);
        EXPECT_EQ(operations->logged[0].event->eventId(),
                  button == 0 ? ZorvelAdEvent::UserConfirmed : ZorvelAdEvent::UserCanceled);
    }
    struct Case {
        std::string url, action;
        bool alert;
    };
    for (const Case& c :
         {Case{"", "directOpen", true}, Case{"ftp://example.test/x", "processRedirect", true},
          Case{"", "processRedirect", true}, Case{"http://127.0.0.1:9/x", "processRedirect", false}}) {
        SCOPED_TRACE(c.action + " " + c.url);
        for (const auto& shown : UIKit::AlertView::visibleAlerts())
            shown->dismissWithClickedButtonIndex(0, false);
        ad->linkProcessed(c.url, c.action);
        auto alerts = UIKit::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts[0]->message(), "Could not load page. Please try again.");
        }
    }
}

} // namespace AdViewTesting
