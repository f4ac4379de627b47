// The demo's promotion server as the store-promotion SDK meets it: over the demo's TLS listener
// at the vendor's host name, with documents written by hand as the SDK writes them, replies
// read back with the application's JSON parser and pictures with the platform's PNG reader.
#include "demo/DemoServer.h"
#include "demo/tamblet/PromotionServer.h"
#include "libs/json/JsonParser.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Promotion::PromotionServer;

namespace PromotionServerTests {

constexpr const char* AppId = "0123456789abcdef01234567";
const std::string Base = std::string("https://") + PromotionServer::DefaultHost;
const std::string App = Base + "/api/v4/mobile_apps/" + AppId;

// A tablet's document on system 6.1, as the SDK writes it.
constexpr const char* Document =
    R"({"sdk":{"version":"7.4.0","name":"ios"},"app":{"app_version":"2.1","release_mode":"true",)"
    R"("bundle_identifier":"ru.kelmora.app","install_not_registered":"true"},"device":{"identities":)"
    R"({"identifier_for_advertising":"1E2DFA89-496A-47FD-9941-DF1FC4E6484A","ma_base64":"MDI6MDA6MDA6MDA6MDA6MDE="},)"
    R"("screen":{"width":"768","height":"1024","scale":"1.0"},"locale":"ru","manufacturer":"Apple",)"
    R"("model":"iPad2,1","os_version":"6.1"}})";

struct Reply {
    int status = 0;
    std::string body;
    std::string location;
    Value json() const { return JsonParser().objectWithString(body); }
};

// Loads without following a redirect, so a click's answer is seen as sent.
class Loader : public URLConnectionDelegate {
public:
    URLRequestPtr willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                  const URLResponsePtr& redirectResponse) override
    {
        return redirectResponse ? nullptr : request;
    }
    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& response) override
    {
        if (auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response)) {
            reply.status = http->statusCode();
            reply.location = http->valueForHTTPHeaderField("Location").value_or("");
        }
    }
    void didReceiveData(const URLConnectionPtr&, const Data& data) override { reply.body += data.toString(); }
    void didFinishLoading(const URLConnectionPtr&) override { done = true; }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr& error) override
    {
        failure = error ? error->localizedDescription() : "failed";
        done = true;
    }
    Reply reply;
    bool done = false;
    std::string failure;
};

Reply load(const std::string& url, const std::optional<std::string>& body = Document)
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    if (body) {
        request->setHTTPMethod("POST");
        request->setValue("application/json", "content-type");
        request->setHTTPBody(Data::fromString(*body));
    }
    auto loader = std::make_shared<Loader>();
    auto connection = URLConnection::create(request, loader);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return loader->done; }, std::chrono::seconds(20))) << url;
    EXPECT_EQ(loader->failure, "") << url;
    return loader->reply;
}

std::map<std::string, std::string> linksOf(const Value& object)
{
    std::map<std::string, std::string> links;
    for (const Value& link : object["links"].array())
        links.emplace(link["rel"].string(), link["href"].string());
    return links;
}

class PromotionServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
        addresses = *started;
    }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    PromotionServer& promotion() { return server.peer<PromotionServer>(); }
    // Through the demo's plain listener, as a script of the shell would.
    int flip(const std::string& what, const std::string& body)
    {
        return load(addresses.baseURL + "/_demo/tamblet/" + what, body).status;
    }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
};

