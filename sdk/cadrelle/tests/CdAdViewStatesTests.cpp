// The rich-media states as an ad page drives them: each operation is called on the ad view as the
// bridge calls it, and the page's own scripts are asked what they heard.
#include "CdAdViewFixture.h"

#include "platform/media/MoviePlayerTypes.h"
#include "platform/uikit/Button.h"
#include "sdk/cadrelle/UIExpandedViewControler.h"

using namespace CdAdViewTesting;

namespace {

// Every callback the states tell, in order.
class StateEvents : public Events {
public:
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
};

// The page keeps every error its two interfaces hear, as "interface|message|action".
const std::string ErrorListener = R"(<script>
window.heard = [];
ormma.addEventListener('error', function (m, a) { heard.push('ormma|' + m + '|' + a); });
mraid.addEventListener('error', function (m, a) { heard.push('mraid|' + m + '|' + a); });
</script>)";

std::vector<std::shared_ptr<UIKit::Button>> buttonsIn(const UIKit::View& view)
{
    std::vector<std::shared_ptr<UIKit::Button>> found;
    for (const auto& subview : view.subviews())
        if (auto button = std::dynamic_pointer_cast<UIKit::Button>(subview))
            found.push_back(button);
    return found;
}

class CdAdViewStatesTest : public CdAdViewTest {
protected:
    explicit CdAdViewStatesTest(System::DeviceProfile family = System::DeviceProfile::phone())
        : m_family(std::move(family))
    {
    }

