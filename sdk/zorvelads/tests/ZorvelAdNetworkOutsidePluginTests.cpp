// The plug-ins of the outside networks (InMobi, Millennial Media, Mobclix, Jumptap,
// Greystripe), whose SDKs are not part of this one: doubles registered under the networks'
// class names record what the plug-ins send, and the networks' callbacks are sent back by
// selector.

#include "platform/foundation/BoxedRecord.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/UIKitClasses.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkGreystripePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkInMobiPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkJumptapPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkMillennialPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkMobclixPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"
#include "sdk/zorvelads/tests/PluginDoubles.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

using PluginDoubles::Calls;
using PluginDoubles::RecordingAd;
using PluginDoubles::RecordingDelegate;

namespace OutsideNetworkTesting {

// An object of an outside network, made under whatever class name it is registered as.
class OutsideObject : public UIKit::View {
public:
    explicit OutsideObject(std::string name) : m_name(std::move(name)) {}
    std::string_view className() const override { return m_name; }

private:
    std::string m_name;
};

// The doubles' shared record: "Class selector" per message, and answers by selector.
struct Outside {
    std::shared_ptr<Calls> sent = std::make_shared<Calls>();
    std::shared_ptr<std::map<std::string, Foundation::Value>> answers =
        std::make_shared<std::map<std::string, Foundation::Value>>();

    void registerClass(const std::string& name, const std::vector<std::string>& selectors)
    {
        Runtime::registerClass(
            Runtime::ClassDescription{.name = name, .superclassName = "UIView", .factory = [name] {
                                          return Foundation::Object::create<OutsideObject>(name);
                                      }});
        for (const std::string& selector : selectors)
            Runtime::registerMethod(
                name, selector,
                [name, selector, sent = sent, answers = answers](Foundation::Object&,
                                                                 const Foundation::Array& arguments) {
                    std::string line = name + " " + selector;
                    for (const auto& argument : arguments)
                        if (argument.isString() || argument.isBool() || argument.isInteger())
                            line += " " + argument.description();
                    sent->push_back(line);
                    auto found = answers->find(selector);
                    return found == answers->end() ? Foundation::Value() : found->second;
                });
    }
};

class OutsidePluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
        UIKit::registerClasses();
        ZorvelAdNetworkPluginManager::initNetworks();
        ZorvelAds::setAdDelegate(delegate);
        delegate->rootViewController = std::make_shared<UIKit::ViewController>();
    }

    template <class P> std::shared_ptr<P> plugin() { return Foundation::Object::create<P>(); }
    std::shared_ptr<RecordingAd> ad(const std::string& space, CoreGraphics::Size size)
    {
        return std::make_shared<RecordingAd>(calls, space, size);
    }
    // Sends the plug-in a network callback by selector.
    static void callback(Foundation::Object& plugin, const char* selector, Foundation::Array arguments = {})
    {
        ASSERT_TRUE(Runtime::perform(plugin, selector, arguments)) << selector;
    }

    Outside outside;
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(calls);
};