TEST_F(PromotionServerTest, SessionLinksEveryFetchTheInstallAndTheAnalyticsBackToTheServerAndKeepsTheDocument)
{
    Testing::LogCapture log;
    Reply reply = load(App + "/sessions.json");
    ASSERT_EQ(reply.status, 200);
    Value json = reply.json();
    std::map<std::string, std::string> links = linksOf(json);
    const std::map<std::string, std::string> expected = {
        {"fetch_banner", App + "/banners/fetch.json"},
        {"fetch_banner_with_placement", App + "/placements/PLACEMENT_ID/banners/fetch.json"},
        {"fetch_fullscreen", App + "/fullscreens/fetch.json"},
        {"fetch_fullscreen_with_placement", App + "/placements/PLACEMENT_ID/fullscreens/fetch.json"},
        {"fetch_link", App + "/anchors/fetch.json"},
        {"fetch_link_with_placement", App + "/placements/PLACEMENT_ID/anchors/fetch.json"},
        {"fetch_pop_up", App + "/pop_ups/fetch.json"},
        {"fetch_pop_up_with_placement", App + "/placements/PLACEMENT_ID/pop_ups/fetch.json"},
        {"fetch_local_notification", App + "/local_notifications/fetch.json"},
        {"fetch_local_notification_with_placement",
         App + "/placements/PLACEMENT_ID/local_notifications/fetch.json"},
        {"install", App + "/installs.json"},
    };
    EXPECT_EQ(links, expected);
    EXPECT_EQ(json["analytics"]["v1"]["session_url"].stringValue(), App + "/analytics.json");
    EXPECT_FALSE(json.dictionary().contains("customUserAgent"));

    std::vector<Demo::Promotion::Exchange> sessions = promotion().exchangesFor("session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].appId, AppId);
    EXPECT_EQ(sessions[0].header("content-type"), "application/json");
    ASSERT_TRUE(sessions[0].document);
    EXPECT_EQ((*sessions[0].document)["device"]["identities"]["ma_base64"].stringValue(),
              "MDI6MDA6MDA6MDA6MDA6MDE=");
    EXPECT_TRUE(log.contains("tamblet: session of app 0123456789abcdef01234567: sdk ios 7.4.0, screen "
                             "768x1024@1.0, identities identifier_for_advertising+ma_base64, install not "
                             "registered: 200, " +
                             std::to_string(reply.body.size()) + " bytes over TLS"));

    // A custom User-Agent, once set, is part of later replies.
    EXPECT_EQ(flip("user-agent", "KelmoraDemo/1.0"), 204);
    EXPECT_EQ(load(App + "/sessions.json").json()["customUserAgent"].stringValue(), "KelmoraDemo/1.0");
}

TEST_F(PromotionServerTest, EveryUnitsFetchAnswersItsAdWithPlacementAndAtTheFallbackURL)
{
    struct Case {
        const char* unit;
        const char* key;
        std::vector<std::string> rels;
    };
    const Case cases[] = {
        {"banners", "banners", {"clicks", "impressions", "market_id", "image"}},
        {"fullscreens",
         "fullscreen",
         {"clicks", "impressions", "image", "close_button", "image_portrait", "image_landscape"}},
        {"anchors", "anchor", {"clicks", "impressions"}}, // a site, opened inside
        {"pop_ups", "pop_up", {"clicks", "impressions", "market_id"}},
        {"local_notifications", "local_notification", {"clicks", "impressions", "market_id"}},
    };
    for (const Case& each : cases)
        for (const std::string& path :
             {App + "/" + each.unit + "/fetch.json", App + "/placements/P7/" + each.unit + "/fetch.json",
              App + "/placements/P7/" + each.unit + "/fetch_only.json",
              App + "/" + each.unit + "/fetch_only.json"}) {
            SCOPED_TRACE(path);
            Reply reply = load(path);
            ASSERT_EQ(reply.status, 200);
            Value json = reply.json();
            ASSERT_EQ(json.count(), 1u);
            Value ad = json[each.key];
            if (std::string_view(each.unit) == "banners") {
                ASSERT_EQ(ad.count(), 2u); // the SDK takes the last one
                EXPECT_NE(linksOf(ad.at(0))["image"].find("/banner_old-"), std::string::npos);
                ad = ad.at(1);
            }
            std::vector<std::string> rels;
            for (const Value& link : ad["links"].array())
                rels.push_back(link["rel"].string());
            EXPECT_EQ(rels, each.rels);
            bool site = std::string_view(each.unit) == "anchors";
            EXPECT_EQ(ad["open_inside"], Value(site));
            EXPECT_EQ(ad["app_or_site"], Value(site ? "site" : "app"));
            Demo::Promotion::Exchange exchange = promotion().exchangesFor("fetch").back();
            EXPECT_EQ(linksOf(ad)["impressions"], App + "/impressions/" + exchange.adId + ".json");
            EXPECT_EQ(exchange.unit, each.unit);
            EXPECT_EQ(exchange.placement, path.find("/P7/") != std::string::npos ? "P7" : "");
            EXPECT_EQ(exchange.fallback, path.ends_with("fetch_only.json"));
        }

    Value fullscreen = load(App + "/fullscreens/fetch.json").json()["fullscreen"];
    EXPECT_EQ(fullscreen["animation"]["duration"].intValue(), 700);
    EXPECT_EQ(fullscreen["follow_redirect"], Value(true));
    EXPECT_EQ(load(App + "/pop_ups/fetch.json").json()["pop_up"]["message"].stringValue(),
              "Новые серии ваших сериалов уже в Kelmora");
}

TEST_F(PromotionServerTest, NativeAdsPicturesAreTheScreensSizeAndWebAdsLinkOrCarryTheStyledPage)
{
    std::map<std::string, std::string> banner =
        linksOf(load(App + "/banners/fetch.json").json()["banners"].at(1));
    std::map<std::string, std::string> fullscreen =
        linksOf(load(App + "/fullscreens/fetch.json").json()["fullscreen"]);
    const std::pair<std::string, std::pair<int, int>> pictures[] = {
        {banner["image"], {728, 90}},
        {fullscreen["image_portrait"], {768, 1024}},
        {fullscreen["image_landscape"], {1024, 768}},
        {fullscreen["close_button"], {50, 50}},
    };
    for (const auto& [url, size] : pictures) {
        SCOPED_TRACE(url);
        Reply reply = load(url, std::nullopt);
        ASSERT_EQ(reply.status, 200);
        std::optional<CoreGraphics::Image> image =
            CoreGraphics::Image::fromPNGData(Data::fromString(reply.body));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), size.first);
        EXPECT_EQ(image->height(), size.second);
    }
    EXPECT_EQ(load(Base + "/api/v4/assets/poster-10x10.png", std::nullopt).status, 404);

    ASSERT_EQ(flip("ads", "web"), 204);
    std::string pageURL = linksOf(load(App + "/banners/fetch.json").json()["banners"].at(1))["html"];
    EXPECT_EQ(pageURL, Base + "/api/v4/pages/banners.html");
    Reply page = load(Base + "/api/v4/pages/fullscreens.html", std::nullopt);
    ASSERT_EQ(page.status, 200);
    for (const char* part : {"<style>", "<body class=\"fullscreen\">", "href=\"#click\"", "href=\"#close\"",
                             "href=\"cadrelle-skip\""})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;

    ASSERT_EQ(flip("ads", "markup"), 204);
    std::map<std::string, std::string> markup =
        linksOf(load(App + "/fullscreens/fetch.json").json()["fullscreen"]);
    EXPECT_EQ(markup["dsp_html"], page.body);
    EXPECT_FALSE(markup.contains("image"));
    EXPECT_EQ(flip("ads", "video"), 400);
}