    void SetUp() override
    {
        CdAdViewTest::SetUp();
        System::DeviceProfile::setCurrent(m_family);
        window = Object::create<UIKit::Window>(UIKit::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        events = recorded;
        Creative c;
        c.body += ErrorListener;
        serve("/ad", creative(c));
        made = makeAd({});
        view = made.controller->adView();
        load(view, "/ad");
        ASSERT_TRUE(readyRan(view));
        web = view->cdWebView();
        recorded->names.clear();
    }

    std::string page(const std::string& script)
    {
        return web->stringByEvaluatingJavaScriptFromString(script);
    }
    std::string ormmaState() { return page("window.ormma.getState()"); }
    std::string mraidState() { return page("window.mraid.getState()"); }
    std::string heard() { return page("heard.join('\\n')"); }
    std::vector<std::string> told() { return std::exchange(recorded->names, {}); }
    // The user touched the ad: what the page asks next may grow it past its slot.
    UIKit::WebView& touched()
    {
        web->notifyUserActivation();
        return *web;
    }

    System::DeviceProfile m_family;
    std::shared_ptr<StateEvents> recorded = std::make_shared<StateEvents>();
    Ad made;
    std::shared_ptr<CdAdView> view;
    std::shared_ptr<UIKit::WebView> web;
};

using Names = std::vector<std::string>;

TEST_F(CdAdViewStatesTest, EachTransitionTellsItsCallbacksInOrderAndThePageHearsTheNewState)
{
    struct Step {
        const char* what;
        std::function<void(CdAdView&, UIKit::WebView&)> run;
        Names callbacks;
        CdAdViewState state;
        const char* ormma;
        const char* mraid;
    };
    const std::vector<Step> steps{
        {"close in the default state",
         [](CdAdView& v, UIKit::WebView& w) { v.closeAd(w); },
         {},
         0,
         "default",
         "default"},
        {"ORMMA resize",
         [](CdAdView& v, UIKit::WebView& w) { v.resizeToWidth(300, 250, w); },
         {"WillResize", "DidResize"},
         1,
         "resized",
         "default"},
        {"expand while resized",
         [](CdAdView& v, UIKit::WebView& w) { v.expandTo(std::nullopt, false, w); },
         {},
         1,
         "resized",
         "default"},
        {"close while resized",
         [](CdAdView& v, UIKit::WebView& w) { v.closeAd(w); },
         {"WillClose", "WillResize", "DidResize", "DidClose"},
         0,
         "default",
         "default"},
        {"MRAID resize",
         [](CdAdView& v, UIKit::WebView& w) { v.mraidResizeToWidth(300, 250, "top-right", 0, 0, false, w); },
         {"WillResize", "DidResize"},
         1,
         "default",
         "resized"},
        {"hide while resized",
         [](CdAdView& v, UIKit::WebView& w) { v.hideAd(w); },
         {"WillHide", "WillClose", "WillResize", "DidResize", "DidClose", "DidHide"},
         -1,
         "hidden",
         "default"},
        {"hide while hidden",
         [](CdAdView& v, UIKit::WebView& w) { v.hideAd(w); },
         {},
         -1,
         "hidden",
         "default"},
        {"show",
         [](CdAdView& v, UIKit::WebView& w) { v.showAd(w); },
         {"WillShow", "DidShow"},
         0,
         "default",
         "default"},
        {"expand in place",
         [](CdAdView& v, UIKit::WebView& w) { v.expandTo(std::nullopt, false, w); },
         {"WillExpand", "Suspend", "DidExpand"},
         2,
         "expanded",
         "expanded"},
        {"resize while expanded",
         [](CdAdView& v, UIKit::WebView& w) { v.resizeToWidth(300, 250, w); },
         {},
         2,
         "expanded",
         "expanded"},
        {"close while expanded",
         [](CdAdView& v, UIKit::WebView& w) { v.closeAd(w); },
         {"WillClose", "Resume", "DidClose"},
         0,
         "default",
         "default"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(*view, touched());
        EXPECT_EQ(told(), step.callbacks);
        EXPECT_EQ(view->currentState(), step.state);
        EXPECT_EQ(ormmaState(), step.ormma);
        EXPECT_EQ(mraidState(), step.mraid);
        EXPECT_EQ(view->isHidden(), step.state == -1);
    }
}

TEST_F(CdAdViewStatesTest, RefusalsReachThePageWithTheirTextsAsGiven)
{
    view->hideAd(*web);
    view->hideAd(*web);
    view->expandTo(std::nullopt, false, *web);
    view->resizeToWidth(300, 250, *web);
    EXPECT_FALSE(view->mraidResizeToWidth(300, 250, "center", 0, 0, false, *web));
    view->showAd(*web);
    view->resizeToWidth(321, 50, *web);
    EXPECT_FALSE(view->mraidResizeToWidth(321, 50, "center", 0, 0, false, *web));
    EXPECT_EQ(heard(), "ormma|Cannot hide if we're already hidden.|hide\n"
                       "ormma|Can only expand from the default state.|expand\n"
                       "ormma|Cannot resize an ad that is not in the default state.|resize\n"
                       "mraid|Cannot resize an ad that is not in the default state.|resize\n"
                       "ormma|Cannot resize an ad larger than allowed.|resize\n"
                       "mraid|Cannot resize an ad larger than allowed.|resize");
}

// The largest resize of each family: its upright screen, whatever way it is held.
void resizesUpTo(CdAdView& view, UIKit::WebView& web, StateEvents& recorded, CoreGraphics::Size limit)
{
    const CoreGraphics::Rect before = view.frame();
    for (bool mraid : {false, true}) {
        SCOPED_TRACE(mraid ? "MRAID" : "ORMMA");
        auto resize = [&](double w, double h) {
            web.notifyUserActivation();
            if (mraid)
                view.mraidResizeToWidth(w, h, "top-left", 0, 0, false, web);
            else
                view.resizeToWidth(w, h, web);
        };
        resize(limit.width + 1, 50);
        EXPECT_EQ(view.currentState(), 0);
        EXPECT_EQ(view.frame(), before);
        EXPECT_TRUE(recorded.names.empty());
        resize(limit.width, limit.height + 1);
        EXPECT_EQ(view.currentState(), 0);
        resize(limit.width, limit.height);
        EXPECT_EQ(view.currentState(), 1);
        EXPECT_EQ(view.frame().size, limit);
        EXPECT_EQ(web.frame(), (CoreGraphics::Rect{0, 0, limit.width, limit.height}));
        view.closeAd(web);
        EXPECT_EQ(view.frame().size, before.size);
        recorded.names.clear();
    }
}

TEST_F(CdAdViewStatesTest, APhoneTakesResizesUpToItsScreenAndRefusesOnePointMore)
{
    resizesUpTo(*view, *web, *recorded, {320, 480});
}

class CdAdViewStatesTabletTest : public CdAdViewStatesTest {
protected:
    CdAdViewStatesTabletTest() : CdAdViewStatesTest(System::DeviceProfile::tablet()) {}
};

TEST_F(CdAdViewStatesTabletTest, ATabletTakesResizesUpToItsScreenAndRefusesOnePointMore)
{
    resizesUpTo(*view, *web, *recorded, {768, 1024});
}

class CdAdViewStatesTallPhoneTest : public CdAdViewStatesTest {
protected:
    CdAdViewStatesTallPhoneTest() : CdAdViewStatesTest(System::DeviceProfile::tallPhone()) {}
};

TEST_F(CdAdViewStatesTallPhoneTest, ATallPhoneTakesResizesUpToItsScreenAndRefusesOnePointMore)
{
    resizesUpTo(*view, *web, *recorded, {320, 568});
}

TEST_F(CdAdViewStatesTest, TheCloseRegionSitsAtEachOfTheSevenPositions)
{
    struct Case {
        const char* position;
        CoreGraphics::Point at;
    };
    // A 300 by 250 ad: the region is 50 by 50.
    const Case cases[] = {
        {"top-left", {0, 0}},         {"top-center", {125, 0}},  {"top-right", {250, 0}},
        {"center", {125, 100}},       {"bottom-left", {0, 200}}, {"bottom-center", {125, 200}},
        {"bottom-right", {250, 200}}, {"Top-Right", {0, 0}},     {"", {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(view->mraidResizeToWidth(300, 250, c.position, 0, 0, false, touched()));
        auto regions = buttonsIn(*view);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0]->frame(), (CoreGraphics::Rect{c.at.x, c.at.y, 50, 50}));
        EXPECT_EQ(view->subviews().back(), regions[0]);
        regions[0]->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
        EXPECT_EQ(view->currentState(), 0);
    }
}

TEST_F(CdAdViewStatesTest, MraidOffsetsMoveTheAdAndOnlyAllowOffscreenLetsItLeaveTheScreen)
{
    const CoreGraphics::Rect slot = view->frame();
    ASSERT_TRUE(view->mraidResizeToWidth(300, 100, "top-left", -500, 20, false, touched()));
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{0, slot.origin.y + 20, 300, 100}));
    buttonsIn(*view)[0]->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_EQ(view->frame(), slot);