TEST_F(OutsidePluginTest, EachNetworkFitsTheParentToItsOwnSizes)
{
    struct Case {
        const char* network;
        CoreGraphics::Size parent;
        CoreGraphics::Size banner;
        int code; // InMobi size code, Millennial ad type, Jumptap kind
    };
    const Case cases[] = {
        {"inmobi", {320, 50}, {320, 50}, 15},    {"inmobi", {1024, 768}, {728, 90}, 11},
        {"inmobi", {100, 100}, {0, 0}, 15},      {"inmobi", {310, 260}, {300, 250}, 10},
        {"inmobi", {130, 700}, {120, 600}, 13},  {"inmobi", {470, 61}, {468, 60}, 12},
        {"millennial", {320, 50}, {320, 53}, 1}, {"millennial", {310, 260}, {300, 250}, 3},
        {"millennial", {300, 100}, {0, 0}, 1},   {"jumptap", {768, 1024}, {300, 250}, 3},
        {"jumptap", {728, 90}, {728, 90}, 2},    {"jumptap", {320, 50}, {320, 50}, 1},
        {"jumptap", {200, 50}, {0, 0}, 0},       {"mobclix", {1024, 768}, {728, 90}, 0},
        {"mobclix", {300, 250}, {300, 250}, 0},  {"mobclix", {130, 700}, {120, 600}, 0},
        {"mobclix", {470, 61}, {468, 60}, 0},    {"mobclix", {320, 50}, {320, 50}, 0},
        {"mobclix", {100, 100}, {0, 0}, 0},
    };
    auto inMobi = plugin<ZorvelAdNetworkInMobiPlugin>();
    auto millennial = plugin<ZorvelAdNetworkMillennialPlugin>();
    auto jumptap = plugin<ZorvelAdNetworkJumptapPlugin>();
    auto mobclix = plugin<ZorvelAdNetworkMobclixPlugin>();
    for (const Case& c : cases) {
        auto parent = std::make_shared<UIKit::View>(CoreGraphics::Rect{{0, 0}, c.parent});
        const std::string network = c.network;
        const std::string what =
            network + " " + std::to_string(int(c.parent.width)) + "x" + std::to_string(int(c.parent.height));
        if (network == "inmobi") {
            EXPECT_EQ(inMobi->getBannerDimensions(parent), c.banner) << what;
            EXPECT_EQ(inMobi->getBannerSizeId(parent), c.code) << what;
        } else if (network == "millennial") {
            EXPECT_EQ(millennial->getBannerDimensions(parent), c.banner) << what;
            EXPECT_EQ(millennial->getMMAdTypeForView(parent), c.code) << what;
        } else if (network == "jumptap") {
            EXPECT_EQ(jumptap->getBannerDimensions(parent), c.banner) << what;
            EXPECT_EQ(ZorvelAdNetworkJumptapPlugin::lastSizeKind(), c.code) << what;
        } else {
            EXPECT_EQ(mobclix->getBannerDimensions(parent), c.banner) << what;
        }
    }
}

TEST_F(OutsidePluginTest, MobclixAndGreystripePickTheirBannerClassBySize)
{
    const char* mobclixClasses[] = {"MobclixAdViewiPad_728x90", "MobclixAdViewiPhone_320x50",
                                    "MobclixAdViewiPhone_300x250", "MobclixAdViewiPad_300x250"};
    const char* greystripeClasses[] = {"GSLeaderboardAdView", "GSMediumRectangleAdView",
                                       "GSMobileBannerAdView"};
    for (const char* name : mobclixClasses)
        outside.registerClass(name, {});
    for (const char* name : greystripeClasses)
        outside.registerClass(name, {});
    struct Case {
        bool pad;
        CoreGraphics::Size parent;
        const char* mobclix;    // empty: none
        const char* greystripe; // empty: none
    };
    const Case cases[] = {
        {false,
         {728, 90},
         "MobclixAdViewiPad_728x90",
         "GSMobileBannerAdView"}, // not a leaderboard on a phone
        {true, {728, 90}, "MobclixAdViewiPad_728x90", "GSLeaderboardAdView"},
        {false, {300, 250}, "MobclixAdViewiPhone_300x250", "GSMediumRectangleAdView"},
        {true, {300, 250}, "MobclixAdViewiPad_300x250", "GSMediumRectangleAdView"},
        {false, {320, 50}, "MobclixAdViewiPhone_320x50", "GSMobileBannerAdView"},
        {false, {100, 40}, "", ""},
        {false, {320, 0}, "", ""},
    };
    auto greystripe = plugin<ZorvelAdNetworkGreystripePlugin>();
    for (const Case& c : cases) {
        System::DeviceProfile::setCurrent(c.pad ? System::DeviceProfile::tablet()
                                                : System::DeviceProfile::phone());
        auto parent = std::make_shared<UIKit::View>(CoreGraphics::Rect{{0, 0}, c.parent});
        auto mobclix = ZorvelAdNetworkMobclixPlugin::getADBannerViewClassForBannerDimensions(parent);
        auto banner = greystripe->getADBannerViewClassWithView(parent);
        EXPECT_EQ(mobclix ? mobclix->name() : "", c.mobclix) << c.parent.width << "x" << c.parent.height;
        EXPECT_EQ(banner ? banner->name() : "", c.greystripe) << c.parent.width << "x" << c.parent.height;
    }
}

