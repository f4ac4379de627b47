// The demo's rich-media network as the rich-media SDK meets it: ad requests and handshakes
// written by hand as the kit writes them, over the demo's TLS listener at the network's host
// names; creatives and handshake replies read back as text, images with the platform's PNG
// reader.
#include "demo/DemoServer.h"
#include "demo/cadrelle/NetworkServer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/TrustSettings.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"
#include "platform/webview/WebView.h"
#include "testing/LogCapture.h"
#include "testing/demo/DemoPeer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using Demo::Cadrelle::NetworkServer;

namespace CadrelleNetworkTests {

const std::string Ads = std::string("https://") + NetworkServer::AdHost + "/simpleM2M/";
const std::string Handshake =
    std::string("https://") + NetworkServer::RegistrationHost + "/simpleM2M/actions/createClient";
// The phone banner's request as the kit makes it, before its changing tail.
const std::string Banner =
    Ads + "clientRequestWVBannerOnly?aid=42&v=2.1.0-iOS-2.0.3.7&po=642&f=628&rw=320&rh=50";

struct Reply {
    int status = 0;
    std::string body;
    std::string location;
    bool has(std::string_view part) const { return body.find(part) != std::string::npos; }
};

// Loads one address (a POST with a body) without following a redirect.
class Load : public URLConnectionDelegate {
public:
    URLRequestPtr willSendRequest(const URLConnectionPtr&, const URLRequestPtr& request,
                                  const URLResponsePtr& redirect) override
    {
        return redirect ? nullptr : request;
    }
    void didReceiveResponse(const URLConnectionPtr&, const URLResponsePtr& response) override
    {
        auto http = std::dynamic_pointer_cast<HTTPURLResponse>(response);
        reply.status = http ? http->statusCode() : -1;
        reply.location = http ? http->valueForHTTPHeaderField("Location").value_or("") : "";
    }
    void didReceiveData(const URLConnectionPtr&, const Data& data) override { reply.body += data.toString(); }
    void didFinishLoading(const URLConnectionPtr&) override { done = true; }
    void didFailWithError(const URLConnectionPtr&, const ErrorPtr&) override { done = true; }
    Reply reply;
    bool done = false;
};

Reply load(const std::string& url, const std::optional<std::string>& body = std::nullopt)
{
    auto request = MutableURLRequest::create(URL::fromString(url),
                                             URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 20);
    if (body) {
        request->setHTTPMethod("POST");
        request->setHTTPBody(Data::fromString(*body));
    }
    auto delegate = std::make_shared<Load>();
    auto connection = URLConnection::create(request, delegate);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return delegate->done; }, std::chrono::seconds(20))) << url;
    return delegate->reply;
}

class CadrelleNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = Testing::startDemoPeer(server, {.shows = 1});
        ASSERT_TRUE(started);
        addresses = *started;
    }
    void TearDown() override { CFNetwork::TrustSettings::setExtraTrustedCAFiles({}); }

    NetworkServer& network() { return server.peer<NetworkServer>(); }
    // Through the demo's plain listener, as a script of the shell would.
    int flip(const std::string& what, const std::string& body)
    {
        return load(addresses.baseURL + "/_demo/cadrelle/" + what, body).status;
    }

    Demo::DemoServer server;
    Demo::DemoServer::Addresses addresses;
};