    ASSERT_TRUE(view->mraidResizeToWidth(300, 100, "top-left", -500, -20, true, touched()));
    EXPECT_EQ(view->frame(), (CoreGraphics::Rect{slot.origin.x - 500, slot.origin.y - 20, 300, 100}));
}

TEST_F(CdAdViewStatesTest, TheCloseRegionGoesWithEveryReturnToTheDefaultState)
{
    const std::vector<std::pair<const char*, std::function<void()>>> returns{
        {"its own tap",
         [&] { buttonsIn(*view)[0]->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside); }},
        {"close", [&] { view->closeAd(*web); }},
        {"hide and show",
         [&] {
             view->hideAd(*web);
             view->showAd(*web);
         }},
    };
    for (const auto& [what, back] : returns) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(view->mraidResizeToWidth(300, 250, "center", 0, 0, false, touched()));
        back();
        EXPECT_EQ(view->currentState(), 0);
        EXPECT_TRUE(buttonsIn(*view).empty());
    }
    EXPECT_EQ(page("window.mraid.getState()"), "default");
}

TEST_F(CdAdViewStatesTest, AnInPlaceExpansionFillsTheKeyWindowWithTheKitsCloseButtonAndComesBack)
{
    application()->setStatusBarHidden(false);
    view->expandTo(std::nullopt, false, touched());
    auto container = view->containerController();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->view()->superview(), window);
    EXPECT_EQ(web->superview(), container->view());
    EXPECT_EQ(web->frame(), UIKit::Screen::mainScreen()->bounds());
    EXPECT_TRUE(application()->isStatusBarHidden());
    EXPECT_FALSE(view->cdTimer());
    auto close = std::dynamic_pointer_cast<UIKit::Button>(
        container->view()->viewWithTag(UIExpandedViewControler::CloseButtonTag));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->frame(), (CoreGraphics::Rect{290, 0, 30, 30}));
    EXPECT_TRUE(close->imageForState(UIKit::ControlStateNormal));

    close->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_EQ(told(), (Names{"WillExpand", "Suspend", "DidExpand", "WillClose", "Resume", "DidClose"}));
    EXPECT_FALSE(view->containerController());
    EXPECT_FALSE(container->view()->superview());
    EXPECT_EQ(web->superview(), view);
    EXPECT_EQ(web->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_FALSE(application()->isStatusBarHidden());
    // The reload cycle restarts a second later.
    ASSERT_TRUE(view->cdTimer());
    EXPECT_DOUBLE_EQ(view->cdTimer()->timeInterval(), 1.0);
}

TEST_F(CdAdViewStatesTest, AnAdThatDrawsItsOwnCloseGetsNoButton)
{
    view->expandTo(std::nullopt, true, touched());
    ASSERT_TRUE(view->containerController());
    EXPECT_FALSE(view->containerController()->view()->viewWithTag(UIExpandedViewControler::CloseButtonTag));
}

TEST_F(CdAdViewStatesTest, RotationKeepsTheCloseButtonInTheContainersTopRightCorner)
{
    view->expandTo(std::nullopt, false, touched());
    auto container = view->containerController()->view();
    auto close = container->viewWithTag(UIExpandedViewControler::CloseButtonTag);
    ASSERT_TRUE(close);
    for (auto [device, bar] :
         {std::pair{UIKit::DeviceOrientationLandscapeLeft, UIKit::InterfaceOrientationLandscapeRight},
          std::pair{UIKit::DeviceOrientationPortrait, UIKit::InterfaceOrientationPortrait}}) {
        application()->setStatusBarOrientation(bar);
        UIKit::Device::currentDevice()->setOrientation(device);
        const bool landscape = bar != UIKit::InterfaceOrientationPortrait;
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const CoreGraphics::Rect bounds = container->bounds();
        EXPECT_EQ(bounds.width() > bounds.height(), landscape);
        EXPECT_EQ(close->frame(), (CoreGraphics::Rect{bounds.width() - 30, 0, 30, 30}));
    }
}