TEST_F(OutsidePluginTest, InMobiRequestsANewBannerOrInterstitialAndMapsItsCallbacks)
{
    outside.registerClass("IMAdRequest", {"setTestMode:"});
    outside.registerClass("IMAdView", {"initWithFrame:imAppId:imAdSize:rootViewController:", "setDelegate:",
                                       "loadIMAdRequest:", "loadIMAdRequest"});
    outside.registerClass("IMAdInterstitial", {"setDelegate:", "setImAppId:", "loadRequest:",
                                               "presentFromRootViewController:animated:"});
    auto inMobi = std::dynamic_pointer_cast<ZorvelAdNetworkInMobiPlugin>(
        ZorvelAdNetworkPluginManager::getPlugin("InMobi", "Banner"));
    ASSERT_TRUE(inMobi);
    auto inlineAd = ad("Banner", {320, 480});
    auto full = ad("Full", {320, 480});
    auto banner = inMobi->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->className(), "IMAdView");
    EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{0, 215, 320, 50}));
    EXPECT_TRUE(inMobi->getAdView("Full", full->frameView(), true, full));
    const Calls requests{"IMAdView initWithFrame:imAppId:imAdSize:rootViewController: im-key 15",
                         "IMAdView setDelegate:",
                         "IMAdRequest setTestMode: 0",
                         "IMAdView loadIMAdRequest:",
                         "IMAdInterstitial setDelegate:",
                         "IMAdInterstitial setImAppId: im-key",
                         "IMAdRequest setTestMode: 0",
                         "IMAdInterstitial loadRequest:"};
    EXPECT_EQ(*outside.sent, requests);

    auto error = ZorvelAdError::adErrorWithCode(108, "x");
    struct Case {
        const char* selector;
        bool withError;
        Calls heard;
    };
    const Case cases[] = {
        {"adViewDidFinishRequest:", false, {"prepare:Banner"}},
        {"adView:didFailRequestWithError:", true, {"renderFailed:Banner|108|1"}},
        {"adViewWillPresentScreen:", false, {"click:Banner", "willExpand:Banner"}},
        {"adViewWillDismissScreen:", false, {"willCollapse:Banner"}},
        {"adViewDidDismissScreen:", false, {"didCollapse:Banner"}},
        {"interstitialDidFinishRequest:", false, {"prepare:Full"}},
        {"interstitial:didFailToReceiveAdWithError:", true, {"renderFailed:Full|108|1"}},
        {"interstitial:didFailToPresentScreenWithError:", true, {"renderFailed:Full|108|1"}},
        {"interstitialWillDismissScreen:", false, {}},
        {"interstitialDidDismissScreen:", false, {"closed:Full"}},
        {"interstitialWillLeaveApplication:", false, {"click:Full", "closed:Full", "willLeave:Full"}},
        {"interstitialWillPresentScreen:", false, {"rendered:Full"}},
        {"adView:didFailRequestWithError:", true, {"errorAfterRendered:Banner"}},
    };
    for (const Case& c : cases) {
        calls->clear();
        Foundation::Array arguments{Foundation::Value()};
        if (c.withError)
            arguments.push_back(Foundation::Value(error));
        callback(*inMobi, c.selector, arguments);
        EXPECT_EQ(*calls, c.heard) << c.selector;
    }

    // The interstitial reported ready: the next takeover request answers at once, no load.
    inMobi->cleanupAdView("Full");
    outside.sent->clear();
    calls->clear();
    EXPECT_EQ(inMobi->getAdView("Full", full->frameView(), true, full), full->frameView());
    EXPECT_EQ(*calls, (Calls{"prepare:Full"}));
    EXPECT_EQ(*outside.sent, (Calls{"IMAdInterstitial setDelegate:", "IMAdInterstitial setImAppId: im-key"}));
    inMobi->renderAdView("Full", full->frameView(), true, full);
    EXPECT_EQ(outside.sent->back(), "IMAdInterstitial presentFromRootViewController:animated: 1");
    EXPECT_FALSE(inMobi->interstitialReady());
    // Not ready again: shown, it is a render failure.
    calls->clear();
    inMobi->renderAdView("Full", full->frameView(), true, full);
    EXPECT_EQ(*calls, (Calls{"renderFailed:Full|-1|1"}));
}