TEST_F(PromotionServerTest, ImpressionClickInstallAndAnalyticsAreAnsweredAndDecoded)
{
    Testing::LogCapture log;
    EXPECT_EQ(load(App + "/impressions/banners-1.json").status, 200);
    Reply click = load(App + "/clicks/banners-1.json");
    EXPECT_EQ(click.status, 302);
    EXPECT_EQ(click.location, PromotionServer::StoreURL);
    // A link ad's click leads to its site's page, which the demo serves.
    Reply site = load(App + "/clicks/anchors-2.json");
    EXPECT_EQ(site.status, 302);
    ASSERT_TRUE(site.location.ends_with("/api/v4/pages/anchors.html")) << site.location;
    Reply landing = load(site.location, std::nullopt);
    EXPECT_EQ(landing.status, 200);
    EXPECT_NE(landing.body.find("class=\"landing\""), std::string::npos);
    EXPECT_EQ(load(App + "/installs.json").status, 200);
    std::string post =
        std::string(R"({"device":)") + Document +
        R"(,"events":{"session":{"init":{"timestamp":"2026-12-15 00:00:00"},"fetch":[{"success":{"status":200}}]},)"
        R"("fullscreens":[{"init":{"timestamp":"2026-12-15 00:00:01"}},{}]}})";
    EXPECT_EQ(load(App + "/analytics.json", post).status, 200);

    EXPECT_EQ(promotion().exchangesFor("impression").at(0).adId, "banners-1");
    std::vector<Demo::Promotion::Exchange> analytics = promotion().exchangesFor("analytics");
    ASSERT_EQ(analytics.size(), 1u);
    ASSERT_TRUE(analytics[0].document);
    EXPECT_EQ((*analytics[0].document)["events"]["fullscreens"].count(), 2u);
    std::vector<std::string> lines = log.lines();
    for (const char* line : {"tamblet: impression banners-1 of app 0123456789abcdef01234567: sdk ios 7.4.0",
                             "install not registered: 200, 0 bytes over TLS",
                             "tamblet: click banners-1 of app 0123456789abcdef01234567: sdk ios 7.4.0",
                             ": 302 to https://apps.store.test/app/id100000002, 0 bytes over TLS",
                             "tamblet: install of app 0123456789abcdef01234567: sdk",
                             "tamblet: analytics of app 0123456789abcdef01234567: events session(init, 1 "
                             "fetch), fullscreens 2; sdk ios "
                             "7.4.0, screen 768x1024@1.0"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& each) {
            return each.find(line) != std::string::npos;
        })) << line;

    // Outside text in a path stays on the exchange's one line.
    EXPECT_EQ(load(Base + "/api/v4/mobile_apps/a%0Ab/installs.json").status, 200);
    EXPECT_EQ(promotion().exchangesFor("install").back().appId, "a\nb");
    EXPECT_TRUE(log.contains("tamblet: install of app a?b: sdk ios 7.4.0"));

    // A body that is no JSON object is refused and kept with its reason.
    EXPECT_EQ(load(App + "/impressions/banners-1.json", "[1,2]").status, 400);
    EXPECT_EQ(promotion().exchangesFor("impression").back().documentError, "not a JSON object");
}

