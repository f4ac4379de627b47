// One ad request over loopback: what goes on the wire (method, path, headers, the checksum of
// the body) and what the request delegate hears for each kind of answer the server scripts.
#include "sdk/zorvelads/tests/AdFixtures.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/String.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdRequest.h"
#include "sdk/zorvelads/detail/AdSchemas.h"
#include "sdk/zorvelads/detail/Avro.h"
#include "testing/HttpServer.h"

#include "sdk/zorvelads/tests/AdRequestRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace AdFixtures;

using AdTesting::Recorder;

std::string checksumOf(const std::string& body)
{
    return Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(body.data(), body.size())));
}

std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Sends one request for "Banner" to a server answering with `answer`; the delegate once the
// request has let go of its task (after an answer nothing is told of, a few more turns).
std::shared_ptr<Recorder>
exchange(Testing::HttpServer& server,
         std::function<void(const Testing::HttpRequest&, Testing::HttpResponse&)> answer)
{
    server.on("POST", "/v5/getAds.do", std::move(answer));
    EXPECT_TRUE(server.start());
    ZorvelNetworkUtil::setAdServerUrl(server.url("/v5/getAds.do"));
    auto recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<AdRequest>();
    std::weak_ptr<AdRequest> watched = request;
    request->getAdRequestForSpace("Banner", nullptr, recorder, {{"adSpace", "Banner"}});
    request.reset();
    // The request keeps itself alive until its outcome and lets go of itself then.
    EXPECT_TRUE(
        Foundation::RunLoop::main().runUntil([&] { return watched.expired(); }, std::chrono::seconds(10)));
    Foundation::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
    return recorder;
}

TEST(AdExchangeTest, TheRequestIsAnAvroPostSignedWithItsChecksum)
{
    Testing::HttpServer server;
    auto recorder = exchange(server, [](const Testing::HttpRequest&, Testing::HttpResponse& response) {
        response.setBody(asText(FixedResponseBytes), "avro/binary");
        response.headers.set("fm-checksum", checksumOf(asText(FixedResponseBytes)));
    });
    ASSERT_EQ(server.requestCount(), 1u);
    Testing::HttpRequest sent = *server.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.get("content-type"), "avro/binary");
    EXPECT_EQ(sent.headers.get("accept"), "avro/binary");
    EXPECT_EQ(sent.headers.get("fm-checksum"), checksumOf(sent.body));
    // The body is one AdRequest record, as an independent read of it with the schema shows.
    const auto& schema = ZorvelAdSchemas::schema(ZorvelAdSchemas::Name::AdRequest);
    size_t consumed = 0;
    ASSERT_TRUE(Avro::checkAgainstSchema(schema.get(), reinterpret_cast<const uint8_t*>(sent.body.data()),
                                         sent.body.size(), nullptr, &consumed));
    EXPECT_EQ(consumed, sent.body.size());

    ASSERT_EQ(recorder->calls, std::vector<std::string>{"units"});
    ASSERT_EQ(recorder->units->size(), 1u);
    EXPECT_EQ(recorder->units->front()->groupId(), "grp");
    EXPECT_EQ(recorder->params.get("adSpace").stringValue(), "Banner");
}

TEST(AdExchangeTest, EachScriptedAnswerReachesTheDelegateAsThePartSays)
{
    const std::string good = asText(FixedResponseBytes);
    const std::string cut = good.substr(0, good.size() / 2);
    struct Case {
        const char* what;
        std::function<void(const Testing::HttpRequest&, Testing::HttpResponse&)> answer;
        std::vector<std::string> calls;
    } cases[] = {
        {"a 500",
         [&](const auto&, auto& response) {
             response.status = 500;
             response.setBody(good);
             response.headers.set("fm-checksum", checksumOf(good));
         },
         {"fail"}},
        {"a wrong checksum",
         [&](const auto&, auto& response) {
             response.setBody(good);
             response.headers.set("fm-checksum", "12345");
         },
         {"fail"}},
        {"no checksum on a body whose CRC is not 0",
         [&](const auto&, auto& response) { response.setBody(good); },
         {"fail"}},
        {"a dropped connection", [](const auto&, auto& response) { response.drop(); }, {"fail"}},
        {"an empty 200 answer",
         [](const auto&, auto& response) { response.headers.set("fm-checksum", "0"); },
         {}},
        {"a truncated body with its own checksum",
         [&](const auto&, auto& response) {
             response.setBody(cut);
             response.headers.set("fm-checksum", checksumOf(cut));
         },
         {"undecodable"}},
        {"a body claiming a 4 GiB string",
         [](const auto&, auto& response) {
             const std::string hostile("\x02\x80\x80\x80\x80\x20\x00", 7);
             response.setBody(hostile);
             response.headers.set("fm-checksum", checksumOf(hostile));
         },
         {"undecodable"}},
    };
    for (auto& each : cases) {
        SCOPED_TRACE(each.what);
        Testing::HttpServer server;
        auto recorder = exchange(server, each.answer);
        EXPECT_EQ(recorder->calls, each.calls);
        if (!each.calls.empty() && each.calls.front() == "fail") {
            EXPECT_EQ(recorder->params.get("adSpace").stringValue(), "Banner");
        }
    }
}

} // namespace