TEST_F(OutsidePluginTest, WithoutTheNetworksClassesOrCredentialsARequestIsRefused)
{
    auto shown = ad("Banner", {320, 50});
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkInMobiPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkMillennialPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkJumptapPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkMobclixPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkGreystripePlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_TRUE(calls->empty());

    // Classes there, credentials missing: the lines written whatever the debug switch.
    outside.registerClass("MMAdView", {});
    outside.registerClass("GSMobileBannerAdView", {});
    delegate->millennialKey.reset();
    delegate->greystripeId.reset();
    delegate->mobclixId.reset();
    Testing::LogCapture log;
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkMillennialPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkGreystripePlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_FALSE(
        plugin<ZorvelAdNetworkMobclixPlugin>()->getAdView("Banner", shown->frameView(), false, shown));
    EXPECT_TRUE(
        log.contains("ZorvelTavrin: must supply tavrinMillennialAppKey in delegate for Millennial ads"));
    EXPECT_TRUE(log.contains(
        "ZorvelTavrin: must supply tavrinGreystripeApplicationID in delegate for Greystripe ads"));
    EXPECT_TRUE(
        log.contains("ZorvelTavrin: must supply tavrinMobclixApplicationID in delegate for Mobclix ads"));
}

TEST_F(OutsidePluginTest, MillennialCachesItsTakeoverAndReportsFailuresAs108)
{
    outside.registerClass("MMAdView",
                          {"adWithFrame:type:apid:delegate:loadAd:startTimer:", "setRootViewController:",
                           "interstitialWithType:apid:delegate:loadAd:", "setRefreshTimerEnabled:",
                           "fetchAdToCache", "displayCachedAd", "checkForCachedAd"});
    (*outside.answers)["checkForCachedAd"] = Foundation::Value(true);
    auto millennial = plugin<ZorvelAdNetworkMillennialPlugin>();
    auto inlineAd = ad("Banner", {320, 50});
    auto full = ad("Full", {320, 480});
    auto banner = millennial->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame().size, (CoreGraphics::Size{320, 53}));
    auto interstitial = millennial->getAdView("Full", full->frameView(), true, full);
    ASSERT_TRUE(interstitial);
    EXPECT_EQ(interstitial, millennial->currentInterstitial());
    const Calls requests{
        "MMAdView adWithFrame:type:apid:delegate:loadAd:startTimer: 1 mm-key 1 0",
        "MMAdView setRootViewController:", "MMAdView interstitialWithType:apid:delegate:loadAd: 5 mm-full 0",
        "MMAdView setRefreshTimerEnabled: 0", "MMAdView fetchAdToCache"};
    EXPECT_EQ(*outside.sent, requests);

    auto send = [&](const char* selector, Foundation::Array arguments) {
        calls->clear();
        callback(*millennial, selector, std::move(arguments));
        return *calls;
    };
    const Foundation::Value bannerValue(std::static_pointer_cast<Foundation::Object>(banner));
    const Foundation::Value fullValue(std::static_pointer_cast<Foundation::Object>(interstitial));
    EXPECT_EQ(send("adRequestFailed:", {fullValue}), (Calls{"renderFailed:Full|108|1"}));
    EXPECT_EQ(send("adRequestFailed:", {bannerValue}), (Calls{"renderFailed:Banner|108|1"}));
    EXPECT_EQ(send("adRequestFinishedCaching:successful:", {fullValue, Foundation::Value(true)}),
              (Calls{"prepare:Full"}));
    EXPECT_EQ(send("adRequestFinishedCaching:successful:", {fullValue, Foundation::Value(false)}),
              (Calls{"renderFailed:Full|108|1"}));
    EXPECT_EQ(send("applicationWillTerminateFromAd", {}),
              (Calls{"click:Full", "closed:Full", "willLeave:Full"}));
    EXPECT_EQ(send("adModalDidAppear", {}), (Calls{"rendered:Full"}));
    EXPECT_EQ(send("adRequestFailed:", {fullValue}), (Calls{"errorAfterRendered:Full"}));
    auto data = Runtime::perform(*millennial, "requestData");
    ASSERT_TRUE(data && data->isDictionary());
    EXPECT_EQ(data->dictionary().size(), 3u);
    EXPECT_FALSE(Runtime::perform(*millennial, "accelerometerEnabled")->boolValue());
}

