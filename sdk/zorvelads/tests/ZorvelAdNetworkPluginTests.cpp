// The plug-in framework: the manager's lookup and its throttle, custom networks and their
// adapter, the base plug-in's container slots, and what an ad view does with a plug-in's
// reports.

#include "platform/foundation/Clock.h"
#include "platform/runtime/Class.h"
#include "platform/uikit/ViewController.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAdManager.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkCustomBasePlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkIAdPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPexoraPlugin.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkPluginManager.h"
#include "sdk/zorvelads/plugins/ZorvelCustomAdNetworkPropertiesInternal.h"
#include "sdk/zorvelads/tests/AdEventDoubles.h"
#include "sdk/zorvelads/tests/PluginDoubles.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

using PluginDoubles::Calls;
using PluginDoubles::RecordingAd;
using PluginDoubles::RecordingDelegate;

namespace PluginFrameworkTesting {

// An application's ad network: records what the adapter asks, answers as told.
class Network : public Foundation::Named<Network, "TestCustomNetwork">, public ZorvelCustomAdNetwork {
public:
    static inline std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    static inline std::optional<std::string> name = "MyNet";
    static inline bool initialises = true;
    static inline bool accepts = true;
    static inline bool displays = true;
    static inline int made = 0;

    Network() { ++made; }
    bool initWithAdProperites(const std::shared_ptr<ZorvelCustomAdNetworkProperties>& given) override
    {
        properties = given;
        return initialises;
    }
    void setMediationDelegate(const std::weak_ptr<ZorvelCustomAdNetworkDelegate>& given) override
    {
        delegate = given;
    }
    std::optional<std::string> adNetworkName() override { return name; }
    std::optional<std::string> adNetworkVersion() override { return "1.0"; }
    bool getAd(const std::string& space, const CoreGraphics::Rect& frame, bool interstitial) override
    {
        calls->push_back(Foundation::format("getAd:%@|%gx%g|%d", space, frame.size.width, frame.size.height,
                                            int(interstitial)));
        return accepts;
    }
    bool adWillDisplay(const std::shared_ptr<UIKit::View>& view, bool interstitial) override
    {
        calls->push_back(Foundation::format("display:%d|%d", int(view != nullptr), int(interstitial)));
        return displays;
    }
    void adRequestComplete(bool interstitial) override
    {
        calls->push_back(Foundation::format("complete:%d", int(interstitial)));
    }

    std::shared_ptr<ZorvelCustomAdNetworkProperties> properties;
    std::weak_ptr<ZorvelCustomAdNetworkDelegate> delegate;
};

// A class that does not say it adopts the protocol.
class PlainNetwork : public Foundation::Named<PlainNetwork, "TestPlainNetwork"> {};

class Properties : public ZorvelCustomAdNetworkProperties {
public:
    std::optional<std::string> publisherId() override { return "pub"; }
    std::optional<std::string> publisherIdExtended() override { return "pub-x"; }
    bool testAdsEnabled() override { return testAds; }
    Foundation::Value targetData() override { return Foundation::Value("target"); }
    bool implementsPublisherViewController() const override { return viewController != nullptr; }
    std::shared_ptr<UIKit::ViewController> publisherViewController() override { return viewController; }

    bool testAds = false;
    std::shared_ptr<UIKit::ViewController> viewController;
};

// The plug-in an application may link for the "brennix" network.
class BrennixPlugin
    : public Foundation::Named<BrennixPlugin, "ZorvelAdNetworkBrennixPlugin", ZorvelAdNetworkBasePlugin> {};

class PluginFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::registerClass<Network>(
            {.protocols = {ZorvelCustomAdNetwork::ProtocolName}, .factory = Runtime::factoryOf<Network>()});
        Runtime::registerClass<PlainNetwork>({.factory = Runtime::factoryOf<PlainNetwork>()});
        ZorvelAds::setAdDelegate(delegate);
    }

    std::shared_ptr<RecordingAd> ad(const std::string& space, CoreGraphics::Size size = {320, 50})
    {
        return std::make_shared<RecordingAd>(calls, space, size);
    }
    std::shared_ptr<ZorvelAdNetworkCustomBasePlugin> customPlugin(const std::string& network,
                                                                  const std::string& space)
    {
        return std::dynamic_pointer_cast<ZorvelAdNetworkCustomBasePlugin>(
            ZorvelAdNetworkPluginManager::getPlugin(network, space));
    }

    std::shared_ptr<Calls> calls = Network::calls;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(calls);
    std::shared_ptr<Properties> properties = std::make_shared<Properties>();
};

