#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/mediation/HVXMConfig.h"
#include "sdk/hvx/mediation/detail/HVXMAdNetworkAdapter.h"
#include "sdk/hvx/requests/HVXAdType.h"
#include "sdk/hvx/support/HVXMacros.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/runtime/Class.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

// Registry entries standing for adapter classes: a current adapter, one of the old API (no
// "getBannerWithSize:"), a subclass of the current one, and a class with a factory that is no
// adapter at all.
void registerTestClasses()
{
    Runtime::registerClass({.name = "CurrentAdapter",
                            .protocols = {HVXMAdNetworkAdapter::ProtocolName},
                            .selectors = HVXMAdNetworkAdapter::adapterSelectors()});
    Runtime::registerClass({.name = "OldAdapter", .protocols = {HVXMAdNetworkAdapter::ProtocolName}});
    Runtime::registerClass({.name = "DerivedAdapter", .superclassName = "CurrentAdapter"});
    Runtime::registerClass({.name = "PlainViewClass", .selectors = {"getBannerWithSize:"}, .factory = [] {
                                return std::make_shared<Object>();
                            }});
}

Dictionary json(const std::string& text)
{
    auto dictionary = HVXMacros::readJsonIntoDictionary(text);
    EXPECT_TRUE(dictionary) << text;
    return dictionary ? *dictionary : Dictionary{};
}

class HVXMConfigTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
};

