// Ad requests against the demo's ad server, which reads them with its own copy of the protocol:
// the fields the request carries from the session, the targeting and the caps, and the demo's
// switches for the next answer.
#include "demo/zorvelads/AdServer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/View.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/AdLogRequest.h"
#include "sdk/zorvelads/AdLogResponse.h"
#include "sdk/zorvelads/AdRequest.h"
#include "sdk/zorvelads/ZorvelAdCallback.h"
#include "sdk/zorvelads/ZorvelAdFrame.h"
#include "sdk/zorvelads/ZorvelAdSources.h"
#include "sdk/zorvelads/ZorvelAdSpaceLayout.h"
#include "sdk/zorvelads/ZorvelAdUnit.h"
#include "testing/demo/DemoPeer.h"

#include "sdk/zorvelads/tests/AdRequestRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Demo::ZorvelAds::AdServer;

using AdTesting::Recorder;

struct Targeting : ZorvelAdSources {
    Foundation::Dictionary keywords() override { return {{"genre", "drama"}}; }
    bool isTestDevice() override { return true; }
    int32_t adSizeForTestAdSpace(const std::string& space) override { return space == "Banner" ? 2 : 0; }
    std::vector<std::shared_ptr<ZorvelFreqCapInfo>> getAllFreqCapInfoObjects() override
    {
        auto info = std::make_shared<ZorvelFreqCapInfo>();
        info->idHash = "demo-banner";
        info->serveTime = 10;
        info->expirationTime = 20;
        info->views = 1;
        info->newCap = 5;
        info->prevCap = 4;
        info->prevCapType = 1;
        return {info};
    }
};

class AdDemoPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_addresses = Testing::startDemoPeer(m_demo, {});
        ASSERT_TRUE(m_addresses);
        ZorvelImpl::instance()->setupForApiKey("DEMOKEY");
        ZorvelAdSources::slot().install(std::make_shared<Targeting>());
    }

    // One request, through to its outcome; the demo's exchange for it.
    std::shared_ptr<Recorder> ask(const std::string& space, std::shared_ptr<UIKit::View> container = nullptr)
    {
        auto recorder = std::make_shared<Recorder>();
        auto request = std::make_shared<AdRequest>();
        std::weak_ptr<AdRequest> watched = request;
        request->getAdRequestForSpace(space, container, recorder, {});
        request.reset();
        EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return watched.expired(); },
                                                         std::chrono::seconds(10)));
        return recorder;
    }
    AdServer& peer() { return m_demo.peer<AdServer>(); }
    // A switch of the demo, through its plain listener as the shell's scripts use it.
    int flip(const std::string& body)
    {
        using namespace Foundation;
        auto request =
            MutableURLRequest::create(URL::fromString(m_addresses->baseURL + peer().switchPath("next/ads")));
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString(body));
        URLResponsePtr response;
        ErrorPtr error;
        URLConnection::sendSynchronousRequest(request, &response, &error);
        auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
        return http ? http->statusCode() : 0;
    }

    Demo::DemoServer m_demo;
    std::optional<Demo::DemoServer::Addresses> m_addresses;
};

// The request reaches the vendor's ad host (the demo, over TLS) by default.
TEST_F(AdDemoPeerTest, TheDemoReadsEveryFieldTheRequestCarries)
{
    auto container = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320.7, 50.2});
    auto recorder = ask("Banner", container);
    ASSERT_EQ(recorder->calls, std::vector<std::string>{"units"});
    ASSERT_EQ(recorder->units->size(), 1u);
    EXPECT_EQ(recorder->units->front()->adSpace(), "Banner");
    EXPECT_EQ(recorder->units->front()->curAdFrame()->adSpaceLayout()->adWidth(), 320);

    std::vector<Demo::ZorvelAds::Exchange> exchanges = peer().exchangesFor("ads");
    ASSERT_EQ(exchanges.size(), 1u);
    ASSERT_TRUE(exchanges[0].request) << exchanges[0].problem;
    const Demo::ZorvelAds::AdRequestFields& fields = *exchanges[0].request;
    EXPECT_EQ(fields.apiKey, "DEMOKEY");
    EXPECT_EQ(fields.agentVersion, "115");
    EXPECT_EQ(fields.adSpaceName, "Banner");
    EXPECT_EQ(fields.sessionId,
              int64_t(std::trunc(ZorvelImpl::instance()->startTime()->timeIntervalSince1970() * 1000)));
    EXPECT_EQ(fields.bindings, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(fields.refresh);
    EXPECT_TRUE(fields.testDevice);
    EXPECT_EQ(fields.adspacePlacement, 2);
    EXPECT_EQ(fields.keywords, (std::vector<std::pair<std::string, std::string>>{{"genre", "drama"}}));
    EXPECT_EQ(fields.viewWidth, 320);
    EXPECT_EQ(fields.viewHeight, 50);
    EXPECT_GT(fields.screenWidth, 0);
    EXPECT_GT(fields.screenHeight, 0);
    EXPECT_EQ(fields.locale, Foundation::Locale::currentLocaleIdentifier());
    ASSERT_EQ(fields.frequencyCapInfos.size(), 1u);
    const Demo::ZorvelAds::CapInfo& cap = fields.frequencyCapInfos[0];
    EXPECT_EQ(cap.idHash, "demo-banner");
    EXPECT_EQ(std::tie(cap.serveTime, cap.expirationTime, cap.views, cap.newCap, cap.previousCap,
                       cap.previousCapType),
              std::make_tuple(int64_t(10), int64_t(20), 1, 5, 4, 1));
}