TEST_F(PluginFrameworkTest, LookupFindsTheNetworksClassByAnyCaseAndNothingForUnknownOrAbsentOnes)
{
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    struct Case {
        std::string network;
        std::string className; // empty: nothing found
    };
    const Case cases[] = {
        {"iAd", "ZorvelAdNetworkIAdPlugin"},
        {"PEXORA", "ZorvelAdNetworkPexoraPlugin"},
        {"brennix", ""},
        {"no such network", ""},
    };
    for (const Case& c : cases) {
        auto plugin = ZorvelAdNetworkPluginManager::getPlugin(c.network, "Banner");
        EXPECT_EQ(plugin ? std::string(plugin->className()) : "", c.className) << c.network;
    }
    EXPECT_TRUE(log.contains("AdNetwork error: Include brennix SDK in your project to use the ad network"));
    EXPECT_TRUE(log.contains("ZorvelTavrin getPlugin not found: no such network"));

    // An application that links a "brennix" plug-in gets it; every lookup makes a new one.
    Runtime::registerClass<BrennixPlugin>({.factory = Runtime::factoryOf<BrennixPlugin>()});
    auto first = ZorvelAdNetworkPluginManager::getPlugin("Brennix", "Other");
    auto second = ZorvelAdNetworkPluginManager::getPlugin("brennix", "Third");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->className(), "ZorvelAdNetworkBrennixPlugin");
    EXPECT_NE(first, second);
}

TEST_F(PluginFrameworkTest, ANetworkIsAskedOncePerSpaceEveryTwoSecondsAndARefusalDoesNotPushTheWindow)
{
    Testing::ManualClock clock;
    struct Step {
        double at;
        std::string network;
        std::string space;
        bool found;
    };
    const Step steps[] = {
        {0.0, "pexora", "A", true},   {1.0, "Pexora", "A", false}, // the name's case does not matter
        {1.0, "pexora", "B", true},   {1.0, "iad", "A", true},     // another space or network
        {1.99, "pexora", "A", false}, {2.0, "pexora", "A", true},  // two seconds after the first
        {3.5, "pexora", "A", false},  {4.0, "pexora", "A", true},
    };
    double now = 0;
    for (const Step& step : steps) {
        clock.advance(step.at - now);
        now = step.at;
        EXPECT_EQ(ZorvelAdNetworkPluginManager::getPlugin(step.network, step.space) != nullptr, step.found)
            << step.network << " " << step.space << " at " << step.at;
    }

    // The window opens before the network's class is looked for: a lookup that found no class
    // keeps the next one waiting too, however the application changed meanwhile.
    EXPECT_FALSE(ZorvelAdNetworkPluginManager::getPlugin("brennix", "A"));
    Runtime::registerClass<BrennixPlugin>({.factory = Runtime::factoryOf<BrennixPlugin>()});
    clock.advance(1.5);
    EXPECT_FALSE(ZorvelAdNetworkPluginManager::getPlugin("brennix", "A"));
    clock.advance(0.5);
    EXPECT_TRUE(ZorvelAdNetworkPluginManager::getPlugin("brennix", "A"));
}

TEST_F(PluginFrameworkTest, ACustomNetworkIsFoundByItsLowerCaseNameAndReplacesABuiltInOne)
{
    ZorvelAds::addCustomAdNetwork(Runtime::classNamed("TestCustomNetwork"), properties);
    EXPECT_EQ(Network::made, 1); // the trial instance that gave the name
    auto plugin = customPlugin("mynet", "Banner");
    ASSERT_TRUE(plugin);
    EXPECT_EQ(Network::made, 2); // each lookup has its own network object
    auto network = std::dynamic_pointer_cast<Network>(plugin->adNetwork());
    ASSERT_TRUE(network);
    EXPECT_EQ(network->delegate.lock().get(), static_cast<ZorvelCustomAdNetworkDelegate*>(plugin.get()));
    ASSERT_TRUE(network->properties);
    EXPECT_EQ(network->properties->publisherId(), "pub");
    EXPECT_EQ(network->properties->targetData().string(), "target");

    Network::name = "iAd";
    ZorvelUtil::setDebugLogEnabled(true);
    Testing::LogCapture log;
    ZorvelAdNetworkPluginManager::addCustomPlugin(Runtime::classNamed("TestCustomNetwork"), properties);
    EXPECT_TRUE(log.contains("An Ad Network with this name[iad] has already been added"));
    EXPECT_TRUE(customPlugin("IAD", "Banner"));
}