TEST_F(PromotionServerTest, SwitchesAnswerTheNextRequestOfTheirRouteOnceWithAStatusOrABrokenReply)
{
    for (int status : {204, 404, 409, 422, 423, 500}) {
        ASSERT_EQ(flip("next/fetch", std::to_string(status)), 204);
        EXPECT_EQ(load(App + "/sessions.json").status, 200) << "another route is not switched";
        Reply switched = load(App + "/fullscreens/fetch.json");
        EXPECT_EQ(switched.status, status);
        EXPECT_EQ(switched.body.empty(), status == 204);
        EXPECT_EQ(load(App + "/fullscreens/fetch.json").status, 200) << "only the next one";
    }
    EXPECT_EQ(flip("next/install", "201"), 204);
    EXPECT_EQ(load(App + "/installs.json").status, 201);

    // A click, posted with an empty body as the SDK does: 302 or 303 to the store, 204 or 500.
    struct ClickCase {
        const char* next;
        int status;
        const char* location;
    };
    for (const ClickCase& c :
         {ClickCase{"", 302, PromotionServer::StoreURL}, ClickCase{"303", 303, PromotionServer::StoreURL},
          ClickCase{"204", 204, ""}, ClickCase{"500", 500, ""}}) {
        ASSERT_EQ(flip("next/click", c.next), 204);
        Reply click = load(App + "/clicks/banners-1.json", "");
        EXPECT_EQ(click.status, c.status) << c.next;
        EXPECT_EQ(click.location, c.location) << c.next;
    }

    // Broken: a 200 whose body stops halfway, for the JSON replies and the pictures alike.
    ASSERT_EQ(flip("next/session", "broken"), 204);
    Reply broken = load(App + "/sessions.json");
    EXPECT_EQ(broken.status, 200);
    EXPECT_TRUE(broken.json().isNull());
    EXPECT_EQ(broken.body, load(App + "/sessions.json").body.substr(0, broken.body.size()));
    ASSERT_EQ(flip("next/asset", "broken"), 204);
    std::string picture = Base + "/api/v4/assets/close-50x50.png";
    Reply half = load(picture, std::nullopt);
    EXPECT_EQ(half.status, 200);
    EXPECT_FALSE(CoreGraphics::Image::fromPNGData(Data::fromString(half.body)));
    EXPECT_TRUE(CoreGraphics::Image::fromPNGData(Data::fromString(load(picture, std::nullopt).body)));

    // A pending answer is taken back with an empty body; unknown routes and statuses are refused.
    ASSERT_EQ(flip("next/impression", "500"), 204);
    ASSERT_EQ(flip("next/impression", ""), 204);
    EXPECT_EQ(load(App + "/impressions/x.json").status, 200);
    EXPECT_EQ(flip("next/sessions", "500"), 400);
    EXPECT_EQ(flip("next/fetch", "99"), 400);
}

} // namespace PromotionServerTests