// The cache's refresh asks with the empty name: refresh is set and every demo space answers.
TEST_F(AdDemoPeerTest, TheRefreshAsksForEverySpace)
{
    auto recorder = ask("");
    ASSERT_EQ(recorder->calls, std::vector<std::string>{"units"});
    EXPECT_EQ(recorder->units->size(), AdServer::unitsFor("").size());
    std::vector<Demo::ZorvelAds::Exchange> exchanges = peer().exchangesFor("ads");
    ASSERT_EQ(exchanges.size(), 1u);
    ASSERT_TRUE(exchanges[0].request);
    EXPECT_TRUE(exchanges[0].request->refresh);
    EXPECT_EQ(exchanges[0].request->viewWidth, 0);
}

// Every space the demo fills, as the SDK decodes its answer: the kind of frame, its layout and
// the event rules a served ad of that kind carries, with addresses under the ad host.
TEST_F(AdDemoPeerTest, EverySpaceAnswersItsKindOfAdWithItsEventRules)
{
    const std::string host = std::string("https://") + AdServer::AdHost;
    struct Case {
        const char* space;
        size_t units;
        int32_t binding;
        bool takeover;
        const char* alignment;
        std::vector<std::string> events;
        std::string display; // the start of the frame's display
    } cases[] = {
        {"Banner", 1, 2, false, "b-c", {"adClosed", "clicked", "rendered"}, "<!DOCTYPE html>"},
        {"Takeover", 1, 2, true, "m-c", {"adClosed", "adWillClose", "rendered"}, "<!DOCTYPE html>"},
        {"Expandable", 1, 2, false, "m-c", {"adClosed", "clicked", "expand", "rendered"}, "<!DOCTYPE html>"},
        {"MraidPage",
         1,
         1,
         false,
         "m-c",
         {"adClosed", "clicked", "rendered"},
         host + "/zorvelads/pages/expandable.html"},
        {"Page",
         1,
         1,
         false,
         "m-c",
         {"adClosed", "clicked", "rendered"},
         host + "/zorvelads/pages/page.html"},
        {"Video",
         1,
         3,
         true,
         "m-c",
         {"adClosed", "videoCompleted", "videoProgressed", "videoStart"},
         host + "/zorvelads/video.mp4"},
        {"Pexora", 1, 4, false, "m-c", {"adClosed", "clicked", "rendered"}, ""},
        {"PexoraTakeover", 1, 4, true, "m-c", {"adClosed", "adWillClose", "clicked", "rendered"}, ""},
        {"Action",
         1,
         5,
         false,
         "m-c",
         {},
         "sendUrlAsync?url=https%3A%2F%2Fads.zorvel.com%2Fzorvelads%2Ftrack"},
        {"Offerwall", 3, 2, true, "m-c", {"adClosed", "loadAdComponents", "rendered"}, "<!DOCTYPE html>"},
    };
    ASSERT_EQ(std::size(cases), AdServer::spaces().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        auto recorder = ask(c.space);
        ASSERT_EQ(recorder->calls, std::vector<std::string>{"units"});
        ASSERT_EQ(recorder->units->size(), c.units);
        for (const auto& unit : *recorder->units) {
            EXPECT_EQ(unit->adSpace(), c.space);
            EXPECT_EQ(unit->combinable(), c.units > 1 ? 1 : 0);
            std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->binding(), c.binding);
            EXPECT_TRUE(frame->display().value_or("").starts_with(c.display))
                << frame->display().value_or("");
            EXPECT_EQ(frame->adSpaceLayout()->isTakeover(), c.takeover);
            EXPECT_EQ(frame->adSpaceLayout()->alignment(), c.alignment);
            std::vector<std::string> events;
            for (const auto& [event, callback] : frame->adCallbacks())
                events.push_back(event);
            EXPECT_EQ(events, c.events);
        }
    }
    // The network's frame names it; the banner's template data is JSON that fills its texts.
    EXPECT_EQ(ask("Pexora")->units->front()->curAdFrame()->content(), "pexora");
    EXPECT_EQ(ask("PexoraTakeover")->units->front()->curAdFrame()->content(), "pexora");
    std::shared_ptr<ZorvelAdFrame> banner = ask("Banner")->units->front()->curAdFrame();
    EXPECT_THAT(*banner->display(), testing::HasSubstr("{{title}}"));
    EXPECT_THAT(*banner->content(), testing::HasSubstr(R"("title":"Сериалы + новинки")"));
    EXPECT_EQ(
        banner->adCallbacks().at("clicked")->actions(),
        (std::vector<std::string>{
            "logEvent", "processRedirect?url=https%3A%2F%2Fads.zorvel.com%2Fzorvelads%2Fclick%2Fbanner"}));
}