TEST_F(OutsidePluginTest, JumptapAsksBackForItsSpotByTheLastSizeAndRendersWhenTheWidgetSays)
{
    outside.registerClass("JTAdWidget", {"initializeAdService:", "initWithDelegate:shouldStartLoading:",
                                         "renderAd", "refreshAd"});
    auto jumptap = plugin<ZorvelAdNetworkJumptapPlugin>();
    auto inlineAd = ad("Banner", {768, 1024});
    auto widget = jumptap->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->frame(), (CoreGraphics::Rect{234, 387, 300, 250}));
    EXPECT_EQ(*outside.sent, (Calls{"JTAdWidget initializeAdService: 0",
                                    "JTAdWidget initWithDelegate:shouldStartLoading: 1"}));
    EXPECT_EQ(Runtime::perform(*jumptap, "adSpot:", {Foundation::Value()})->string(), "jt-rect");
    EXPECT_EQ(Runtime::perform(*jumptap, "publisherId:", {Foundation::Value()})->string(), "jt-pub");
    EXPECT_TRUE(Runtime::perform(*jumptap, "site:", {Foundation::Value()})->isNull());
    EXPECT_FALSE(Runtime::perform(*jumptap, "isInterstitial:", {Foundation::Value()})->boolValue());
    EXPECT_TRUE(Runtime::perform(*jumptap, "shouldRenderAd:", {Foundation::Value()})->boolValue());
    EXPECT_EQ(*calls, (Calls{"prepare:Banner"}));

    // The widget's interaction, by which widget it is.
    calls->clear();
    callback(*jumptap, "beginAdInteraction:",
             {Foundation::Value(std::static_pointer_cast<Foundation::Object>(widget))});
    callback(*jumptap, "beginAdInteraction:", {Foundation::Value()});
    EXPECT_EQ(*calls, (Calls{"willExpand:Banner", "click:Banner"}));

    // A takeover is ready at once; the service starts only once.
    auto full = ad("Full", {768, 1024});
    outside.sent->clear();
    calls->clear();
    EXPECT_EQ(jumptap->getAdView("Full", full->frameView(), true, full), full->frameView());
    EXPECT_EQ(*outside.sent, (Calls{"JTAdWidget initWithDelegate:shouldStartLoading: 0"}));
    EXPECT_EQ(*calls, (Calls{"prepare:Full"}));
    EXPECT_TRUE(Runtime::perform(*jumptap, "isInterstitial:", {Foundation::Value()})->boolValue());
}

TEST_F(OutsidePluginTest, MobclixStartsOnceAndReusesItsObjects)
{
    outside.registerClass("Mobclix", {"startWithApplicationId:"});
    outside.registerClass("MobclixAdViewiPhone_320x50",
                          {"initWithFrame:", "setDelegate:", "getAd", "pauseAdAutoRefresh"});
    auto mobclix = plugin<ZorvelAdNetworkMobclixPlugin>();
    auto inlineAd = ad("Banner", {320, 50});
    auto banner = mobclix->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    ASSERT_TRUE(banner);
    // Not loaded yet: showing it is a render failure.
    mobclix->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    EXPECT_EQ(*calls, (Calls{"renderFailed:Banner|-1|1"}));
    callback(*mobclix, "adViewDidFinishLoad:", {Foundation::Value()});
    mobclix->cleanupAdView("Banner");
    calls->clear();
    EXPECT_EQ(mobclix->getAdView("Banner", inlineAd->frameView(), false, inlineAd), banner);
    EXPECT_EQ(*calls, (Calls{"prepare:Banner"}));
    mobclix->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    EXPECT_EQ(banner->superview(), inlineAd->frameView());
    EXPECT_EQ(*outside.sent,
              (Calls{"Mobclix startWithApplicationId: mc-id", "MobclixAdViewiPhone_320x50 initWithFrame:",
                     "MobclixAdViewiPhone_320x50 setDelegate:", "MobclixAdViewiPhone_320x50 getAd",
                     "MobclixAdViewiPhone_320x50 pauseAdAutoRefresh"}));
}

