// The button, popup and link units: the facade's factories, each unit's states against the demo
// (the button's taps in every status, the popup's "YES!" and "No" with its impression at every
// showing, the link opened again), a load without a fetch URL, and ads without a click link
// from a scripted server.
#include "sdk/tamblet/TambletAdLink.h"
#include "sdk/tamblet/TambletBannerView.h"
#include "sdk/tamblet/TambletButton.h"
#include "sdk/tamblet/TambletPopup.h"

#include "sdk/tamblet/tests/TambletUnitFixture.h"

#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/TouchDriver.h"
#include "testing/HttpServer.h"

#include <future>

using namespace TambletUnitTesting;
using Demo::Promotion::PromotionServer;
using Events = std::vector<std::string>;

namespace {

class TambletUnitsTest : public UnitTest {
protected:
    // Handlers that write to the journal.
    template <class Unit> TambletSuccessHandler<Unit> onSuccess()
    {
        return [journal = journal](const std::shared_ptr<Unit>&) { journal->events.push_back("success"); };
    }
    template <class Unit> TambletFailureHandler<Unit> onFailure()
    {
        return [journal = journal](const std::shared_ptr<Unit>&, const Foundation::ErrorPtr& error) {
            journal->events.push_back("failure " + error->domain());
        };
    }
    template <class Unit> TambletClickHandler<Unit> onClick()
    {
        return [journal = journal](const std::shared_ptr<Unit>&) { journal->events.push_back("click"); };
    }
    // Waits for the events expected (and a moment for more), then takes them.
    Events expectEvents(const Events& expected)
    {
        heard(expected.size());
        settle();
        return journal->take();
    }
    static bool alertGone()
    {
        return Foundation::RunLoop::main().runUntil([] { return UIKit::AlertView::visibleAlerts().empty(); },
                                                    Wait);
    }
};

// The events as expected, where an expected one ending in "*" (a failure whose text the click
// road gives) matches any that begins with what comes before it.
void expectMatching(const Events& heard, const Events& expected)
{
    ASSERT_EQ(heard.size(), expected.size()) << testing::PrintToString(heard);
    for (size_t i = 0; i < heard.size(); ++i) {
        const std::string& want = expected[i];
        if (!want.empty() && want.back() == '*')
            EXPECT_EQ(heard[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << heard[i];
        else
            EXPECT_EQ(heard[i], want);
    }
}

TEST_F(TambletUnitsTest, TheFacadeMakesEachUnitForItsKindsFetchLink)
{
    auto ads = TambletAds::session();
    for (std::optional<std::string> placement :
         {std::optional<std::string>(), std::optional<std::string>("P7")}) {
        SCOPED_TRACE(placement.value_or("no placement"));
        EXPECT_EQ(ads->bannerViewWithPlacementId(placement)->fetchURL(),
                  manager->fetchURLforAdUnit(2, placement));
        EXPECT_EQ(ads->buttonUnloadedWithPlacementId(placement)->fetchURL(),
                  manager->fetchURLforAdUnit(3, placement));
        EXPECT_EQ(ads->popupWithPlacementId(placement)->fetchURL(), manager->fetchURLforAdUnit(5, placement));
        EXPECT_EQ(ads->adLinkWithPlacementId(placement)->fetchURL(),
                  manager->fetchURLforAdUnit(1, placement));
    }
    EXPECT_EQ(ads->bannerView()->fetchURL(), manager->fetchURLforAdUnit(2, std::nullopt));
    EXPECT_EQ(ads->buttonUnloaded()->status(), TambletButton::StatusIdle);
    EXPECT_EQ(ads->button()->status(), TambletButton::StatusLoading);
    ASSERT_TRUE(arrived("fetch", 1));
    EXPECT_EQ(promotion().exchangesFor("fetch")[0].unit, "anchors");

    // The popup shown and the link opened by the facade live on their own until they are done.
    ads->showPopup();
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [] { return !UIKit::AlertView::visibleAlerts().empty(); }, Wait));
    ads->openAdLinkWithDelegate(journal);
    EXPECT_EQ(journal->take(), (Events{"didClick"}));
    ASSERT_TRUE(arrived("click", 1));
    EXPECT_EQ(expectEvents({"didReceive"}), (Events{"didReceive"}));
}

TEST_F(TambletUnitsTest, EachUnitWithoutAFetchURLReportsItToTheLoadsHandlerAndTheDelegate)
{
    const Events expected = {"failure Invalid fetch URL", "didFail Invalid fetch URL"};
    auto button = TambletButton::initButtonWithFetchURL(std::nullopt);
    button->setDelegate(journal);
    button->loadWithSuccessHandler(onSuccess<TambletButton>(), onFailure<TambletButton>(),
                                   onClick<TambletButton>());
    EXPECT_EQ(journal->take(), expected);
    auto popup = TambletPopup::initPopupWithFetchURL(std::nullopt);
    popup->setDelegate(journal);
    popup->loadWithSuccessHandler(onSuccess<TambletPopup>(), onFailure<TambletPopup>(),
                                  onClick<TambletPopup>());
    EXPECT_EQ(journal->take(), expected);
    auto link = TambletAdLink::initAdLinkWithFetchURL(std::nullopt);
    link->setDelegate(journal);
    link->loadWithSuccessHandler(onSuccess<TambletAdLink>(), onFailure<TambletAdLink>());
    EXPECT_EQ(journal->take(), expected);
    EXPECT_EQ(promotion().count("fetch"), 0u);
}

TEST_F(TambletUnitsTest, TheButtonsStatusFollowsItsLoadsTapsAndOpenings)
{
    auto button = TambletAds::session()->buttonUnloaded();
    button->setDelegate(journal);
    button->setFrame({20, 20, 200, 44});
    container->addSubview(button);
    auto tap = [&] {
        // The demo's link ads open their site in the in-app browser's window: put it away first.
        for (const auto& shown : UIKit::Application::sharedApplication()->windows())
            if (shown->windowLevel() >= UIKit::WindowLevelStatusBar)
                shown->setHidden(true);
        EXPECT_TRUE(UIKit::TouchDriver().tapView(button).ok);
    };
    const std::string undefined = "Button status undefined";
    const std::string failedForGood = "Ad can't be loaded, create a new button";

    struct Step {
        const char* what;
        std::function<void()> act;
        Events events; // a "failure "/"didFail " entry ending in "*" matches any text
        int status;
        size_t fetches;
        size_t clicks;
    };
    const Step steps[] = {
        {"tap before any load", tap, {"didClick", "didFail " + undefined}, 0, 0, 0},
        {"load",
         [&] {
             button->loadWithSuccessHandler(onSuccess<TambletButton>(), onFailure<TambletButton>(),
                                            onClick<TambletButton>());
             EXPECT_EQ(button->status(), TambletButton::StatusLoading);
         },
         {"success", "didReceive"},
         2,
         1,
         0},
        {"tap opens and reloads", tap, {"click", "didClick", "didReceive"}, 2, 2, 1},
        {"tap, the opening fails",
         [&] {
             promotion().setNext("click", PromotionServer::Pending{500});
             tap();
         },
         {"click", "didClick", "failure *", "didFail *"},
         3,
         2,
         2},
        {"tap when failed", tap, {"didClick", "didFail " + failedForGood}, 3, 2, 2},
        {"load when failed", [&] { button->loadAd(); }, {}, 3, 2, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        Events heard = expectEvents(step.events);
        expectMatching(heard, step.events);
        EXPECT_EQ(button->status(), step.status);
        EXPECT_EQ(promotion().count("fetch"), step.fetches);
        EXPECT_EQ(promotion().count("click"), step.clicks);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(button->spinner()->isAnimating());
    }
    // Loaded twice in its superview: two impressions.
    EXPECT_EQ(promotion().count("impression"), 2u);
    EXPECT_EQ(button->spinner()->frame(), (CoreGraphics::Rect{167, 11, 22, 22}));
    EXPECT_TRUE(log.contains("[Tamblet] Error on button: " +
                             Foundation::Error::create(failedForGood, -1)->localizedDescription()));
}

TEST_F(TambletUnitsTest, AButtonTappedWhileItsAdLoadsOpensNothing)
{
    // The ad's answer waits until the tap is done: a tap runs the main loop, where an answer
    // that came early would finish the load first.
    std::promise<void> answer;
    promotion().holdNext("fetch", answer.get_future().share());
    auto button = TambletAds::session()->button();
    button->setDelegate(journal);
    button->setFrame({20, 20, 200, 44});
    container->addSubview(button);
    EXPECT_TRUE(UIKit::TouchDriver().tapView(button).ok);
    EXPECT_EQ(journal->take(), (Events{"didClick"}));
    EXPECT_TRUE(log.contains("[Tamblet] Ad loading"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->status(), TambletButton::StatusLoading);
    answer.set_value();
    EXPECT_EQ(expectEvents({"didReceive"}), (Events{"didReceive"}));
    EXPECT_EQ(button->status(), TambletButton::StatusLoaded);
    EXPECT_EQ(promotion().count("click"), 0u);

    // Tapped while it opens, the button is disabled and the tap does not reach it.
    button->adClicked();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->spinner()->isAnimating());
    EXPECT_FALSE(UIKit::TouchDriver().tapView(button).ok);
    EXPECT_EQ(expectEvents({"didClick", "didReceive"}), (Events{"didClick", "didReceive"}));
}

TEST_F(TambletUnitsTest, ThePopupAsksAgainAfterNoAndFetchesANewAdAfterYes)
{
    auto popup = TambletAds::session()->popup();
    popup->setDelegate(journal);
    auto alert = [] { return UIKit::AlertView::visibleAlerts().back(); };
    struct Step {
        const char* what;
        std::function<void()> act;
        Events events;
        bool loaded;
        size_t fetches;
        size_t impressions;
        size_t clicks;
    };
    const Step steps[] = {
        {"shown twice before its ad",
         [&] {
             popup->showAd();
             popup->showAd();
             EXPECT_TRUE(popup->loading());
             EXPECT_TRUE(log.contains("[Tamblet] Popup is already loading"));
         },
         {"didReceive"},
         true,
         1,
         1,
         0},
        {"No",
         [&] { EXPECT_TRUE(UIKit::TouchDriver().tapLabel(TambletPopup::NoTitle).ok); },
         {"didClose"},
         true,
         1,
         1,
         0},
        {"shown again", [&] { popup->showAd(); }, {}, true, 1, 2, 0},
        {"YES!",
         [&] { EXPECT_TRUE(UIKit::TouchDriver().tapLabel(TambletPopup::YesTitle).ok); },
         {"didClick"},
         false,
         1,
         2,
         1},
        {"shown after YES!", [&] { popup->showAd(); }, {"didReceive"}, true, 2, 3, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(expectEvents(step.events), step.events);
        EXPECT_EQ(popup->isLoaded(), step.loaded);
        EXPECT_TRUE(arrived("impression", step.impressions));
        EXPECT_TRUE(arrived("click", step.clicks));
        EXPECT_EQ(promotion().count("fetch"), step.fetches);
        EXPECT_EQ(promotion().count("impression"), step.impressions);
        EXPECT_EQ(promotion().count("click"), step.clicks);
        if (step.events != Events{"didClose"} && step.events != Events{"didClick"}) {
            ASSERT_EQ(UIKit::AlertView::visibleAlerts().size(), 1u);
            EXPECT_EQ(alert()->title(), *popup->model()->message);
            EXPECT_EQ(alert()->buttonTitleAtIndex(0), TambletPopup::NoTitle);
            EXPECT_EQ(alert()->buttonTitleAtIndex(1), TambletPopup::YesTitle);
        } else {
            EXPECT_TRUE(alertGone());
        }
    }
}

TEST_F(TambletUnitsTest, TheLinkOpensItsAdAgainAndOpensAsSoonAsALateLoadSucceeds)
{
    auto link = TambletAds::session()->adLink();
    link->setDelegate(journal);
    struct Step {
        const char* what;
        std::function<void()> act;
        Events events;
        size_t fetches;
        size_t impressions;
        size_t clicks;
    };
    const Step steps[] = {
        {"the load fails",
         [&] {
             promotion().setNext("fetch", PromotionServer::Pending{500});
             link->openLink();
         },
         {"didClick", "didFail Server error (500)."},
         1,
         0,
         0},
        {"the next load opens at once", [&] { link->loadAd(); }, {"didReceive"}, 2, 1, 1},
        {"opened again", [&] { link->openLink(); }, {"didClick"}, 2, 2, 2},
        {"the opening fails",
         [&] {
             promotion().setNext("click", PromotionServer::Pending{500});
             link->openLink();
         },
         {"didClick", "didFail *"},
         2,
         3,
         3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(arrived("click", step.clicks));
        Events heard = expectEvents(step.events);
        expectMatching(heard, step.events);
        EXPECT_TRUE(arrived("impression", step.impressions));
        EXPECT_EQ(promotion().count("fetch"), step.fetches);
        EXPECT_EQ(promotion().count("impression"), step.impressions);
        EXPECT_EQ(promotion().count("click"), step.clicks);
        // A failed load keeps the wish to open for the next one.
        EXPECT_EQ(link->shouldOpen(), step.fetches == 1);
        EXPECT_EQ(link->isLoaded(), step.fetches > 1);
    }
}

// A scripted server whose ads have no click link, and whose popup has an empty message.
TEST_F(TambletUnitsTest, AnAdWithoutAClickLinkIsRefusedWithEachUnitsText)
{
    Testing::HttpServer scripted;
    auto impressions = std::make_shared<std::string>();
    scripted.on("POST", "/anchor",
                [impressions](const Testing::HttpRequest&, Testing::HttpResponse& response) {
                    response.setBody(R"({"anchor": {"links": [{"rel": "impressions", "href": ")" +
                                         *impressions + R"("}]}})",
                                     "application/json");
                });
    scripted.on("POST", "/pop_up", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody(R"({"pop_up": {"message": "", "links": []}})", "application/json");
    });
    scripted.on("POST", "/i", [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody("{}", "application/json");
    });
    ASSERT_TRUE(scripted.start());
    *impressions = scripted.url("/i");

    auto button = TambletButton::initButtonWithFetchURL(scripted.url("/anchor"));
    button->setDelegate(journal);
    container->addSubview(button);
    button->loadWithSuccessHandler(onSuccess<TambletButton>(), onFailure<TambletButton>(),
                                   onClick<TambletButton>());
    const std::string buttonText = "Button data could not be updated";
    EXPECT_EQ(expectEvents({"", ""}), (Events{"failure " + buttonText, "didFail " + buttonText}));
    EXPECT_EQ(button->status(), TambletButton::StatusFailed);
    EXPECT_TRUE(scripted.waitForRequests(2, Wait)) << "the impression goes out all the same";
    EXPECT_EQ(scripted.lastRequest()->path, "/i");

    auto link = TambletAdLink::initAdLinkWithFetchURL(scripted.url("/anchor"));
    link->setDelegate(journal);
    link->loadAd();
    EXPECT_EQ(expectEvents({""}), (Events{"didFail Error while creating link."}));

    auto popup = TambletPopup::initPopupWithFetchURL(scripted.url("/pop_up"));
    popup->setDelegate(journal);
    popup->showAd();
    EXPECT_EQ(expectEvents({""}), (Events{"didFail Popup data could not be loaded."}));
    EXPECT_EQ(popup->model()->message, TambletPopup::DefaultMessage);
    EXPECT_TRUE(popup->shouldOpen()) << "kept for the next load";
    EXPECT_TRUE(UIKit::AlertView::visibleAlerts().empty());
}

} // namespace