TEST_F(CadrelleNetworkTest, AdRequestsAreAnsweredWithTheChosenCreativesAnswersAndSize)
{
    struct Case {
        std::string url;
        const char* next; // the switch's word for this request; "" none
        int status;
        const char* error; // the creative's GetCdError() answer; nullptr: no page functions
        const char* kind;
        int width, height;
        bool links;
    };
    const std::string tablet = Ads + "clientRequestWVBannerOnly?aid=7&v=2.1.0-iPad-2.0.3.7&po=947&f=628";
    const Case cases[] = {
        {Banner + "&w=320&h=480&nt=WIFI&t=1", "", 200, "OK", "banner", 320, 50, true},
        {Banner, "ok", 200, "OK", "banner", 320, 50, false},
        {Banner, "house", 200, "House Ad", "banner", 320, 50, false},
        {Banner, "internal", 200, "Internal Error", "banner", 320, 50, false},
        {Banner, "invalid", 200, "Invalid Input", "banner", 320, 50, false},
        {Banner, "unknown", 200, "Unknown AppID", "banner", 320, 50, false},
        {Banner, "silent", 200, nullptr, "banner", 320, 50, false},
        {tablet, "", 200, "OK", "banner", 728, 90, true},
        {tablet + "&ow=468&oh=60", "", 200, "OK", "banner", 468, 60, true},
        {Ads + "clientRequestWVTextOnly?aid=42&v=2.1.0-iOS-2.0.3.7&po=632", "", 200, "OK", "text", 320, 50,
         true},
        {Ads + "clientRequestWVFullScreenTouch?aid=42&po=642&w=480&h=320", "house", 200, "House Ad",
         "fullscreen", 480, 320, false},
        {Banner, "500", 500, nullptr, "banner", 0, 0, false},
        {Banner, "404", 404, nullptr, "banner", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " next " + c.next);
        if (*c.next) {
            ASSERT_EQ(flip("next/ad", c.next), 204);
        }
        Reply reply = load(c.url);
        ASSERT_EQ(reply.status, c.status);
        Demo::Cadrelle::Exchange exchange = network().exchangesFor("ad").back();
        EXPECT_EQ(exchange.kind, c.kind);
        EXPECT_EQ(exchange.status, c.status);
        if (c.status != 200)
            continue;
        EXPECT_TRUE(reply.has("<style>"));
        EXPECT_TRUE(reply.has("class=\"" + std::string(c.kind) + "\""));
        EXPECT_TRUE(reply.has("data-error=\"" + std::string(c.error ? c.error : "") + "\""));
        EXPECT_TRUE(reply.has("data-width=\"" + std::to_string(c.width) + "\" data-height=\"" +
                              std::to_string(c.height) + "\""));
        for (const char* function : {"GetCdError()", "GetCdAdWidth()", "GetCdAdHeight()", "GetCdCid()"})
            EXPECT_EQ(reply.has(std::string("function ") + function), c.error != nullptr) << function;
        EXPECT_EQ(reply.has("/simpleM2M/clickThrough?aid="), c.links);
        EXPECT_FALSE(reply.has("<html")) << "the kit wraps the creative in its own page";
    }
    EXPECT_EQ(load(Banner).status, 200) << "a switched answer is used once";
}

TEST_F(CadrelleNetworkTest, RequestsAreDecodedInOrderAndLoggedOnOneLine)
{
    Testing::LogCapture log;
    // An id holding "&" and "=" that reached the query unencoded shows as a second "aid".
    Reply reply = load(Banner + "&cid=c%26aid%3D9&cuid=u1&w=320&h=480&nt=WIFI&t=1765000000&aid=9");
    ASSERT_EQ(reply.status, 200);
    Demo::Cadrelle::Exchange exchange = network().exchangesFor("ad").back();
    EXPECT_EQ(exchange.value("cid"), "c&aid=9");
    EXPECT_EQ(exchange.values("aid"), (std::vector<std::string>{"42", "9"}));
    EXPECT_EQ(exchange.value("v"), "2.1.0-iOS-2.0.3.7");
    EXPECT_EQ(exchange.path, "/simpleM2M/clientRequestWVBannerOnly");
    // The request's client id is handed back, escaped in its attribute.
    EXPECT_TRUE(reply.has("data-cid=\"c&amp;aid=9\""));
    EXPECT_TRUE(log.contains("cadrelle: ad banner of app 42 (v 2.1.0-iOS-2.0.3.7, po 642, screen 320x480, nt "
                             "WIFI, cid c&aid=9, cuid u1, 2 aid): creative click (OK) 320x50, 200, " +
                             std::to_string(reply.body.size()) + " bytes over TLS"));

    // Outside text stays on the exchange's one line.
    load(Banner + "&cid=a%0Ab");
    EXPECT_TRUE(log.contains("cid a?b, cuid none): creative click"));
}

