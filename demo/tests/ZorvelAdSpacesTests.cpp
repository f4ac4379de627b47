// The vendor ad server's spaces as their ads meet them: the creatives' pages loaded in the web
// view from the ad host, the click-throughs followed hop by hop to the store, the MRAID close
// button read with the platform's PNG reader and the movie's duration with the movie player's
// header reader.
#include "demo/DemoServer.h"
#include "demo/zorvelads/AdServer.h"
#include "demo/zorvelads/DemoSpaces.h"
#include "libs/json/JsonParsing.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/media/Mp4Header.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/webview/WebView.h"
#include "testing/demo/DemoPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

using namespace Foundation;
using Demo::ZorvelAds::AdServer;
using testing::HasSubstr;

namespace ZorvelAdSpacesTests {

const std::string Host = std::string("https://") + AdServer::AdHost;

// One GET through the platform's URL loading: every redirect it is offered (its status and
// where it leads) until one leaves for the store's web host, which is never asked.
class Chain : public URLConnectionDelegate {
public:
    URLRequestPtr willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                  const URLResponsePtr& redirect) override
    {
        if (!redirect)
            return request;
        auto http = std::dynamic_pointer_cast<HTTPURLResponse>(redirect);
        std::optional<URL> url = request->url();
        hops.push_back(std::to_string(http ? http->statusCode() : 0) + " " +
                       (url ? url->absoluteString() : ""));
        if (url && url->host().value_or("").ends_with("store.test")) {
            done = true;
            return nullptr;
        }
        return request;
    }
    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& response) override
    {
        auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
        status = http ? http->statusCode() : -1;
    }
    void didReceiveData(const URLConnectionPtr&, const Data& data) override { body += data.toString(); }
    void didFinishLoading(const URLConnectionPtr&) override { done = true; }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr&) override { done = true; }

    std::vector<std::string> hops;
    int status = 0;
    std::string body;
    bool done = false;
};

std::shared_ptr<Chain> get(const std::string& url)
{
    auto chain = std::make_shared<Chain>();
    auto connection = URLConnection::create(MutableURLRequest::create(URL::fromString(url)), chain);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return chain->done; }, std::chrono::seconds(20))) << url;
    return chain;
}

class ZorvelAdSpacesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Testing::startDemoPeer(server, {})); }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    AdServer& peer() { return server.peer<AdServer>(); }
    Demo::DemoServer server;
};

// The page of a frame in a web view of the frame's size: an HTML frame's markup at no base
// address, a web page's address loaded; true once it has loaded.
bool loadFrame(UIKit::WebView& web, const Demo::ZorvelAds::Frame& frame)
{
    if (frame.binding == 1)
        web.loadRequest(MutableURLRequest::create(URL::fromString(frame.display)));
    else
        web.loadHTMLString(frame.display, std::nullopt);
    return RunLoop::main().runUntil([&] { return !web.isLoading(); }, std::chrono::seconds(10));
}