TEST_F(OutsidePluginTest, GreystripeFillsTheParentAndNamesItsFetchFailures)
{
    outside.registerClass("GSMobileBannerAdView", {"setDelegate:", "isAdReady", "fetch"});
    auto greystripe = plugin<ZorvelAdNetworkGreystripePlugin>();
    auto inlineAd = ad("Banner", {320, 50});
    auto banner = greystripe->getAdView("Banner", inlineAd->frameView(), false, inlineAd);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), (CoreGraphics::Rect{0, 0, 320, 50}));
    EXPECT_EQ(outside.sent->back(), "GSMobileBannerAdView fetch");
    EXPECT_EQ(Runtime::perform(*greystripe, "greystripeGUID")->string(), "gs-guid");

    Testing::LogCapture log;
    const Foundation::Value bannerValue(std::static_pointer_cast<Foundation::Object>(banner));
    callback(*greystripe, "greystripeAdFetchFailed:withError:", {bannerValue, Foundation::Value(int64_t(9))});
    callback(*greystripe, "greystripeAdFetchSucceeded:", {Foundation::Value()}); // another ad: nobody hears
    callback(*greystripe, "greystripeAdClickedThrough:", {bannerValue});
    EXPECT_EQ(*calls, (Calls{"renderFailed:Banner|108|1", "click:Banner"}));
    EXPECT_TRUE(log.contains("Failed to load greystripe banner with error 9"));
    EXPECT_EQ(ZorvelAdNetworkGreystripePlugin::errorText(2), "Error: No ad available from server.");
    EXPECT_EQ(ZorvelAdNetworkGreystripePlugin::errorText(9),
              "An invalid error code was returned. Thats really bad!");

    // Clean-up takes the banner off whatever space it was asked for.
    inlineAd->frameView()->addSubview(banner);
    greystripe->cleanupAdView("Other");
    EXPECT_FALSE(banner->superview());
}

