// What becomes of an ad's page once the kit no longer shows it, on the real clock against a
// loopback server: a banner let go, a banner showing its next ad, a full-screen ad closed, an
// expanded copy closed, the in-app browser closed. Each page runs until it is stopped
// (testing/RunningPage); it must stop at its close, and its web view be let go.
#include "CdAdViewFixture.h"

#include "sdk/cadrelle/CdBrowserView.h"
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
    // What a row shows (the web view of the page) and how it closes it.
    struct Shown {
        std::shared_ptr<UIKit::WebView> page;
        std::function<void()> close;
    };
    using Show = std::function<Shown(Testing::RunningPage&)>;
    struct Row {
        const char* name;
        Show show;
    };
    const Row rows[] = {
        {"a banner let go",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({});
             shownIn(made.controller->adView(), "/banner", running);
             return Shown{made.controller->adView()->cdWebView(), [made]() mutable {
                              made.ad->removeFromSuperview();
                              made = {};
                          }};
         }},
        {"a banner showing its next ad",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({});
             shownIn(made.controller->adView(), "/banner", running);
             serve("/next", creative({}));
             return Shown{made.controller->adView()->cdWebView(), [this, made, &running] {
                              const auto* before = made.controller->adView()->cdWebView().get();
                              load(made.controller->adView(), "/next");
                              // The next ad's web view takes the place of this one once it has come.
                              RunLoop::main().runUntil(
                                  [&] { return made.controller->adView()->cdWebView().get() != before; },
                                  Wait);
                              running.markClosed();
                          }};
         }},
        {"a full-screen ad closed",
         [&](Testing::RunningPage& running) {
             auto made = makeAd({.type = CdAdTypeFullScreen, .slot = {0, 0, 320, 480}});
             shownIn(made.controller->fsView(), "/full-screen", running);
             return Shown{made.controller->fsView()->cdWebView(),
                          [made] { made.controller->closeFullScreen(); }};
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
             return Shown{copy->cdWebView(), [made, copy] { copy->closeAd(*copy->cdWebView()); }};
         }},
        {"the in-app browser closed",
         [&](Testing::RunningPage& running) {
             auto made = plainBanner();
             serve("/landing", "<p>landed</p>" + running.script());
             made.controller->showBrowser(*URL::fromString(server.url("/landing")));
             auto browser = made.controller->browserView();
             EXPECT_TRUE(browser);
             return Shown{browser->cdWebView(), [made, browser] { browser->closeButtonPressed(); }};
         }},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        Testing::RunningPage running("page" + std::string(1, char('a' + i)));
        Shown shown = row.show(running);
        ASSERT_TRUE(shown.page);
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                return !shown.page->isLoading() &&
                       shown.page->stringByEvaluatingJavaScriptFromString("typeof runningPage") == "object";
            },
            Wait));
        shown.page->stringByEvaluatingJavaScriptFromString(running.start());
        ASSERT_TRUE(running.waitForRounds(2));
        const std::weak_ptr<Foundation::Object> view = std::exchange(shown.page, nullptr);
        running.markClosed();
        shown.close();
        shown.close = nullptr;
        const auto after = running.afterClose(row.name, view);
        EXPECT_EQ(after.rounds, 0u);
        EXPECT_TRUE(after.released);
    }
}

} // namespace CdAdViewClosedPageTests
