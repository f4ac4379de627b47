#include "demo/DemoServer.h"
#include "demo/hvx/AdRequestReader.h"
#include "demo/hvx/AdServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/String.h"
#include "platform/foundation/URL.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Ads::AdServer;

namespace {

struct AdReply {
    int status = 0;
    std::string body;
    std::shared_ptr<HTTPURLResponse> response;
    std::string header(std::string_view name) const
    {
        return response ? response->valueForHTTPHeaderField(name).value_or("") : "";
    }
};

AdReply askAdServer(const std::string& url, const std::string& method = "GET",
                    const std::vector<std::pair<std::string, std::string>>& headers = {},
                    const std::string& body = {})
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    request->setHTTPMethod(method);
    for (const auto& [name, value] : headers)
        request->setValue(value, name);
    if (!body.empty())
        request->setHTTPBody(Data::fromString(body));
    URLResponsePtr response;
    ErrorPtr error;
    std::optional<Data> data = URLConnection::sendSynchronousRequest(request, &response, &error);
    AdReply reply;
    reply.response = std::dynamic_pointer_cast<HTTPURLResponse>(response);
    EXPECT_TRUE(reply.response) << method << " " << url << ": "
                                << (error ? error->localizedDescription() : "");
    if (reply.response)
        reply.status = reply.response->statusCode();
    if (data)
        reply.body = data->toString();
    return reply;
}

class AdServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 2});
        ASSERT_TRUE(started);
        addresses = *started;
    }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    AdServer& ads() { return server.peer<Demo::Ads::AdServer>(); }
    std::string script() const { return addresses.tlsBaseURL + AdServer::ScriptPath; }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
};

TEST_F(AdServerTest, ServesTheCoreScriptOverTLSWithItsDateAndAnswers304ToThatDateWithOrWithoutZone)
{
    Testing::LogCapture log;
    AdReply first = askAdServer(script());
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, AdServer::coreScript());
    EXPECT_NE(first.body.find("function DUDO_buildAdURL"), std::string::npos);
    EXPECT_EQ(first.header("Last-Modified"), "Sun, 01 Sep 2013 10:00:00 GMT");
    EXPECT_TRUE(log.contains("hvx: GET core script: 200"));

    // The SDK sends its file's date without the zone; an older date gets the script again.
    struct Case {
        const char* since;
        int status;
    } cases[] = {{"Sun, 01 Sep 2013 10:00:00 GMT", 304},
                 {"Sun, 01 Sep 2013 10:00:00", 304},
                 {"Mon, 02 Sep 2013 08:00:00", 304},
                 {"Sun, 01 Sep 2013 09:59:59", 200},
                 {"yesterday", 200}};
    for (const Case& c : cases) {
        AdReply reply = askAdServer(script(), "GET", {{"If-Modified-Since", c.since}});
        EXPECT_EQ(reply.status, c.status) << c.since;
        EXPECT_EQ(reply.body.empty(), c.status == 304) << c.since;
    }
    ads().bumpScript();
    EXPECT_EQ(askAdServer(script(), "GET", {{"If-Modified-Since", "Sun, 01 Sep 2013 10:00:00"}}).status, 200);

    // Plain http has no script: the SDK takes it over TLS only.
    EXPECT_EQ(askAdServer(addresses.baseURL + AdServer::ScriptPath).status, 404);
    std::vector<Demo::Ads::Exchange> seen = ads().exchangesFor(AdServer::ScriptPath);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_FALSE(seen[0].hasHeader("If-Modified-Since"));
    EXPECT_EQ(seen[2].header("If-Modified-Since"), "Sun, 01 Sep 2013 10:00:00");
}

TEST_F(AdServerTest, ControlRoutesChooseTheScriptStatusAndASlotsAnswer)
{
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/script", "POST", {}, "500").status, 204);
    EXPECT_EQ(askAdServer(script()).status, 500);
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/script", "POST", {}, "five").status, 400);
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/script", "POST", {}, " ").status, 204);
    EXPECT_EQ(askAdServer(script()).status, 200);
    // "garbage": a newer script that is no script; empty: the core script again, newer still.
    std::string first = askAdServer(script()).header("Last-Modified");
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/script", "POST", {}, "garbage").status, 204);
    AdReply garbage = askAdServer(script());
    EXPECT_EQ(garbage.body, AdServer::GarbageScript);
    EXPECT_NE(garbage.header("Last-Modified"), first);
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/script", "POST", {}, "").status, 204);
    EXPECT_EQ(askAdServer(script()).body, AdServer::coreScript());

    std::string answer = "503\nX-Dudo-Refresh-Rate: -5\nContent-Type: text/plain\n\nbusy";
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/ad/slot%20one", "POST", {}, answer).status, 204);
    AdReply chosen = askAdServer(addresses.tlsBaseURL + "/mads/gma?slotname=slot%20one&request_id=4");
    EXPECT_EQ(chosen.status, 503);
    EXPECT_EQ(chosen.body, "busy");
    EXPECT_EQ(chosen.header("X-Dudo-Refresh-Rate"), "-5");
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/ad/slot%20one", "POST", {}, "").status, 204);
    EXPECT_EQ(askAdServer(addresses.tlsBaseURL + "/mads/gma?slotname=slot%20one").status, 200);
    EXPECT_EQ(askAdServer(addresses.baseURL + "/_demo/hvx/ad/x", "POST", {}, "200\nno colon\n\n").status,
              400);
}