TEST_F(HVXMConfigTest, SettingsAreReadByTheirRules)
{
    struct Case {
        const char* settings;
        double refresh;
        double timeout;
        int animation;
    } cases[] = {
        {R"("x")", 0, 10.0, 8},
        {R"({"refresh": 29999})", 29999, 10.0, 8},
        {R"({"refresh": 30000})", 0, 10.0, 8},
        {R"({"refresh": 45000})", 0, 10.0, 8},
        {R"({"refresh": -5})", -5, 10.0, 8},
        {R"({"refresh": "60abc"})", 60, 10.0, 8},
        {R"({"refresh": [1]})", 0, 10.0, 8},
        {R"({"ad_network_timeout_millis": "2500"})", 0, 2.5, 8},
        {R"({"ad_network_timeout_millis": 0})", 0, 0.0, 8},
        {R"({"ad_network_timeout_millis": 1500.7})", 0, 1.5, 8},
        {R"({"ad_network_timeout_millis": null})", 0, 10.0, 8},
        {R"({"ad_transition_anim": 9})", 0, 10.0, 8},
        {R"({"ad_transition_anim": -1})", 0, 10.0, 8},
        {R"({"ad_transition_anim": 0})", 0, 10.0, 0},
        {R"({"ad_transition_anim": "3"})", 0, 10.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ErrorPtr error;
        auto config = HVXMConfig::create(
            "unit", json(std::string(R"({"ad_networks": [], "settings": )") + c.settings + "}"), &error);
        ASSERT_TRUE(config);
        EXPECT_FALSE(error);
        EXPECT_DOUBLE_EQ(config->refreshInterval(), c.refresh);
        EXPECT_DOUBLE_EQ(config->adNetworkTimeout(), c.timeout);
        EXPECT_EQ(config->bannerAnimationType(), c.animation);
    }
}

TEST_F(HVXMConfigTest, AdTypeWords)
{
    struct Case {
        const char* value;
        bool interstitial;
        HVXAdSize size;
    } cases[] = {
        {R"("banner")", false, kHVXAdSizeBanner},         {R"("mrec")", false, kHVXAdSizeMediumRectangle},
        {R"("fullbanner")", false, kHVXAdSizeFullBanner}, {R"("leaderboard")", false, kHVXAdSizeLeaderboard},
        {R"("skyscraper")", false, kHVXAdSizeSkyscraper}, {R"("interstitial")", true, kHVXAdSizeInvalid},
        {R"("Banner")", false, kHVXAdSizeInvalid},        {R"(5)", false, kHVXAdSizeInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto config = HVXMConfig::create(
            "unit", json(std::string(R"({"ad_networks": [], "ad_type": )") + c.value + "}"));
        ASSERT_TRUE(config);
        EXPECT_EQ(config->adType()->isInterstitial(), c.interstitial);
        EXPECT_TRUE(HVXAdSizeEqualToSize(config->adType()->adSize(), c.size));
    }
    EXPECT_FALSE(HVXMConfig::create("unit", json(R"({"ad_networks": []})"))->adType()->isValid());
}

TEST_F(HVXMConfigTest, InvalidResponsesFailWithErrorSeven)
{
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {R"({})", "Request Error: The Pexora Mediation reponse was invalid."},
        {R"({"ad_networks": {"id": 1}})", "Request Error: The Pexora Mediation reponse was invalid."},
        {R"({"ad_networks": [{"adapters": []}]})",
         "The Pexora Mediation response was invalid: An ad network config has no network ID."},
        {R"({"ad_networks": [{"id": "ok", "adapters": ["CurrentAdapter"]}, {"id": ["a"]}]})",
         "The Pexora Mediation response was invalid: An ad network config has an invalid network ID."},
        {R"({"ad_networks": [{"id": null}]})",
         "The Pexora Mediation response was invalid: An ad network config has an invalid network ID."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ErrorPtr error;
        EXPECT_FALSE(HVXMConfig::create("unit", json(c.body), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), HVXRequestErrorDomain);
        EXPECT_EQ(error->code(), 7);
        EXPECT_EQ(error->localizedDescription(), c.message);
    }
}

// An answer may list MaxAdNetworks networks; one that lists more is refused as invalid before
// any of its entries is read (these would each fail with a message of their own), with one
// line in the publisher log.
TEST_F(HVXMConfigTest, AnAnswerListingMoreNetworksThanAnyRealOneIsRefusedAsInvalid)
{
    auto listing = [](size_t count, const std::string& entry) {
        std::string body = R"({"ad_networks": [)";
        for (size_t i = 0; i < count; ++i)
            body += (i ? "," : "") + entry;
        return body + "]}";
    };
    auto most = HVXMConfig::create(
        "unit", json(listing(HVXMConfig::MaxAdNetworks, R"({"id": "n", "adapters": ["CurrentAdapter"]})")));
    ASSERT_TRUE(most);
    EXPECT_EQ(most->adNetworkConfigs().size(), HVXMConfig::MaxAdNetworks);

    Testing::LogCapture log;
    ErrorPtr error;
    EXPECT_FALSE(
        HVXMConfig::create("unit", json(listing(HVXMConfig::MaxAdNetworks + 1, R"({"id": ["a"]})")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);
    const std::string message =
        "The Pexora Mediation response was invalid: it lists 65 ad networks, more than the 64 it may.";
    EXPECT_EQ(error->localizedDescription(), message);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"<Harlund> " + message});
}

TEST_F(HVXMConfigTest, EntriesKeepOrderAndTheirValues)
{
    auto config = HVXMConfig::create("unit-7", json(R"({
        "qdata": "q1", "ad_type": "banner",
        "settings": {"imp_urls": ["http://a/imp"], "click_urls": "nope", "nofill_urls": []},
        "ad_networks": [
            7,
            {"id": 42, "adapters": ["CurrentAdapter"], "data": {"pubid": "p42", "k": [1]},
             "allocation_id": 9, "imp_urls": []},
            {"id": "second", "adapters": ["DerivedAdapter"], "extras": {"gw": "0"}, "ad": {"html": "<b>"},
             "data": "not an object"}
        ]})"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->appKey(), "unit-7");
    EXPECT_EQ(config->qdata(), Value("q1"));
    EXPECT_EQ(config->impressionURLs(), Array{"http://a/imp"});
    EXPECT_FALSE(config->clickURLs());
    EXPECT_EQ(config->noFillURLs(), Array{});
    ASSERT_EQ(config->adNetworkConfigs().size(), 2u);
    const auto& first = *config->adNetworkConfigs()[0];
    EXPECT_EQ(first.networkID(), "42");
    EXPECT_EQ(first.adapterClass(), "CurrentAdapter");
    EXPECT_EQ(first.publisherID(), "p42");
    EXPECT_EQ(first.allocationID(), Value(9));
    EXPECT_EQ(first.impressionURLs(), Array{});
    const auto& second = *config->adNetworkConfigs()[1];
    EXPECT_EQ(second.networkID(), "second");
    EXPECT_EQ(second.adapterClass(), "DerivedAdapter") << "conformance through the superclass";
    EXPECT_FALSE(second.credentials());
    EXPECT_EQ(second.extras(), (Dictionary{{"gw", "0"}}));
    EXPECT_TRUE(second.ad());
    EXPECT_FALSE(second.impressionURLs());
}

TEST_F(HVXMConfigTest, AdapterChoiceAndItsLogLines)
{
    const std::string notFound = ". Remember to link all required ad network adapters and SDKs, and set "
                                 "-ObjC in the 'Other Linker Flags' "
                                 "setting of your build target.";
    struct Case {
        const char* adapters;
        const char* chosen;  // "" for none
        std::string logLine; // "" for no line
    } cases[] = {
        {R"(["Missing", "CurrentAdapter"])", "CurrentAdapter", ""},
        {R"(["OldAdapter", "CurrentAdapter"])", "CurrentAdapter",
         "<Harlund> Ad network adapter OldAdapter implements an old API. Please update the adapter."},
        {R"(["OldAdapter", "OldAdapter"])", "",
         "<Harlund> Ad network adapters (OldAdapter, OldAdapter) implement an old API. Please update the "
         "adapters. No valid adapters found for this ad network."},
        {R"(["PlainViewClass"])", "",
         "<Harlund> Cannot find an ad network adapter with the name(s): (\n    PlainViewClass\n)" + notFound},
        {R"(["Missing"])", "",
         "<Harlund> Cannot find an ad network adapter with the name(s): (\n    Missing\n)" + notFound},
        {R"(null)", "", "<Harlund> Cannot find an ad network adapter with the name(s): (null)" + notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapters);
        Testing::LogCapture log;
        ErrorPtr error;
        auto config = HVXMConfig::create(
            "unit", json(std::string(R"({"ad_networks": [{"id": "n", "adapters": )") + c.adapters + "}]}"),
            &error);
        ASSERT_TRUE(config);
        EXPECT_FALSE(error) << "error 8 is logged, not returned";
        ASSERT_EQ(config->adNetworkConfigs().size(), 1u);
        EXPECT_EQ(config->adNetworkConfigs()[0]->adapterClass().value_or(""), c.chosen);
        std::vector<std::string> logged;
        for (const auto& line : log.lines())
            if (line.find("<Harlund>") != std::string::npos)
                logged.push_back(line);
        if (c.logLine.empty())
            EXPECT_TRUE(logged.empty());
        else
            EXPECT_EQ(logged, std::vector<std::string>{c.logLine});
    }
}

TEST_F(HVXMConfigTest, AdapterNamesAreScannedOnceFromTheRegistry)
{
    auto first = HVXMAdNetworkAdapter::availableAdapterNames();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->contains("CurrentAdapter"));
    EXPECT_TRUE(first->contains("OldAdapter"));
    EXPECT_TRUE(first->contains("DerivedAdapter"));
    EXPECT_FALSE(first->contains("PlainViewClass"));
    Runtime::registerClass({.name = "LateAdapter", .protocols = {HVXMAdNetworkAdapter::ProtocolName}});
    auto second = HVXMAdNetworkAdapter::availableAdapterNames();
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FALSE(second->contains("LateAdapter"));
}

TEST_F(HVXMConfigTest, OnlyConformingCurrentClassesAreCreatedByName)
{
    int made = 0;
    Runtime::registerClass({.name = "CountedPlain", .selectors = {"getBannerWithSize:"}, .factory = [&] {
                                ++made;
                                return std::make_shared<Object>();
                            }});
    EXPECT_FALSE(HVXMAdNetworkAdapter::adapterNamed("CountedPlain"));
    EXPECT_FALSE(HVXMAdNetworkAdapter::adapterNamed("OldAdapter"));
    EXPECT_FALSE(HVXMAdNetworkAdapter::adapterNamed("Nothing"));
    EXPECT_EQ(made, 0);
}

} // namespace