// The callbacks of Millennial, Mobclix, Jumptap and Greystripe not met above, each with an
// inline and a takeover ad held: which container hears what, and the delegate's part.
TEST_F(OutsidePluginTest, TheOtherNetworksCallbacksReachTheContainerOfTheirAd)
{
    outside.registerClass("MMAdView", {"adWithFrame:type:apid:delegate:loadAd:startTimer:",
                                       "setRootViewController:", "interstitialWithType:apid:delegate:loadAd:",
                                       "setRefreshTimerEnabled:", "fetchAdToCache"});
    outside.registerClass("Mobclix", {"startWithApplicationId:"});
    outside.registerClass("MobclixAdViewiPhone_320x50",
                          {"initWithFrame:", "setDelegate:", "getAd", "pauseAdAutoRefresh"});
    outside.registerClass("MobclixFullScreenAdViewController", {"setDelegate:", "requestAd"});
    outside.registerClass("JTAdWidget", {"initializeAdService:", "initWithDelegate:shouldStartLoading:"});
    outside.registerClass("GSMobileBannerAdView", {"setDelegate:", "isAdReady", "fetch"});
    outside.registerClass("GSFullscreenAd", {"initWithDelegate:", "isAdReady", "fetch"});
    auto inlineAd = ad("Banner", {320, 50});
    auto full = ad("Full", {320, 480});
    auto serve = [&](const std::shared_ptr<ZorvelAdNetworkBasePlugin>& plugin) {
        EXPECT_TRUE(plugin->getAdView("Banner", inlineAd->frameView(), false, inlineAd))
            << plugin->className();
        EXPECT_TRUE(plugin->getAdView("Full", full->frameView(), true, full)) << plugin->className();
    };
    auto millennial = plugin<ZorvelAdNetworkMillennialPlugin>();
    auto mobclix = plugin<ZorvelAdNetworkMobclixPlugin>();
    auto jumptap = plugin<ZorvelAdNetworkJumptapPlugin>();
    auto greystripe = plugin<ZorvelAdNetworkGreystripePlugin>();
    serve(millennial);
    serve(mobclix);
    serve(jumptap);
    serve(greystripe);
    auto value = [](const std::shared_ptr<Foundation::Object>& object) { return Foundation::Value(object); };
    const Foundation::Value none;
    const Foundation::Value error(ZorvelAdError::adErrorWithCode(108, "x"));
    const Foundation::Value jtBanner = value(jumptap->currentBanner());
    const Foundation::Value jtFull = value(jumptap->currentInterstitial());
    const Foundation::Value gsBanner = value(greystripe->currentBanner());
    const Foundation::Value gsFull = value(greystripe->currentInterstitial());
    ASSERT_FALSE(jtBanner.isNull() || jtFull.isNull() || gsBanner.isNull() || gsFull.isNull());

    struct Case {
        Foundation::Object* plugin;
        const char* selector;
        Foundation::Array arguments;
        Calls heard;
    };
    const Case cases[] = {
        {millennial.get(), "adRequestSucceeded:", {none}, {"prepare:Banner"}},
        {millennial.get(), "adWasTapped:", {none}, {"click:Banner"}},
        {millennial.get(), "adModalWillAppear", {}, {}},
        {millennial.get(), "adRequestIsCaching:", {none}, {}},
        {millennial.get(), "adModalWasDismissed", {}, {"closed:Full"}},
        {mobclix.get(), "adViewDidFinishLoad:", {none}, {"prepare:Banner"}},
        {mobclix.get(), "adViewWillTouchThrough:", {none}, {"click:Banner", "willExpand:Banner"}},
        {mobclix.get(), "adViewDidFinishTouchThrough:", {none}, {"closed:Banner", "didCollapse:Banner"}},
        {mobclix.get(), "adView:didFailLoadWithError:", {none, error}, {"renderFailed:Banner|108|1"}},
        {mobclix.get(), "fullScreenAdViewControllerDidFinishLoad:", {none}, {"prepare:Full"}},
        {mobclix.get(),
         "fullScreenAdViewController:didFailToLoadWithError:",
         {none, error},
         {"renderFailed:Full|108|1"}},
        {mobclix.get(), "fullScreenAdViewControllerDidDismissAd:", {none}, {"closed:Full"}},
        {jumptap.get(), "beginAdInteraction:", {jtFull}, {"click:Full"}},
        {jumptap.get(), "endAdInteraction:", {jtBanner}, {"willCollapse:Banner"}},
        {jumptap.get(), "adWidget:didFailToRequestAd:", {jtBanner, error}, {"renderFailed:Banner|108|1"}},
        {jumptap.get(), "adWidget:didFailToShowAd:", {jtFull, error}, {"renderFailed:Full|108|1"}},
        {jumptap.get(), "beginDisplayingInterstitial:", {jtFull}, {"rendered:Full"}},
        {jumptap.get(), "adWidget:didFailToShowAd:", {jtFull, error}, {"errorAfterRendered:Full"}},
        {jumptap.get(), "endDisplayingInterstitial:", {jtFull}, {"closed:Full"}},
        {greystripe.get(), "greystripeAdFetchSucceeded:", {gsBanner}, {"prepare:Banner"}},
        {greystripe.get(), "greystripeAdFetchSucceeded:", {gsFull}, {"prepare:Full"}},
        {greystripe.get(), "greystripeAdClickedThrough:", {gsFull}, {"click:Full"}},
        {greystripe.get(), "greystripeWillPresentModalViewController", {}, {"rendered:Full"}},
        {greystripe.get(), "greystripeWillDismissModalViewController", {}, {}},
        {greystripe.get(), "greystripeDidDismissModalViewController", {}, {"closed:Full"}},
        {greystripe.get(),
         "greystripeAdFetchFailed:withError:",
         {gsFull, Foundation::Value(int64_t(2))},
         {"errorAfterRendered:Full"}},
    };
    for (const Case& c : cases) {
        calls->clear();
        callback(*c.plugin, c.selector, c.arguments);
        EXPECT_EQ(*calls, c.heard) << c.plugin->className() << " " << c.selector;
    }

    // Millennial's trip out of the application without a takeover held is the inline ad's.
    millennial->cleanupAdView("Full");
    calls->clear();
    callback(*millennial, "applicationWillTerminateFromAd");
    EXPECT_EQ(*calls, (Calls{"closed:Banner", "willLeave:Banner"}));
}

} // namespace OutsideNetworkTesting