TEST_F(CadrelleNetworkTest, HandshakeAnswersTheIdsAndAdaptersAndItsSwitchesBreakTheNextOne)
{
    Testing::LogCapture log;
    Reply first = load(Handshake, "cn=42&v=2.1.0-iOS-2.0.3.7&idfv=0A1B&iAd=true&install=true");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<handShake status=\"OK\"><cid>c100001</cid>"
              "<cuid>u100001</cuid><iAd>true</iAd></handShake>\n");
    Demo::Cadrelle::Exchange exchange = network().exchangesFor("handshake").back();
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.value("install"), "true");
    EXPECT_TRUE(log.contains("cadrelle: handshake of app 42 (v 2.1.0-iOS-2.0.3.7, cid none, cuid none, idfv, "
                             "adapters iAd=true, install): status OK, cid c100001, 200, " +
                             std::to_string(first.body.size()) + " bytes over TLS"));
    // A client that has its ids keeps them.
    EXPECT_TRUE(load(Handshake, "cn=42&v=x&cid=c7&cuid=u7").has("<cid>c7</cid><cuid>u7</cuid>"));

    // Ids and adapters set by switches, escaped as XML text.
    ASSERT_EQ(flip("ids", "c&aid=1\nu=2"), 204);
    ASSERT_EQ(flip("adapters", "iAd=false"), 204);
    Reply switched = load(Handshake, "cn=42&v=x");
    EXPECT_TRUE(switched.has("<cid>c&amp;aid=1</cid><cuid>u=2</cuid><iAd>false</iAd></handShake>"));
    // Creatives hand out the switched id too.
    EXPECT_TRUE(load(Banner).has("data-cid=\"c&amp;aid=1\""));
    ASSERT_EQ(flip("ids", ""), 204);
    ASSERT_EQ(flip("adapters", ""), 204);
    EXPECT_TRUE(load(Handshake, "cn=42&v=x").has("<cid>c100004</cid><cuid>u100004</cuid></handShake>"));

    struct Case {
        const char* next;
        int status;
        const char* part; // in the reply
    };
    for (const Case& c : {Case{"NO", 200, "<handShake status=\"NO\">"}, Case{"500", 500, "500 as the switch"},
                          Case{"broken", 200, "<handShake"}}) {
        SCOPED_TRACE(c.next);
        ASSERT_EQ(flip("next/handshake", c.next), 204);
        Reply reply = load(Handshake, "cn=42&v=x");
        EXPECT_EQ(reply.status, c.status);
        EXPECT_TRUE(reply.has(c.part));
        EXPECT_EQ(reply.has("</handShake>"), std::string_view(c.next) == "NO");
        EXPECT_TRUE(load(Handshake, "cn=42&v=x").has("status=\"OK\"")) << "only the next one";
    }
    // A pending answer is taken back with an empty body; unknown words are refused.
    ASSERT_EQ(flip("next/handshake", "503"), 204);
    ASSERT_EQ(flip("next/handshake", ""), 204);
    EXPECT_EQ(load(Handshake, "cn=42").status, 200);
    EXPECT_EQ(flip("next/ad", "banner"), 400);
    EXPECT_EQ(flip("next/ad", "99"), 400);
    EXPECT_EQ(flip("creative", "nothing"), 400);
}

TEST_F(CadrelleNetworkTest, ClickThroughRedirectsToTheStoreAndTheKitsImagesAreServed)
{
    ASSERT_EQ(flip("creative", "click"), 204);
    Reply ad = load(Banner);
    size_t start = ad.body.find("href=\"https://");
    ASSERT_NE(start, std::string::npos);
    std::string link = ad.body.substr(start + 6, ad.body.find('"', start + 6) - start - 6);
    link = replaceOccurrences(link, "&amp;", "&");
    Reply click = load(link);
    EXPECT_EQ(click.status, 302);
    EXPECT_EQ(click.location, NetworkServer::StoreURL);
    EXPECT_TRUE(click.location.starts_with("https://apps.store.test/")) << "the store web host";
    EXPECT_EQ(network().exchangesFor("click").back().value("aid"), "42");

    const std::string statics = std::string("https://") + NetworkServer::StaticsHost + "/m2m-statics/";
    for (const auto& [name, side] : {std::pair<const char*, int>{"cd_x.png", 30}, {"cd_x@2x.png", 60}}) {
        Reply image = load(statics + name);
        ASSERT_EQ(image.status, 200) << name;
        std::optional<CoreGraphics::Image> png =
            CoreGraphics::Image::fromPNGData(Data::fromString(image.body));
        ASSERT_TRUE(png) << name;
        EXPECT_EQ(png->width(), side);
    }
    EXPECT_EQ(load(statics + "cd_back.png").status, 404);
    // Tracking and whatever else the kit may ask is kept and refused.
    EXPECT_EQ(load(std::string("https://") + NetworkServer::TrackingHost + "/simpleM2M/track?e=1").status,
              404);
    EXPECT_EQ(network().exchangesFor("other").back().value("e"), "1");
}