// Each page shows its ad, styled by its own sheet; a page whose MRAID check must find its own
// "mraid.js" has one that loads from the ad host, the others none; each placeholder of a
// template page is filled by its frame's template data.
TEST_F(ZorvelAdSpacesTest, EveryPageLoadsWithItsOwnMraidFileOrWithoutAndItsTemplateDataFillsIt)
{
    struct Case {
        const char* space;
        bool ownMraid;
        const char* text; // shown by the page before any template is rendered
    } cases[] = {
        {"Banner", false, "{{title}}"},
        {"Takeover", true, "Zorvel demo takeover"},
        {"Expandable", true, "Zorvel expandable"},
        {"MraidPage", true, "Zorvel expandable"},
        {"Page", false, "Zorvel web page ad"},
        {"Offerwall", false, "{{#adComponents}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        const Demo::ZorvelAds::Frame frame = AdServer::unitsFor(c.space).front().frames.front();
        auto web = Object::create<UIKit::WebView>(
            CoreGraphics::Rect{0, 0, double(frame.adWidth), double(frame.adHeight)});
        ASSERT_TRUE(loadFrame(*web, frame));
        std::string markup =
            web->stringByEvaluatingJavaScriptFromString("document.documentElement.innerHTML");
        EXPECT_THAT(markup, HasSubstr("<style>"));
        EXPECT_THAT(web->stringByEvaluatingJavaScriptFromString("document.body.innerHTML"),
                    HasSubstr(c.text));
        // What the ad view's check looks for: a script whose address ends in "mraid.js".
        EXPECT_EQ(std::regex_search(markup, std::regex(R"(<script src="[^"]*mraid\.js")")), c.ownMraid);
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("String(window.zorvelDemoMraidFile === true)"),
                  c.ownMraid ? "true" : "false");

        Value data = JSONValue(frame.content.empty() ? "{}" : frame.content);
        ASSERT_TRUE(data.isDictionary()) << frame.content;
        std::smatch found;
        std::string rest = frame.display;
        while (std::regex_search(rest, found, std::regex(R"(\{\{([a-z]+)\}\})"))) {
            EXPECT_TRUE(data[found[1].str()].isString()) << found[1];
            rest = found.suffix();
        }
    }
}

// Every click-through the spaces carry (the banner's redirect, the links of the pages and of
// each offer) goes from the ad host through its hops to the store's web host.
TEST_F(ZorvelAdSpacesTest, EveryClickThroughEndsOnTheStore)
{
    std::vector<std::string> starts = {Host + "/zorvelads/click/banner", Host + "/zorvelads/click/takeover",
                                       Host + "/zorvelads/click/page"};
    for (const Demo::ZorvelAds::Unit& offer : AdServer::unitsFor("Offerwall"))
        starts.push_back(JSONValue(offer.frames.front().content)["link"].stringValue());
    ASSERT_EQ(starts.size(), 6u);
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        auto chain = get(start);
        ASSERT_EQ(chain->hops.size(), 3u);
        EXPECT_THAT(chain->hops[0], testing::StartsWith("302 " + start + "/1"));
        EXPECT_THAT(chain->hops[1], testing::StartsWith("302 " + start + "/2"));
        EXPECT_THAT(chain->hops[2], testing::MatchesRegex(R"(302 https://apps\.store\.test/app/id[0-9]+)"));
    }
    EXPECT_EQ(peer().exchangesFor("click").size(), starts.size() * 3) << "each hop asked once";
    EXPECT_EQ(get(Host + "/zorvelads/click/nowhere")->status, 404);
}

// The MRAID close button in both scales, the movie with its duration, and the tracker the
// server action notifies.
TEST_F(ZorvelAdSpacesTest, TheCloseButtonMovieAndTrackerAreServed)
{
    for (auto [path, side] : {std::pair{"bttn-close-bw.png", 50}, std::pair{"bttn-close-bw@2x.png", 100}}) {
        auto image = get(Host + "/adSpaceStyles/images/" + path);
        ASSERT_EQ(image->status, 200) << path;
        auto picture = CoreGraphics::Image::fromPNGData(Data::fromString(image->body));
        ASSERT_TRUE(picture) << path;
        EXPECT_EQ(picture->width(), side);
        EXPECT_EQ(picture->height(), side);
    }
    auto movie = get(Host + "/zorvelads/video.mp4");
    ASSERT_EQ(movie->status, 200);
    MediaPlayer::Mp4Header::Step step = MediaPlayer::Mp4Header().feed(0, movie->body);
    ASSERT_EQ(step.state, MediaPlayer::Mp4Header::State::Found);
    EXPECT_EQ(step.duration, double(AdServer::MovieSeconds));

    const std::string action = AdServer::unitsFor("Action").front().frames.front().display;
    ASSERT_TRUE(action.starts_with("sendUrlAsync?url="));
    std::optional<std::string> tracker = removingPercentEscapes(action.substr(action.find('=') + 1));
    ASSERT_TRUE(tracker);
    EXPECT_EQ(get(*tracker)->status, 200);
    ASSERT_EQ(peer().exchangesFor("track").size(), 1u);
    EXPECT_EQ(peer().exchangesFor("track").front().path, "/zorvelads/track/action");
}

} // namespace ZorvelAdSpacesTests