TEST_F(PluginFrameworkTest, AMisconfiguredCustomNetworkIsNotRegistered)
{
    Testing::LogCapture log;
    struct Case {
        const char* what;
        std::string className;
        bool initialises;
        std::optional<std::string> name;
        bool withProperties;
        const char* line; // written whatever the debug switch (empty: none)
    };
    const Case cases[] = {
        {"not adopting the protocol", "TestPlainNetwork", true, "plain", true,
         "Network class [TestPlainNetwork] do not conform to ZorvelCustomAdNetwork protocol."},
        {"initialiser answers nil", "TestCustomNetwork", false, "nilnet", true,
         "AdNetwork error: Include SDK for plugin TestCustomNetwork in your project to use the ad network"},
        {"no name", "TestCustomNetwork", true, std::nullopt, true,
         "ZorvelAds: Ad Network name must be specified to add a custom ad network. Can not add custom "
         "plugin."},
        {"no properties", "TestCustomNetwork", true, "noprops", false, ""},
    };
    for (const Case& c : cases) {
        Network::initialises = c.initialises;
        Network::name = c.name;
        ZorvelAdNetworkPluginManager::addCustomPlugin(Runtime::classNamed(c.className),
                                                      c.withProperties ? properties : nullptr);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.what;
        }
        Network::initialises = true;
        EXPECT_FALSE(customPlugin(c.name.value_or("plain"), "Banner")) << c.what;
    }
    EXPECT_TRUE(log.contains("ZorvelAds: Could not add custom plugin."));

    // The public call refuses a missing class or properties before the manager sees them.
    ZorvelUtil::setDebugLogEnabled(true);
    ZorvelAds::addCustomAdNetwork(nullptr, properties);
    ZorvelAds::addCustomAdNetwork(Runtime::classNamed("TestCustomNetwork"), nullptr);
    EXPECT_TRUE(log.contains("Custom ad network is nil. Network will not be added."));
    EXPECT_TRUE(log.contains("Custom ad network properties is nil. Ad Network can not be instantiated without "
                             "properties. Network will not be added."));
}

TEST_F(PluginFrameworkTest, TheCustomAdapterHandsRequestsToTheNetworkAndItsReportsToTheAdViewAndDelegate)
{
    ZorvelAds::addCustomAdNetwork(Runtime::classNamed("TestCustomNetwork"), properties);
    auto plugin = customPlugin("MyNet", "Banner");
    ASSERT_TRUE(plugin);
    auto inlineAd = ad("Banner", {320, 50});
    auto takeover = ad("Full", {768, 1024});
    EXPECT_TRUE(plugin->adIsAvailable("Banner", nullptr, 1));
    EXPECT_EQ(plugin->getAdView("Banner", inlineAd->frameView(), false, inlineAd), inlineAd->frameView());
    EXPECT_EQ(plugin->getAdView("Full", takeover->frameView(), true, takeover), takeover->frameView());
    plugin->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    plugin->renderAdView("Full", takeover->frameView(), true, takeover);
    const Calls requests{"getAd:Banner|320x50|0", "getAd:Full|768x1024|1", "display:0|0",
                         "rendered:Banner",       "display:0|1",           "rendered:Full"};
    EXPECT_EQ(*calls, requests);

    // The network's reports, each to the container of its kind.
    calls->clear();
    plugin->networkDidReceiveAd(Foundation::Value(), false);
    plugin->networkDidReceiveAd(Foundation::Value(), true);
    plugin->networkAdDidReceiveClick(true);
    plugin->networkDidFailAd(ZorvelAdError::adErrorWithCode(108, "x"), false);
    plugin->networkWillPresentInterstitial();
    plugin->networkDidDismissInterstitial();
    plugin->networkWillLeaveApplication(false);
    plugin->networkWillExpandAd();
    plugin->networkWillCollapseAd();
    plugin->networkDidCollapseAd();
    const Calls reports{"prepare:Banner", "prepare:Full",        "click:Full",    "renderFailed:Banner|108|1",
                        "closed:Full",    "willLeave:Banner",    "closed:Banner", "willExpand:Banner",
                        "reportState:2",  "willCollapse:Banner", "reportState:0", "didCollapse:Banner"};
    EXPECT_EQ(*calls, reports);

    // Clean-up tells the network which ad it is done with and frees that slot only.
    calls->clear();
    plugin->cleanupAdView("Full");
    plugin->cleanupAdView("Banner");
    EXPECT_EQ(*calls, (Calls{"complete:1", "complete:0"}));
    EXPECT_FALSE(plugin->adContainer());
    EXPECT_FALSE(plugin->adContainerInterstitial());

    // A network that does not accept the request or cannot display leaves the ad view unserved.
    Network::accepts = false;
    EXPECT_FALSE(plugin->getAdView("Banner", inlineAd->frameView(), false, inlineAd));
    Network::displays = false;
    calls->clear();
    plugin->renderAdView("Banner", inlineAd->frameView(), false, inlineAd);
    EXPECT_EQ(*calls, (Calls{"display:0|0"}));
}

