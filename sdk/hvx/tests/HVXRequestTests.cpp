#include "sdk/hvx/HVXCustomEventExtras.h"
#include "sdk/hvx/HVXLocation.h"
#include "sdk/hvx/HVXRequestError.h"
#include "sdk/hvx/XWJExtras.h"
#include "sdk/hvx/requests/HVXRequestPrivate.h"
#include "sdk/hvx/support/HVXDevice.h"

#include "platform/foundation/Log.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

std::shared_ptr<HVXRequestPrivate> fresh()
{
    return std::dynamic_pointer_cast<HVXRequestPrivate>(HVXRequest::request());
}

TEST(HVXRequestTest, AFreshRequestSendsFactsButNoTargeting)
{
    std::vector<std::string> lines;
    auto token = addLogObserver([&](const std::string& line) { lines.push_back(line); });
    auto request = fresh();
    ASSERT_TRUE(request);
    removeLogObserver(token);
    EXPECT_EQ(lines,
              std::vector<std::string>{"<Harlund> To get test ads on this device, call: request.testDevices "
                                       "= @[ @\"\" ];"});
    Dictionary parameters = request->parameters();
    for (const char* key : {"app_name", "u_w", "adapters", "js", "seq_num", "session_id", "preqs", "ms"})
        EXPECT_TRUE(parameters.contains(key)) << key;
    for (const char* key : {"testing", "adtest", "extras", "mediation_extras", "cust_gender", "cust_age",
                            "kw", "tag_for_child_directed_treatment", "uule", "analytics_join_id", "ppid"})
        EXPECT_FALSE(parameters.contains(key)) << key;
    EXPECT_EQ(parameters["js"], Value("dudo-sdk-i-v6.6.0"));
    // The SDK's own mediation adapters, found in the run-time registry.
    EXPECT_EQ(parameters["adapters"],
              Value(Array{"HVXMAdapterCustomEvents", "HVXMAdapterHTML", "HVXMAdapterHarlundPexoraAds"}));
    request->setMediationExtras(Dictionary{{"a", 1}});
    EXPECT_FALSE(request->mediationExtras());
    EXPECT_TRUE(std::dynamic_pointer_cast<HVXRequestPrivate>(request->copy()));
    EXPECT_EQ(HVXRequest::extendedSDKVersionNumber(), "dudo-sdk-i-v6.6.0+0");
    HVXRequestPrivate::setAvailableAdapterNames([] { return std::vector<std::string>{"HVXMAdapterPexora"}; });
    EXPECT_EQ(request->parameters()["adapters"], Value(Array{"HVXMAdapterPexora"}));
}

TEST(HVXRequestTest, TargetingParameters)
{
    AdSupport::IdentifierManager::install("1E2DFA89-496A-47FD-9941-DF1FC4E6484A");
    auto request = fresh();
    request->setGender(2);
    request->setBirthdayWithMonth(2, 3, 1990);
    request->setLocationWithLatitude(37.5f, -122.25f, 100);
    request->addKeyword("");
    request->addKeyword("series");
    request->tagForChildDirectedTreatment(false);
    request->setTesting(true);
    request->setTestDevices({"nope", HVXDevice::sharedInstance()->deviceIdentifier()});
    Dictionary parameters = request->parameters();
    EXPECT_EQ(parameters["cust_gender"], Value("2"));
    EXPECT_EQ(parameters["cust_age"], Value("19900203"));
    EXPECT_EQ(parameters["kw"], Value(Array{"series"}));
    EXPECT_EQ(parameters["tag_for_child_directed_treatment"], Value("0"));
    EXPECT_EQ(parameters["testing"], Value("1"));
    EXPECT_EQ(parameters["adtest"], Value("on"));
    EXPECT_EQ(parameters["uule"]["lat"], Value(375000000));
    EXPECT_EQ(parameters["uule"]["long"], Value(-1222500000));
    EXPECT_EQ(parameters["uule"]["radius"], Value(100000));

    request->setGender(0);
    request->setLocationWithLatitude(0, 10, 5); // on the equator: not precise, clears the location
    EXPECT_FALSE(request->location());
    request->setLocationWithDescription("Moscow");
    parameters = request->parameters();
    EXPECT_FALSE(parameters.contains("cust_gender"));
    EXPECT_FALSE(parameters.contains("uule"));
    EXPECT_NE(request->description().find("\nlocation:Moscow"), std::string::npos);
    EXPECT_EQ(request->description().find("gender"), std::string::npos);
}