TEST_F(AdServerTest, AnswersAnAdPerSlotWithTheHeadersAndKeepsTheParameters)
{
    Testing::LogCapture log;
    std::string json = R"({"slotname":"kelmora_banner","request_id":"1","u_w":320,"kw":"a&b=c;d"})";
    std::string url = addresses.tlsBaseURL +
                      "/mads/gma?slotname=kelmora_banner&request_id=1&params=" + percentEscape(json, "-._~");
    AdReply reply = askAdServer(url);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("kelmora_banner"), std::string::npos);
    EXPECT_EQ(reply.header("X-Dudo-Tracking-Urls"),
              addresses.tlsBaseURL + "/mads/track/imp?slot=kelmora_banner");
    EXPECT_EQ(reply.header("X-Dudo-Click-Tracking-Urls"),
              addresses.tlsBaseURL + "/mads/track/clk?slot=kelmora_banner");
    EXPECT_EQ(reply.header("X-Dudo-Refresh-Rate"), "60");
    EXPECT_TRUE(log.contains("hvx: GET ad for slot \"kelmora_banner\" request 1: 200"));

    std::vector<Demo::Ads::Exchange> seen = ads().exchangesFor(AdServer::AdPath);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].adRequest);
    EXPECT_EQ(seen[0].adRequest->parametersJSON, json);
    EXPECT_EQ(seen[0].adRequest->parameters["kw"].string(), "a&b=c;d");
    EXPECT_EQ(seen[0].adRequest->parameters["u_w"].integerValue(), 320);

    EXPECT_EQ(askAdServer(addresses.tlsBaseURL + "/mads/gma?request_id=2").status, 400);
    EXPECT_TRUE(log.contains("hvx: GET ad refused: no slot name"));
}

TEST_F(AdServerTest, TrackersAnswerAndTheStoreTrackerRedirectsAndReportsAreKept)
{
    Testing::LogCapture log;
    EXPECT_EQ(askAdServer(addresses.tlsBaseURL + "/mads/track/imp?slot=a").status, 204);
    // The client cannot follow the redirect to the store's scheme; the server's answer is kept.
    URLConnection::sendSynchronousRequest(
        URLRequest::requestWithURL(URL::fromString(addresses.baseURL + "/mads/track/store")), nullptr,
        nullptr);
    std::vector<Demo::Ads::Exchange> store = ads().exchangesFor("/mads/track/store");
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store[0].status, 302);
    EXPECT_EQ(askAdServer(addresses.tlsBaseURL + AdServer::ReportPath, "POST",
                          {{"Content-Type", "application/json"}}, R"({"debugHeader":"x"})")
                  .status,
              200);
    EXPECT_EQ(ads().count(AdServer::TrackPrefix), 2u);
    std::vector<Demo::Ads::Exchange> reports = ads().exchangesFor(AdServer::ReportPath);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].body, R"({"debugHeader":"x"})");
    EXPECT_TRUE(log.contains("hvx: tracker imp?slot=a: 204 over TLS"));
    EXPECT_TRUE(log.contains("hvx: bad-ad report of 19 bytes (application/json) over TLS"));
}

TEST(AdRequestReaderTest, ReadsTheScriptsQueryAndRefusesWhatItCannotRead)
{
    struct Case {
        const char* query;
        bool read;
        const char* slot;
        const char* error;
    } cases[] = {
        {"slotname=a%20b&request_id=7&params=%7B%22k%22%3A1%7D", true, "a b", ""},
        {"slotname=s&&extra=1", true, "s", ""},
        {"request_id=7", false, "", "no slot name"},
        {"slotname=", false, "", "no slot name"},
        {"slotname=s&slotname=t", false, "", "\"slotname\" twice"},
        {"slotname=s&flag", false, "", "a piece without \"=\""},
        {"slotname=%zz", false, "", "an undecodable escape"},
        {"slotname=s&params=%5B1%5D", false, "", "parameters that are no JSON object"},
        {"slotname=s&params=%7B", false, "", "parameters that are no JSON object"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Demo::Ads::AdRequest> request = Demo::Ads::readAdRequest(c.query, &error);
        EXPECT_EQ(bool(request), c.read) << c.query;
        if (request)
            EXPECT_EQ(request->slotName, c.slot) << c.query;
        else
            EXPECT_EQ(error, c.error) << c.query;
    }
    auto read = Demo::Ads::readAdRequest("slotname=s&params=%7B%22k%22%3A1%7D&extra=%26");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->parameters["k"].integerValue(), 1);
    EXPECT_EQ(read->others.at("extra"), "&");
}

} // namespace
