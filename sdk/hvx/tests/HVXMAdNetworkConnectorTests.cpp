#include "MediationFixtures.h"

#include "sdk/hvx/HVXLocation.h"
#include "sdk/hvx/mediation/HVXMAdManager.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace MediationFixtures;

namespace {

template <class Connector> std::shared_ptr<Connector> connectorFor(const std::string& data)
{
    auto body = R"({"ad_networks": [{"id": "n", "adapters": ["ScriptedAdapter"], "data": )" + data + "}]}";
    auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
    return Object::create<Connector>(config, config->adNetworkConfigs().at(0));
}

class HVXMAdNetworkConnectorTest : public ::testing::Test {
protected:
    void SetUp() override { registerScriptedAdapter(); }
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(HVXMAdNetworkConnectorTest, LocationIsSharedOnlyForTheStringOne)
{
    struct Case {
        const char* flag; // the JSON value, or "" for no key
        bool shared;
    } cases[] = {{R"("1")", true}, {R"("0")", false}, {R"("true")", false}, {"1", false}, {"", false}};
    delegate->location = HVXLocation::withLatitude(55.75f, 37.62f, 12.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        std::string data = *c.flag ? std::string(R"({"pubid": "a", "morvek_share_location": )") + c.flag + "}"
                                   : std::string(R"({"pubid": "a"})");
        auto connector = connectorFor<HVXMAdNetworkConnectorBanner>(data);
        connector->setHvxmDelegate(delegate);
        EXPECT_EQ(connector->credentials(), (Dictionary{{"pubid", "a"}}));
        EXPECT_EQ(connector->publisherId(), "a");
        EXPECT_EQ(connector->userHasLocation(), c.shared);
        EXPECT_FLOAT_EQ(connector->userLatitude(), c.shared ? 55.75f : 0.0f);
        EXPECT_FLOAT_EQ(connector->userLocationAccuracyInMeters(), c.shared ? 12.0f : 0.0f);
        EXPECT_EQ(connector->userLocationDescription().has_value(), c.shared);
    }
}

TEST_F(HVXMAdNetworkConnectorTest, AnInterstitialDismissAloneGivesWillThenDid)
{
    auto connector = connectorFor<HVXMAdNetworkConnectorInterstitial>(R"({})");
    connector->setHvxmDelegate(delegate);
    auto adapter = ScriptedAdapter::last();
    connector->adapterDidDismissInterstitial(*adapter);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"willDismissInterstitial", "didDismissInterstitial"}));
    connector->adapterWillDismissInterstitial(*adapter);
    connector->adapterDidDismissInterstitial(*adapter);
    EXPECT_EQ(delegate->events.size(), 4u) << "an explicit will-dismiss is not doubled";
}

TEST_F(HVXMAdNetworkConnectorTest, EventsOfTheOtherKindOrAnotherAdapterAreIgnored)
{
    auto manager = std::make_shared<HVXMAdManager>();
    auto interstitial = connectorFor<HVXMAdNetworkConnectorInterstitial>(R"({})");
    interstitial->setHvxmDelegate(delegate);
    interstitial->setAdManager(manager);
    auto own = ScriptedAdapter::last();
    interstitial->adapterDidReceiveAdView(*own, own->view);
    auto banner = connectorFor<HVXMAdNetworkConnectorBanner>(R"({})");
    banner->setHvxmDelegate(delegate);
    banner->setAdManager(manager);
    banner->adapterDidReceiveAdView(*own, own->view); // not the banner connector's adapter
    EXPECT_FALSE(banner->didNetworkReturn());
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(manager->receivedConnector());
}

TEST_F(HVXMAdNetworkConnectorTest, AnAdapterWithoutAnExtrasClassSelectorGetsNoExtrasAndALogLine)
{
    Runtime::registerClass({.name = "BareAdapter",
                            .protocols = {HVXMAdNetworkAdapter::ProtocolName},
                            .selectors = {"getBannerWithSize:"},
                            .factory = Runtime::factoryOf<ScriptedAdapter>()});
    auto body = R"({"ad_networks": [{"id": "n", "adapters": ["BareAdapter"]}]})";
    auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
    auto connector = Object::create<HVXMAdNetworkConnectorBanner>(config, config->adNetworkConfigs().at(0));
    Testing::LogCapture log;
    EXPECT_FALSE(connector->networkExtras());
    EXPECT_TRUE(
        log.contains("<Harlund> Adapter class BareAdapter does not response to SEL: networkExtrasClass. "
                     "Unable to retrieve network extras."));
}

} // namespace