TEST_F(PluginFrameworkTest, TheWrappedPropertiesAnswerTheApplicationsControllerAndTestAdsOnATestDevice)
{
    auto wrapped = std::make_shared<ZorvelCustomAdNetworkPropertiesInternal>(properties);
    EXPECT_EQ(wrapped->publisherViewController(), ZorvelAdManager::instance()->getRvc());
    properties->viewController = std::make_shared<UIKit::ViewController>();
    EXPECT_EQ(wrapped->publisherViewController(), properties->viewController);

    EXPECT_FALSE(wrapped->testAdsEnabled());
    ZorvelAds::enableTestAds(true);
    EXPECT_TRUE(wrapped->testAdsEnabled());
    EXPECT_EQ(wrapped->publisherIdExtended(), "pub-x");
}

TEST_F(PluginFrameworkTest, APluginServesOneInlineAndOneTakeoverAdAtATime)
{
    auto plugin = Foundation::Object::create<ZorvelAdNetworkBasePlugin>();
    auto first = ad("A");
    auto second = ad("B");
    EXPECT_TRUE(plugin->getAdView("A", first->frameView(), false, first));
    EXPECT_FALSE(plugin->getAdView("B", second->frameView(), false, second));
    EXPECT_TRUE(plugin->getAdView("B", second->frameView(), true, second));
    plugin->cleanupAdView("other");
    EXPECT_EQ(plugin->adContainer(), first);
    plugin->cleanupAdView("A");
    EXPECT_FALSE(plugin->adContainer());
    EXPECT_EQ(plugin->adContainerInterstitial(), second);
    EXPECT_TRUE(plugin->getAdView("B", second->frameView(), false, second));

    // Without an application delegate no size is known, so every sized request is refused.
    EXPECT_EQ(plugin->getBannerDimensions(first->frameView()), (CoreGraphics::Size{320, 50}));
    ZorvelAds::setAdDelegate(nullptr);
    Testing::LogCapture log;
    EXPECT_EQ(plugin->getBannerDimensions(first->frameView()), (CoreGraphics::Size{0, 0}));
    EXPECT_TRUE(log.contains("ZorvelTavrin BasePlugin getBannerDimensions: delegate does not exist"));
}

// An ad dropped without cleanupAdView (display refused, preparation failed) must not be kept
// alive by its plug-in, nor keep it alive.
TEST_F(PluginFrameworkTest, AnAdDroppedWithoutCleanUpGoesWithItsPluginAndFreesTheSlot)
{
    std::weak_ptr<ZorvelAdNetworkBasePlugin> plugin;
    std::weak_ptr<ZorvelAd> dropped;
    auto shared = Foundation::Object::create<ZorvelAdNetworkBasePlugin>();
    {
        auto held = Foundation::Object::create<ZorvelAdNetworkBasePlugin>();
        auto inlineAd = ad("A");
        auto takeover = ad("B");
        ASSERT_TRUE(held->getAdView("A", inlineAd->frameView(), false, inlineAd));
        ASSERT_TRUE(held->getAdView("B", takeover->frameView(), true, takeover));
        inlineAd->setNetworkPlugin(held);
        ASSERT_TRUE(shared->getAdView("A", inlineAd->frameView(), false, inlineAd));
        plugin = held;
        dropped = inlineAd;
    }
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(plugin.expired());
    auto next = ad("A");
    EXPECT_TRUE(shared->getAdView("A", next->frameView(), false, next));
}