// The full-screen ad's "Подробнее" opens a landing page on the ad host whose "Установить" goes
// on to the click-through; a banner has no such link.
TEST_F(CadrelleNetworkTest, TheFullScreenAdsLandingPageLeadsOnToTheClickThrough)
{
    auto linkAfter = [](const std::string& body, std::string_view marker) {
        size_t start = body.find(marker);
        if (start == std::string::npos)
            return std::string();
        start = body.find("href=\"", start) + 6;
        return replaceOccurrences(body.substr(start, body.find('"', start) - start), "&amp;", "&");
    };
    EXPECT_EQ(linkAfter(load(Banner).body, "class=\"more\""), "");
    Reply ad =
        load(Ads + "clientRequestWVFullScreenTouch?aid=42&v=2.1.0-iOS-2.0.3.7&po=642&f=628&w=320&h=480");
    std::string more = linkAfter(ad.body, "class=\"more\"");
    ASSERT_TRUE(more.starts_with(Ads + "landing?aid=42&c=click&n=")) << more;
    Reply landing = load(more);
    ASSERT_EQ(landing.status, 200);
    EXPECT_EQ(network().exchangesFor("landing").back().value("aid"), "42");
    Reply click = load(linkAfter(landing.body, "class=\"install\""));
    EXPECT_EQ(click.status, 302);
    EXPECT_EQ(click.location, NetworkServer::StoreURL);
    EXPECT_EQ(network().exchangesFor("click").back().value("c"), "click");
}

TEST_F(CadrelleNetworkTest, EveryCreativeAnswersTheKitsQuestionsInTheWebView)
{
    struct Case {
        const char* creative;
        const char* error; // GetCdError(); GetCdCid() answers "c7" with it, "" without
    };
    for (const Case& c : {Case{"click", "OK"}, Case{"ok", "OK"}, Case{"house", "House Ad"},
                          Case{"internal", "Internal Error"}, Case{"invalid", "Invalid Input"},
                          Case{"unknown", "Unknown AppID"}, Case{"silent", ""}}) {
        SCOPED_TRACE(c.creative);
        ASSERT_EQ(flip("next/ad", c.creative), 204);
        Reply ad = load(Ads + "clientRequestWVBannerOnly?aid=42&rw=300&rh=250&cid=c7");
        // The page the kit makes around the creative (its four scripts aside).
        auto web = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
        web->loadHTMLString("<html><head></head><body id=\"cdBody\">" + ad.body + "</body></html>",
                            URL::fromString(Banner));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(10)));
        bool answers = *c.error != '\0';
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GetCdError();"), c.error);
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GetCdAdWidth();"), answers ? "300" : "");
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GetCdAdHeight();"), answers ? "250" : "");
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GetCdCid();"), answers ? "c7" : "");
    }
}

