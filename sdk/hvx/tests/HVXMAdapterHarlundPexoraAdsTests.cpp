#include "MediationFixtures.h"

#include "sdk/hvx/HVXPexoraExtras.h"
#include "sdk/hvx/HVXRequest.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/HVXMediationClasses.h"
#include "sdk/hvx/mediation/detail/HVXMAdapterHarlundPexoraAds.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/support/HVXMacros.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace MediationFixtures;

namespace {

class PexoraDelegate : public RecordingDelegate {
public:
    std::shared_ptr<HVXPexoraExtras> extras;
    std::shared_ptr<HVXAdNetworkExtras> networkExtrasFor(const std::string& className) override
    {
        return className == HVXPexoraExtras::staticClassName() ? extras : nullptr;
    }
};

struct Built {
    std::shared_ptr<HVXMAdNetworkConnector> connector;
    std::shared_ptr<HVXRequest> request;
};

Built build(const std::string& entryJSON, const std::shared_ptr<PexoraDelegate>& delegate)
{
    auto body = R"({"ad_networks": [)" + entryJSON + "]}";
    auto config = HVXMConfig::create("unit", HVXMacros::readJsonIntoDictionary(body).value());
    auto connector = Object::create<HVXMAdNetworkConnectorBanner>(config, config->adNetworkConfigs().at(0));
    connector->setHvxmDelegate(delegate);
    auto adapter = std::dynamic_pointer_cast<HVXMAdapterHarlundPexoraAds>(connector->adapter());
    EXPECT_TRUE(adapter);
    return {connector, adapter ? adapter->request() : nullptr};
}

Value sentExtras(const std::shared_ptr<HVXRequest>& request)
{
    auto extras = std::dynamic_pointer_cast<HVXPexoraExtras>(request->adNetworkExtrasFor("HVXPexoraExtras"));
    return extras && extras->additionalParameters() ? Value(*extras->additionalParameters()) : Value();
}

class HVXMAdapterHarlundPexoraAdsTest : public ::testing::Test {
protected:
    void SetUp() override { registerMediationClasses(); }
    std::shared_ptr<PexoraDelegate> delegate = std::make_shared<PexoraDelegate>();
};

TEST_F(HVXMAdapterHarlundPexoraAdsTest, TheRequestsExtrasFollowTheirOrder)
{
    delegate->extras = std::make_shared<HVXPexoraExtras>();
    delegate->extras->setAdditionalParameters(Dictionary{{"app", "x"}, {"gw", "app"}});
    struct Case {
        const char* entry;
        Dictionary expected;
    } cases[] = {
        {R"({"id": "own", "adapters": ["HVXMAdapterHarlundPexoraAds"], "data": {"pubid": "p"}})",
         Dictionary{{"app", "x"}, {"gw", "1"}}},
        {R"({"id": "own", "adapters": ["HVXMAdapterHarlundPexoraAds"], "data": {"pubid": "p", "mad_hac": "h1"},
             "extras": {"gw": "0", "k": 5, "s": "t"}})",
         Dictionary{{"app", "x"}, {"gw", "0"}, {"mad_hac", "h1"}, {"s", "t"}}},
        {R"({"id": "own", "adapters": ["HVXMAdapterHarlundPexoraAds"], "ad": {"html": "<b>ad</b>"}})",
         Dictionary{{"app", "x"}, {"gw", "1"}, {"_ad", Dictionary{{"html", "<b>ad</b>"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto built = build(c.entry, delegate);
        ASSERT_TRUE(built.request);
        Value sent = sentExtras(built.request);
        ASSERT_TRUE(sent.isDictionary());
        EXPECT_EQ(sent.dictionary().size(), c.expected.size()) << sent.description();
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(sent.dictionary()[key], value) << key;
    }
}

TEST_F(HVXMAdapterHarlundPexoraAdsTest, TestModeAddsExactlyTheTwoTestDevices)
{
    delegate->testMode = true;
    auto built = build(R"({"id": "own", "adapters": ["HVXMAdapterHarlundPexoraAds"]})", delegate);
    EXPECT_EQ(built.request->testDevices(),
              (std::vector<std::string>{"Simulator", HVXDevice::sharedInstance()->deviceIdentifier()}));
    EXPECT_EQ(built.request->gender(), 2);
    delegate->testMode = false;
    EXPECT_TRUE(build(R"({"id": "own", "adapters": ["HVXMAdapterHarlundPexoraAds"]})", delegate)
                    .request->testDevices()
                    .empty());
}

} // namespace

#include "platform/foundation/BoxedRecord.h"
#include "sdk/hvx/mediation/detail/HVXMAdSizeUtilities.h"

namespace {

TEST(HVXMAdSizeUtilitiesTest, OnlyABoxedAdSizeDecodes)
{
    Value leaderboard = BoxedRecord::valueWith(kHVXAdSizeLeaderboard, HVXAdSizeTypeEncoding);
    Value cgSize = BoxedRecord::valueWith(CGSize{728, 90}, "{CGSize=ff}");
    HVXAdSize decoded{};
    EXPECT_TRUE(HVXMAdSizeUtilities::decodeNSValue(leaderboard, &decoded));
    EXPECT_TRUE(HVXAdSizeEqualToSize(decoded, kHVXAdSizeLeaderboard));
    HVXAdSize untouched = kHVXAdSizeBanner;
    EXPECT_FALSE(HVXMAdSizeUtilities::decodeNSValue(cgSize, &untouched));
    EXPECT_FALSE(HVXMAdSizeUtilities::decodeNSValue(Value("728x90"), &untouched));
    EXPECT_TRUE(HVXAdSizeEqualToSize(untouched, kHVXAdSizeBanner)) << "nothing written";

    EXPECT_TRUE(HVXMAdSizeUtilities::HVXAdSizeEqualToSize(leaderboard, leaderboard).boolValue());
    EXPECT_EQ(HVXMAdSizeUtilities::HVXAdSizeEqualToSize(leaderboard, cgSize).objCType(), 'c');
    EXPECT_FALSE(HVXMAdSizeUtilities::HVXAdSizeEqualToSize(leaderboard, cgSize).boolValue());
    EXPECT_TRUE(HVXMAdSizeUtilities::isHVXAdSizeValid(leaderboard).boolValue());
    EXPECT_FALSE(HVXMAdSizeUtilities::isHVXAdSizeValid(cgSize).boolValue());
    EXPECT_EQ(HVXMAdSizeUtilities::stringFromHVXAdSize(leaderboard), "kHVXAdSizeLeaderboard");
    EXPECT_EQ(HVXMAdSizeUtilities::stringFromHVXAdSize(cgSize), stringFromHVXAdSize(kHVXAdSizeInvalid));
    auto size =
        BoxedRecord::recordOf<CGSize>(HVXMAdSizeUtilities::CGSizeFromHVXAdSize(leaderboard), "{CGSize=ff}");
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (CGSize{728, 90}));
}

} // namespace