TEST_F(CdAdViewStatesTest, AFullScreenMovieHidesTheExpandedAdUntilItEnds)
{
    auto& center = NotificationCenter::defaultCenter();
    center.post(MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification);
    EXPECT_FALSE(view->isHidden());
    view->expandTo(std::nullopt, false, touched());
    auto container = view->containerController()->view();
    center.post(MediaPlayer::InlineMoviePlayerDidEnterFullscreenNotification);
    EXPECT_TRUE(container->isHidden());
    center.post(MediaPlayer::InlineMoviePlayerDidExitFullscreenNotification);
    EXPECT_FALSE(container->isHidden());
}

class CdAdViewExpandedCopyTest : public CdAdViewStatesTest {
protected:
    void SetUp() override
    {
        CdAdViewStatesTest::SetUp();
        serve("/expanded", creative({}) + ErrorListener);
        application()->setStatusBarHidden(false);
        view->expandTo(URL::fromString(server.url("/expanded")), false, touched());
        copy = made.controller->cdExpanded();
        ASSERT_TRUE(copy);
        // The copy's page is ready once it tells its expansion.
        ASSERT_TRUE(RunLoop::main().runUntil(
            [&] {
                const auto& names = recorded->names;
                return std::find(names.begin(), names.end(), "DidExpand") != names.end();
            },
            Wait));
    }

    std::shared_ptr<CdAdView> copy;
};

TEST_F(CdAdViewExpandedCopyTest, TheCopyCarriesTheExpansionWhileTheBannerStaysInItsSlot)
{
    EXPECT_EQ(view->currentState(), 0);
    EXPECT_FALSE(view->cdTimer());
    EXPECT_EQ(copy->superview(), window);
    EXPECT_TRUE(copy->isExpanded());
    EXPECT_EQ(copy->currentState(), 2);
    EXPECT_EQ(copy->cdWebView()->frame(), UIKit::Screen::mainScreen()->bounds());
    EXPECT_EQ(copy->cdWebView()->stringByEvaluatingJavaScriptFromString("window.mraid.getState()"),
              "expanded");
    EXPECT_EQ(copy->cdWebView()->stringByEvaluatingJavaScriptFromString("window.ormma.getState()"),
              "expanded");
    // The close button lies over the page's web view.
    auto close = std::dynamic_pointer_cast<UIKit::Button>(copy->subviews().back());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->frame(), (CoreGraphics::Rect{290, 0, 30, 30}));
    EXPECT_EQ(told(), (Names{"WillExpand", "Suspend", "DidExpand"}));
}

TEST_F(CdAdViewExpandedCopyTest, ClosingTheCopyTellsTheCloseAndShowsTheStatusBar)
{
    told();
    EXPECT_TRUE(application()->isStatusBarHidden());
    copy->closeAd(*copy->cdWebView());
    EXPECT_EQ(told(), (Names{"WillClose", "Resume", "DidClose"}));
    EXPECT_FALSE(made.controller->cdExpanded());
    EXPECT_FALSE(copy->superview());
    EXPECT_FALSE(application()->isStatusBarHidden());
    EXPECT_EQ(view->currentState(), 0);
}

TEST_F(CdAdViewExpandedCopyTest, TheCopysCloseButtonRemovesItSilently)
{
    told();
    std::dynamic_pointer_cast<UIKit::Button>(copy->subviews().back())
        ->sendActionsForControlEvents(UIKit::ControlEventTouchUpInside);
    EXPECT_FALSE(made.controller->cdExpanded());
    EXPECT_FALSE(copy->superview());
    EXPECT_TRUE(told().empty());
}

TEST_F(CdAdViewStatesTest, TheDefaultSizeAndTheOrientationWishReachTheirOwners)
{
    EXPECT_EQ(view->defaultAdSize().size, (CoreGraphics::Size{320, 50}));
    // The slot's place in the window, counted once.
    auto slot = made.ad->superview();
    ASSERT_TRUE(slot);
    EXPECT_EQ(view->defaultAdSize().origin, slot->convertPointToView(made.ad->frame().origin, nullptr));
    view->changeOrientation(false, "landscape");
    EXPECT_FALSE(made.controller->allowOrienationChange());
    EXPECT_EQ(made.controller->forceOrientation(), "landscape");
}

} // namespace