// Each rich-media creative's own script calls its interface as the ad would once it is ready (or,
// for what the kit does only for a touch, once its link is tapped): the page host runs it
// against a stand-in of the kit's MRAID and ORMMA objects that records each call, with the ad
// host and close position read from the creative's attributes.
TEST_F(CadrelleNetworkTest, EachRichCreativeCallsItsInterfaceOnceReady)
{
    const std::string host = std::string("https://") + NetworkServer::AdHost;
    // Records "name argument,..." per call (objects as JSON); ready when its ready listener ran.
    const std::string standIn = R"(<script>
window.calls = [];
function cdStandIn(name) {
  var listeners = {};
  var api = { getState: function () { return 'default'; },
    addEventListener: function (e, f) { (listeners[e] = listeners[e] || []).push(f); } };
  ['expand', 'useCustomClose', 'close', 'setResizeProperties', 'resize', 'hide', 'show', 'open',
   'setOrientationProperties', 'createCalendarEvent', 'storePicture', 'playVideo'].forEach(function (m) {
    api[m] = function () {
      calls.push(name + '.' + m + ' ' + Array.prototype.map.call(arguments, function (a) {
        return typeof a === 'object' ? JSON.stringify(a) : String(a); }).join(','));
    };
  });
  return api;
}
window.mraid = cdStandIn('mraid');
window.ormma = cdStandIn('ormma');
console.log = function (t) { calls.push('console ' + t); };
</script>)";
    struct Case {
        const char* creative;
        std::string calls; // joined with " | "
        bool onTap = true; // the calls wait for a tap on the creative's link
    } cases[] = {
        {"expand", "mraid.expand "},
        {"expand-custom", "mraid.useCustomClose true | mraid.expand "},
        {"expand-url", "mraid.expand " + host + "/simpleM2M/rich/expanded"},
        {"resize", "mraid.setResizeProperties {\"width\":320,\"height\":100,\"customClosePosition\":"
                   "\"bottom-left\",\"offsetX\":0,\"offsetY\":0,\"allowOffscreen\":false} | mraid.resize "},
        {"ormma-resize", "ormma.resize 300,250"},
        {"hide-show", "ormma.hide ", false},
        {"open", "mraid.open " + host + "/simpleM2M/landing?c=open"},
        {"orientation",
         "mraid.setOrientationProperties {\"allowOrientationChange\":false,"
         "\"forceOrientation\":\"portrait\"}",
         false},
        {"calendar", "mraid.createCalendarEvent {\"description\":\"Премьера сезона\",\"summary\":"
                     "\"Kelmora: новые серии\",\"location\":\"Москва\",\"start\":\"2013-05-01T10:00:00Z\"}"},
        {"picture", "mraid.storePicture " + host + "/m2m-statics/poster.png"},
        {"video", "mraid.playVideo " + host + "/m2m-statics/clip.mp4"},
        {"console", "console ready", false},
    };
    ASSERT_EQ(flip("position", "bottom-left"), 204);
    EXPECT_EQ(flip("position", "middle"), 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creative);
        ASSERT_EQ(flip("next/ad", c.creative), 204);
        Reply ad = load(Ads + "clientRequestWVBannerOnly?aid=42&cid=c7");
        EXPECT_TRUE(ad.has("<style>"));
        auto web = Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
        web->loadHTMLString("<html><head>" + standIn + "</head><body id=\"cdBody\">" + ad.body +
                                "</body></html>",
                            URL::fromString(Banner));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }, std::chrono::seconds(10)));
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("GetCdError();"), "OK");
        if (c.onTap) {
            EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("calls.join(' | ')"), "") << "before a tap";
            web->stringByEvaluatingJavaScriptFromString("document.getElementById('cd-act').click()");
        }
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("calls.join(' | ')"), c.calls);
    }
}

// What the rich-media creatives load from the ad host: the expanded copy's page, a framed page
// that sends a command, one that asks for itself again (from another host too), a poster picture
// and a movie; the injection creatives carry their
// quotes in their script, never in an attribute.
TEST_F(CadrelleNetworkTest, TheRichCreativesPagesAndMediaAreServed)
{
    Reply expanded = load(Ads + "rich/expanded");
    EXPECT_EQ(expanded.status, 200);
    EXPECT_TRUE(expanded.has("<style>"));
    Reply frame = load(Ads + "rich/frame");
    EXPECT_EQ(frame.status, 200);
    EXPECT_TRUE(frame.has("mraid://expand"));
    Reply reloop =
        load(std::string("https://") + NetworkServer::StaticsHost + "/simpleM2M/rich/reloop?r=0.5");
    EXPECT_EQ(reloop.status, 200);
    EXPECT_TRUE(reloop.has("location.replace('/simpleM2M/rich/reloop?r="));
    EXPECT_EQ(load(Ads + "rich/other").status, 404);

    Reply poster = load(std::string("https://") + NetworkServer::StaticsHost + "/m2m-statics/poster.png");
    ASSERT_EQ(poster.status, 200);
    auto picture = CoreGraphics::Image::fromPNGData(Data::fromString(poster.body));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 300);
    Reply movie = load(std::string("https://") + NetworkServer::AdHost + "/m2m-statics/clip.mp4");
    EXPECT_EQ(movie.status, 200);
    EXPECT_EQ(movie.body.substr(4, 8), "ftypisom");

    for (const char* name : {"inject-command", "inject-parameter", "inject-frame"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(flip("next/ad", name), 204);
        Reply ad = load(Ads + "clientRequestWVBannerOnly?aid=42");
        EXPECT_TRUE(ad.has(std::string("data-rich=\"") + name + "\""));
        EXPECT_TRUE(ad.has("data-origin=\"https://ads.cadrelle.com\""));
    }
}

} // namespace CadrelleNetworkTests