TEST_F(AdDemoPeerTest, TheSwitchesChooseTheNextAnswer)
{
    struct Case {
        const char* switchText;
        std::vector<std::string> calls;
    } cases[] = {
        {"checksum", {"fail"}}, {"500", {"fail"}}, {"truncated", {"undecodable"}},
        {"empty", {}},          {"", {"units"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.switchText);
        EXPECT_EQ(flip(each.switchText), 204);
        EXPECT_EQ(ask("Banner")->calls, each.calls);
    }
    EXPECT_EQ(flip("sometimes"), 400);
}

struct Answer : ZorvelHttpAsyncTaskDelegate {
    std::shared_ptr<ZorvelHTTPResponse> response;
    bool done = false;
    void requestDidFail(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                        const std::shared_ptr<ZorvelHTTPResponse>& r) override
    {
        response = r;
        done = true;
    }
    void requestDidCancel(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                          const std::shared_ptr<ZorvelHTTPResponse>&) override
    {
        done = true;
    }
    void requestSuccessful(const std::shared_ptr<ZorvelHttpAsyncTask>&,
                           const std::shared_ptr<ZorvelHTTPResponse>& r) override
    {
        response = r;
        done = true;
    }
};

// An upload posted as the ad-log store posts it, to the default ad-log address (the demo over
// TLS): the demo reads its logs and events and confirms with "success" under its checksum.
TEST_F(AdDemoPeerTest, TheDemoReadsAnUploadAndConfirmsIt)
{
    AdLogRequest::Record record{
        "DEMOKEY", AdRequest::reportedIds(), {{7, "guid-1", {{"clicked", {{"x", "1"}}, 42}}}}, 1000, true};
    std::optional<Foundation::Data> body = std::make_shared<AdLogRequest>()->encodeRecord(record);
    ASSERT_TRUE(body);
    Foundation::Dictionary headers{
        {"content-type", "avro/binary"},
        {"accept", "avro/binary"},
        {"fm-checksum", Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(*body)))}};
    auto answer = std::make_shared<Answer>();
    ZorvelHttpAsyncTask::sendMethod("POST", Foundation::URL::fromString(ZorvelNetworkUtil::adLogServerUrl()),
                                    body, headers, 20, answer);
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return answer->done; }, std::chrono::seconds(10)));
    ASSERT_TRUE(answer->response);
    ASSERT_EQ(answer->response->statusCode(), 200);
    const Foundation::Data& reply = *answer->response->body();
    EXPECT_EQ(answer->response->headers()->get("fm-checksum").stringValue(),
              Foundation::format("%d", int32_t(ZorvelUtil::dataChecksum(reply))));
    auto response = std::make_shared<AdLogResponse>();
    ASSERT_TRUE(response->parseAdLogResponse(reply.bytes(), reply.length()));
    EXPECT_TRUE(response->isResultSuccess());

    std::vector<Demo::ZorvelAds::Exchange> uploads = peer().exchangesFor("adlog");
    ASSERT_EQ(uploads.size(), 1u);
    ASSERT_TRUE(uploads[0].upload) << uploads[0].problem;
    const Demo::ZorvelAds::LogUpload& upload = *uploads[0].upload;
    EXPECT_EQ(upload.apiKey, "DEMOKEY");
    EXPECT_EQ(upload.agentTimestamp, 1000);
    EXPECT_TRUE(upload.testDevice);
    ASSERT_EQ(upload.logs.size(), 1u);
    EXPECT_EQ(upload.logs[0].sessionId, 7);
    EXPECT_EQ(upload.logs[0].adLogGUID, "guid-1");
    ASSERT_EQ(upload.logs[0].events.size(), 1u);
    EXPECT_EQ(upload.logs[0].events[0].type, "clicked");
    EXPECT_EQ(upload.logs[0].events[0].params,
              (std::vector<std::pair<std::string, std::string>>{{"x", "1"}}));
    EXPECT_EQ(upload.logs[0].events[0].timeOffset, 42);
}

} // namespace
