#include "demo/DemoServer.h"
#include "demo/hvx/AdServer.h"
#include "demo/hvx/MediationAnswers.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Ads::MediationAnswers;

namespace {

struct Reply {
    int status = 0;
    std::string body;
    std::shared_ptr<HTTPURLResponse> response;
};

Reply ask(const std::string& url, const std::string& method = "GET", const std::string& body = {})
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    request->setHTTPMethod(method);
    if (!body.empty())
        request->setHTTPBody(Data::fromString(body));
    URLResponsePtr response;
    ErrorPtr error;
    std::optional<Data> data = URLConnection::sendSynchronousRequest(request, &response, &error);
    Reply reply;
    reply.response = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    if (reply.response)
        reply.status = reply.response->statusCode();
    if (data)
        reply.body = data->toString();
    return reply;
}

class MediationAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
        addresses = *started;
    }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
};

TEST_F(MediationAnswersTest, TheSwitchAnswersASlotWithACacheableConfigurationUntilSwitchedOff)
{
    std::string ad = addresses.tlsBaseURL + "/mads/gma?slotname=med%20one&request_id=1";
    std::string control = addresses.baseURL + MediationAnswers::DemoPrefix + "med%20one";
    EXPECT_EQ(ask(control, "POST", "sideways").status, 400);
    EXPECT_EQ(ask(control, "POST", "waterfall").status, 204);
    Reply mediated = ask(ad);
    ASSERT_EQ(mediated.status, 200);
    EXPECT_EQ(mediated.response->valueForHTTPHeaderField("X-Dudo-Mediation"), "true");
    EXPECT_EQ(mediated.response->valueForHTTPHeaderField("Cache-Control"), "max-age=300");
    EXPECT_TRUE(mediated.response->valueForHTTPHeaderField("Content-Type")
                    .value_or("")
                    .starts_with("application/json"));
    auto document = JSONSerialization::JSONObjectWithData(Data::fromString(mediated.body), 0, nullptr);
    ASSERT_TRUE(document && document->isDictionary()) << mediated.body;
    EXPECT_EQ((*document)["qdata"], Value("demo-q-med one"));
    ASSERT_EQ((*document)["ad_networks"].count(), 5u);
    EXPECT_EQ((*document)["ad_networks"].at(4)["adapters"].at(0), Value("HVXMAdapterHTML"));

    EXPECT_EQ(ask(control, "POST", "").status, 204);
    Reply plain = ask(ad);
    EXPECT_EQ(plain.status, 200);
    EXPECT_FALSE(plain.response->valueForHTTPHeaderField("X-Dudo-Mediation"));
}

TEST_F(MediationAnswersTest, ThePingsAreAnsweredAndKeptWithTheirQueries)
{
    Testing::LogCapture log;
    for (const char* path :
         {MediationAnswers::ImpressionPath, MediationAnswers::ClickPath, MediationAnswers::NoFillPath})
        EXPECT_EQ(ask(addresses.tlsBaseURL + path + "?ad_loc=u&seq_num=3").status, 204) << path;
    auto impressions = server.peer<Demo::Ads::AdServer>().exchangesFor(MediationAnswers::ImpressionPath);
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].query, "ad_loc=u&seq_num=3");
    EXPECT_TRUE(impressions[0].overTLS);
    EXPECT_EQ(server.peer<Demo::Ads::AdServer>().count(MediationAnswers::NoFillPath), 1u);
    EXPECT_TRUE(log.contains("hvx: mediation ping /clk?ad_loc=u&seq_num=3: 204 over TLS"));
}

} // namespace