// What an ad view does with a plug-in's reports, through its frame's rules.
class NetworkReportTest : public PluginFrameworkTest {
protected:
    void SetUp() override
    {
        PluginFrameworkTest::SetUp();
        operations->unitCount = 1;
        ZorvelAdOperations::slot().install(operations);
        adView->setAdSpace("S");
    }
    void TearDown() override { ZorvelAdOperations::slot().install(nullptr); }

    void withRules(AdEventDoubles::Rules rules, bool takeover = false)
    {
        auto unit = PluginDoubles::networkUnit("mynet", takeover);
        auto frame = AdEventDoubles::frame(4, "g", std::move(rules));
        frame->setContent("mynet");
        frame->setAdSpaceLayout(unit->curAdFrame()->adSpaceLayout());
        unit->setAdFrames({frame});
        adView->addAdUnit(unit);
    }
    std::vector<std::string> loggedEvents() const
    {
        std::vector<std::string> names;
        for (const auto& logged : operations->logged)
            names.push_back(logged.event->eventName());
        return names;
    }

    std::shared_ptr<AdEventDoubles::Calls> opCalls = std::make_shared<AdEventDoubles::Calls>();
    std::shared_ptr<AdEventDoubles::Operations> operations =
        std::make_shared<AdEventDoubles::Operations>(opCalls);
    std::shared_ptr<ZorvelAd> adView = ZorvelAd::initWithViewContainer(
        std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480}), "S");
};

TEST_F(NetworkReportTest, ARenderFailureIsHandledByItsRulesOrReachesTheDelegate)
{
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        int32_t unitsLeft;
        bool rendered;
        bool report;
        bool handled;
        bool pluginDropped;
        Calls delegateHeard;
    };
    const Case cases[] = {
        {"no rule, not yet rendered", {}, 1, false, true, false, false, {"failToReceive:S"}},
        {"no rule, rendered before", {}, 1, true, true, false, false, {"failToRender:S"}},
        {"no rule, no report", {}, 1, false, false, false, false, {}},
        {"next frame", {"nextFrame?offset=current"}, 1, false, true, true, false, {}},
        {"next unit with one left", {"nextAdUnit"}, 1, false, true, true, true, {}},
        {"next unit with none left", {"nextAdUnit"}, 0, false, true, false, true, {"failToReceive:S"}},
    };
    for (const Case& c : cases) {
        adView = std::make_shared<ZorvelAd>();
        adView->setAdSpace("S");
        withRules({{"renderFailed", c.actions}});
        adView->setAdRendered(c.rendered);
        operations->unitCount = c.unitsLeft;
        operations->logged.clear();
        auto plugin = Foundation::Object::create<ZorvelAdNetworkBasePlugin>();
        adView->setNetworkPlugin(plugin);
        ASSERT_TRUE(plugin->getAdView("S", std::make_shared<UIKit::View>(), false, adView));
        calls->clear();

        EXPECT_EQ(adView->processRenderFailure(nullptr, c.report), c.handled) << c.what;
        EXPECT_EQ(*calls, c.delegateHeard) << c.what;
        EXPECT_EQ(adView->networkPlugin() == nullptr, c.pluginDropped) << c.what;
        EXPECT_EQ(plugin->adContainer() == nullptr, c.pluginDropped) << c.what;
        ASSERT_FALSE(operations->logged.empty()) << c.what;
        EXPECT_EQ(operations->logged[0].event->eventName(), "renderFailed") << c.what;
    }
}

