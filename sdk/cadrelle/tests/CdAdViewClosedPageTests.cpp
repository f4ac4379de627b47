// What becomes of an ad's page once the kit no longer shows it, on the real clock against a
// loopback server: a banner let go, a banner showing its next ad, a full-screen ad closed, an
// expanded copy closed, the in-app browser closed. Each page runs until it is stopped
// (testing/RunningPage); it must stop at its close, and its web view be let go.
#include "CdAdViewFixture.h"

#include "sdk/cadrelle/CdBrowserView.h"
#include "testing/ClosedPageRows.h"
#include "testing/RunningPage.h"

#include <functional>

using namespace CdAdViewTesting;

namespace CdAdViewClosedPageTests {

class CdAdViewClosedPageTest : public CdAdViewTest {
protected:
    void SetUp() override
    {
        CdAdViewTest::SetUp();
        // The pages' timers run on the real clock here.
        Foundation::Clock::uninstallManual();
        events = std::make_shared<Events>();
    }
    // Serves the creative with the running page's script and loads it into the view; ready.
    void shownIn(const std::shared_ptr<CdAdView>& view, const std::string& path,
                 const Testing::RunningPage& running)
    {
        serve(path, creative({.body = "<p>ad</p>" + running.script()}));
        load(view, path);
        ASSERT_TRUE(readyRan(view));
    }
    // A banner showing a creative of its own.
    Ad plainBanner()
    {
        auto made = makeAd({});
        serve("/plain", creative({}));
        load(made.controller->adView(), "/plain");
        EXPECT_TRUE(readyRan(made.controller->adView()));
        return made;
    }
};

TEST_F(CdAdViewClosedPageTest, AClosedAdsPageStopsAtOnceAndItsWebViewIsLetGo)
{
    using Shown = Testing::ShownPage;
    const Testing::ClosedPageRow rows[] = {
        {"a banner let go",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({});
             shownIn(made.controller->adView(), "/banner", running);
             return Shown{made.controller->adView()->cdWebView(), [made](Testing::RunningPage&) mutable {
                              made.ad->removeFromSuperview();
                              made = {};
                          }};
         }},
        {"a banner showing its next ad",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({});
             shownIn(made.controller->adView(), "/banner", running);
             serve("/next", creative({}));
             return Shown{
                 made.controller->adView()->cdWebView(), [this, made](Testing::RunningPage& running) {
                     const auto* before = made.controller->adView()->cdWebView().get();
                     load(made.controller->adView(), "/next");
                     // The next ad's web view takes the place of this one once it has come.
                     RunLoop::main().runUntil(
                         [&] { return made.controller->adView()->cdWebView().get() != before; }, Wait);
                     running.markClosed();
                 }};
         }},
        {"a full-screen ad closed",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({.type = CdAdTypeFullScreen, .slot = {0, 0, 320, 480}});
             shownIn(made.controller->fsView(), "/full-screen", running);
             return Shown{made.controller->fsView()->cdWebView(),
                          [made](Testing::RunningPage&) { made.controller->closeFullScreen(); }};
         }},
        {"an expanded copy closed",
         [&](Testing::RunningPage& running) {
             auto made = plainBanner();
             auto web = made.controller->adView()->cdWebView();
             web->notifyUserActivation();
             serve("/expanded", creative({.body = "<p>expanded</p>" + running.script()}));
             made.controller->adView()->expandTo(URL::fromString(server.url("/expanded")), false, *web);
             auto copy = made.controller->cdExpanded();
             EXPECT_TRUE(copy);
             // The copy's page comes in a web view of its own once it has loaded.
             EXPECT_TRUE(RunLoop::main().runUntil(
                 [&] {
                     return copy->cdWebView()->stringByEvaluatingJavaScriptFromString("typeof runningPage") ==
                            "object";
                 },
                 Wait));
             return Shown{copy->cdWebView(),
                          [made, copy](Testing::RunningPage&) { copy->closeAd(*copy->cdWebView()); }};
         }},
        {"the in-app browser closed",
         [&](Testing::RunningPage& running) {
             auto made = plainBanner();
             serve("/landing", "<p>landed</p>" + running.script());
             made.controller->showBrowser(*URL::fromString(server.url("/landing")));
             auto browser = made.controller->browserView();
             EXPECT_TRUE(browser);
             return Shown{browser->cdWebView(),
                          [made, browser](Testing::RunningPage&) { browser->closeButtonPressed(); }};
         }},
    };
    Testing::runClosedPageRows(rows);
}

} // namespace CdAdViewClosedPageTests