TEST(HVXRequestTest, ExtrasAndThePublisherProvidedIdentifier)
{
    auto request = fresh();
    request->setAdditionalParameters(Dictionary{{"a", 1}});
    request->setAdditionalParameters(Dictionary{{"b", 2}});
    EXPECT_EQ(request->parameters()["extras"], Value(Dictionary{{"b", 2}}));
    auto own = std::make_shared<XWJExtras>();
    own->setAdditionalParameters(Dictionary{{"c", 3}});
    own->setPublisherProvidedID("   ");
    request->registerAdNetworkExtras(own);
    EXPECT_EQ(request->additionalParameters(), (Dictionary{{"c", 3}}));
    EXPECT_FALSE(request->parameters().contains("ppid"));
    own->setPublisherProvidedID("  pub-7 \n");
    EXPECT_EQ(request->parameters()["ppid"], Value("pub-7"));

    // A copy shares the extras map and the keyword list with its source.
    request->addKeyword("one");
    auto copy = std::dynamic_pointer_cast<HVXRequestPrivate>(request->copy());
    request->registerAdNetworkExtras(std::make_shared<HVXCustomEventExtras>());
    request->addKeyword("two");
    request->setGender(1);
    EXPECT_TRUE(copy->adNetworkExtrasFor("HVXCustomEventExtras"));
    EXPECT_EQ(copy->parameters()["kw"], Value(Array{"one", "two"}));
    EXPECT_FALSE(copy->parameters().contains("cust_gender"));

    std::vector<std::string> lines;
    auto token = addLogObserver([&](const std::string& line) { lines.push_back(line); });
    request->registerAdNetworkExtras(nullptr);
    HVXCustomEventExtras custom;
    custom.setExtras(Dictionary{{"x", 1}}, std::nullopt);
    removeLogObserver(token);
    EXPECT_EQ(lines, (std::vector<std::string>{"<Harlund> Must specify extras for registerAdNetworkExtras:.",
                                               "<Harlund> Must specify a label for extras."}));
    EXPECT_EQ(HVXRequestPrivate::requestTypeFromString("pexora"), 2);
    EXPECT_EQ(HVXRequestPrivate::requestPrivateWithRequest(nullptr) != nullptr, true);
}

TEST(HVXRequestErrorTest, MessagesCodesAndStatus)
{
    System::DeviceProfile profile = System::DeviceProfile::phone();
    profile.systemVersion = "4.2.1";
    System::DeviceProfile::setCurrent(profile);
    struct Case {
        int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {1, "Request Error: No ad to show."},
        {4, "Request Error: This device's OS is 4.2.1.  It is below the minimum of 4.3."},
        {7, "Request Error: The Pexora Mediation reponse was invalid."},
        {42, "Request Error: Invalid ad request parameter(s).  Check the Xcode console for details."},
    };
    for (const Case& c : cases) {
        auto error = HVXRequestError::errorWithCode(c.code);
        EXPECT_EQ(error->domain(), "com.harlund.ads");
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(error->localizedDescription(), c.message);
        EXPECT_EQ(error->localizedFailureReason(), c.message);
    }
    auto withStatus = HVXRequestError::errorWithCode(3, nullptr, 404);
    EXPECT_EQ(withStatus->userInfo()["HttpStatus"], Value("HTTP status 404:  not found"));
    EXPECT_EQ(HVXRequestError::errorWithCode(2, "custom")->localizedDescription(), "custom");
    // An invalid request carries the request's parameters.
    auto invalid = HVXRequestError::errorWithCode(0, HVXRequest::request());
    EXPECT_TRUE(invalid->userInfo().contains("js"));
    EXPECT_FALSE(HVXRequestError::errorWithCode(1, HVXRequest::request())->userInfo().contains("js"));
}

TEST(HVXLocationTest, PrecisionEqualityAndCopies)
{
    EXPECT_FALSE(HVXLocation::withLatitude(0, 10, 5));
    EXPECT_FALSE(HVXLocation::withLatitude(91, 10, 5));
    EXPECT_FALSE(HVXLocation::withDescription(""));
    auto here = HVXLocation::withLatitude(55.75f, 37.62f, 10);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->description(), "55.750000,37.619999");
    auto copy = here->copy();
    EXPECT_TRUE(here->isEqual(*copy));
    EXPECT_EQ(copy->timestamp(), here->timestamp());
    auto text = HVXLocation::withDescription("Moscow");
    EXPECT_FALSE(text->dictionaryRepresentation());
    EXPECT_FALSE(here->isEqual(*text));
    EXPECT_TRUE(text->isEqual(*HVXLocation::withDescription("Moscow")));
}

} // namespace