TEST_F(NetworkReportTest, ClicksRenderingAndALateNetworkErrorAreEventsOfTheFrame)
{
    withRules({});
    adView->processClick();
    adView->processRendered();
    EXPECT_TRUE(adView->processAdNetworkErrorAfterAdRendered());
    EXPECT_EQ(loggedEvents(), (std::vector<std::string>{"clicked", "rendered", "adClosed"}));
    EXPECT_EQ(*calls, (Calls{"didClick:S"}));
    EXPECT_EQ(*opCalls, (AdEventDoubles::Calls{"deregister:S", "show:S|3"}));

    // A takeover is not replaced by a new ad.
    adView = std::make_shared<ZorvelAd>();
    adView->setAdSpace("S");
    withRules({}, true);
    opCalls->clear();
    adView->processAdNetworkErrorAfterAdRendered();
    EXPECT_EQ(*opCalls, (AdEventDoubles::Calls{"deregister:S"}));
}

TEST_F(NetworkReportTest, ANetworkFrameWithoutAPluginOrAnAdFailsWith109Or108)
{
    Testing::ManualClock clock;
    withRules({});
    Foundation::ErrorPtr error;
    EXPECT_FALSE(adView->loadAdFrame(adView->activeAdUnit()->curAdFrame(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZorvelAdError::NoAdNetwork);
    EXPECT_FALSE(adView->networkPlugin());

    // Found, available, but its network does not accept the request.
    ZorvelAds::addCustomAdNetwork(Runtime::classNamed("TestCustomNetwork"), properties);
    Network::accepts = false;
    error.reset();
    clock.advance(2); // past the first lookup's window
    EXPECT_FALSE(adView->loadAdFrame(adView->activeAdUnit()->curAdFrame(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ZorvelAdError::AdNetworkFailed);
    EXPECT_EQ(error->localizedDescription(), "ZorvelAds: Ad Network could not satisfy request");
    EXPECT_EQ(*calls, (Calls{"getAd:S|320x50|0"}));

    // Accepted: the plug-in stays the ad view's.
    Network::accepts = true;
    clock.advance(2);
    EXPECT_TRUE(adView->loadAdFrame(adView->activeAdUnit()->curAdFrame(), &error));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZorvelAdNetworkCustomBasePlugin>(adView->networkPlugin()));
}

// A network whose outside SDK the application did not link: the Pexora plug-in is found but
// cannot make its banner (108), the iAd one answers that no ad is available (109). Either way
// the frame fails through its "renderFailed" rules, and the ad view, once dropped, goes with
// its plug-in although the plug-in had claimed its slot.
TEST_F(NetworkReportTest, WithoutItsOutsideSDKANetworkFrameFailsThroughItsRulesAndLeavesNothingBehind)
{
    delegate->rootViewController = std::make_shared<UIKit::ViewController>();
    struct Case {
        const char* network;
        int code;
        bool slotClaimed;
    };
    const Case cases[] = {{"pexora", ZorvelAdError::AdNetworkFailed, true},
                          {"iad", ZorvelAdError::NoAdNetwork, false}};
    for (const Case& c : cases) {
        std::weak_ptr<ZorvelAd> dropped;
        std::weak_ptr<ZorvelAdNetworkBasePlugin> plugin;
        {
            auto shown = ZorvelAd::initWithViewContainer(
                std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, 480}), "S");
            shown->addAdUnit(PluginDoubles::networkUnit(c.network, false, c.network));
            operations->logged.clear();
            calls->clear();
            Foundation::ErrorPtr error;
            EXPECT_FALSE(shown->loadAdFrame(shown->activeAdUnit()->curAdFrame(), &error)) << c.network;
            ASSERT_TRUE(error) << c.network;
            EXPECT_EQ(error->code(), c.code) << c.network;
            ASSERT_EQ(operations->logged.size(), 1u) << c.network;
            EXPECT_EQ(operations->logged[0].event->eventName(), "renderFailed") << c.network;
            EXPECT_EQ(operations->logged[0].guid, c.network);
            EXPECT_TRUE(calls->empty()) << c.network; // the caller reports the error, not the frame
            auto held = shown->networkPlugin();
            ASSERT_TRUE(held) << c.network;
            EXPECT_EQ(held->adContainer() == shown, c.slotClaimed) << c.network;
            dropped = shown;
            plugin = held;
        }
        EXPECT_TRUE(dropped.expired()) << c.network;
        EXPECT_TRUE(plugin.expired()) << c.network;
    }
}

} // namespace PluginFrameworkTesting
