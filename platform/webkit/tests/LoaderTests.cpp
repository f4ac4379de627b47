#include "platform/webkit/Loader.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPCookie.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLError.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using WebKit::LoadedResource;
using WebKit::Loader;

namespace {

Foundation::URLRequestPtr requestFor(const std::string& url)
{
    return Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url));
}

std::optional<LoadedResource> load(const Foundation::URLRequestPtr& request, WebKit::LoadLimits limits = {})
{
    std::optional<LoadedResource> answer;
    auto loader = Loader::start(
        request, [&](LoadedResource resource) { answer = std::move(resource); }, {}, limits);
    Foundation::RunLoop::main().runUntil([&] { return answer.has_value(); }, 10s);
    return answer;
}

} // namespace

TEST(Loader, DataURLsAreDecodedHere)
{
    struct Case {
        const char* url;
        const char* mimeType;
        const char* text;
    } cases[] = {
        {"data:text/html,%3Cp%3Ehi%3C/p%3E", "text/html", "<p>hi</p>"},
        {"data:text/plain;base64,0J/RgNC40LLQtdGC", "text/plain", "Привет"},
        {"data:,a%20b", "text/plain", "a b"},
        {"data:text/plain;charset=windows-1251,%CF%F0%E8", "text/plain", "При"},
    };
    for (const auto& c : cases) {
        auto answer = load(requestFor(c.url));
        ASSERT_TRUE(answer) << c.url;
        EXPECT_FALSE(answer->error) << c.url;
        EXPECT_EQ(answer->mimeType, c.mimeType) << c.url;
        EXPECT_EQ(answer->text(), c.text) << c.url;
    }
    auto broken = load(requestFor("data:text/plain;base64,@@@"));
    ASSERT_TRUE(broken && broken->error);
    EXPECT_EQ(broken->error->code(), Foundation::URLErrorCannotDecodeContentData);
}

TEST(Loader, HttpGoesThroughTheURLConnectionWithItsCookiesAndCharsets)
{
    Testing::HttpServer server;
    server.on("GET", "/page", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("\xCF\xF0\xE8\xE2\xE5\xF2", "Text/HTML; charset=windows-1251");
    });
    ASSERT_TRUE(server.start());
    auto cookie = Foundation::HTTPCookie::cookieWithProperties(
        {{"Name", "visit"}, {"Value", "1"}, {"Domain", "127.0.0.1"}, {"Path", "/"}});
    ASSERT_TRUE(cookie);
    Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(cookie);

    auto answer = load(requestFor(server.url("/page")));
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->error);
    EXPECT_EQ(answer->statusCode, 200);
    EXPECT_EQ(answer->mimeType, "text/html");
    EXPECT_EQ(answer->text(), "Привет");
    EXPECT_EQ(server.lastRequest()->headers.get("Cookie"), "visit=1");
}

TEST(Loader, BrokenUTF8BecomesReplacementCharacters)
{
    LoadedResource resource;
    resource.body = "a\xFF\xC3z";
    EXPECT_EQ(resource.text(), "a\uFFFD\uFFFDz");
}

TEST(Loader, ACancelledLoadSaysNothing)
{
    Testing::HttpServer server;
    server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    ASSERT_TRUE(server.start());
    bool answered = false;
    auto loader = Loader::start(requestFor(server.url("/slow")), [&](LoadedResource) { answered = true; });
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return server.requestCount() == 1; }));
    loader->cancel();
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_FALSE(answered);
}

TEST(Loader, FilesAreReadFromDisk)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("loader");
    ASSERT_TRUE(Foundation::Data::fromString("<b>local</b>").writeToFile(dir + "/page.html", false));
    auto answer =
        load(Foundation::URLRequest::requestWithURL(Foundation::URL::fileURLWithPath(dir + "/page.html")));
    ASSERT_TRUE(answer && !answer->error);
    EXPECT_EQ(answer->mimeType, "text/html");
    EXPECT_EQ(answer->body, "<b>local</b>");

    auto missing =
        load(Foundation::URLRequest::requestWithURL(Foundation::URL::fileURLWithPath(dir + "/none.html")));
    ASSERT_TRUE(missing && missing->error);
    EXPECT_EQ(missing->error->code(), -1100);
}

// A body past the size limit is refused wherever it comes from (announced or only reached by
// a body without a length, a file, a data: address), the error naming the limit, in the one line
// the URL loading says of it; a load not done within the time limit fails as timed out, however
// steadily the server trickles.
TEST(Loader, BodiesPastTheSizeLimitAndLoadsPastTheTimeLimitFail)
{
    Testing::HttpServer server;
    server.on("GET", "/long", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(5000, 'x'), "text/html");
    });
    server.on("GET", "/chunked", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(5000, 'x'), "text/html");
        w.setChunked(100);
    });
    server.on("GET", "/trickle", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(std::string(100, 'x'), "text/html");
        w.setThrottle(1, 100ms);
    });
    ASSERT_TRUE(server.start());
    std::string file = Testing::TestEnvironment::makeTempDir("loader") + "/page.html";
    ASSERT_TRUE(Foundation::Data::fromString(std::string(5000, 'x')).writeToFile(file, true));

    WebKit::LoadLimits small{4096, 30s};
    for (const std::string& url : {server.url("/long"), server.url("/chunked"), "file://" + file,
                                   "data:text/html," + std::string(5000, 'x')}) {
        Testing::LogCapture log;
        auto answer = load(requestFor(url), small);
        EXPECT_EQ(log.count("URL loading: " + url + " is larger than the limit of 4096 bytes; refused"), 1u)
            << ::testing::PrintToString(log.lines());
        ASSERT_TRUE(answer && answer->error) << url;
        EXPECT_EQ(answer->error->code(), Foundation::URLErrorDataLengthExceedsMaximum) << url;
        EXPECT_EQ(answer->error->localizedDescription(),
                  "The document is larger than the web view's limit of 4096 bytes")
            << url;
    }
    auto within = load(requestFor(server.url("/long")), WebKit::LoadLimits{5000, 30s});
    ASSERT_TRUE(within);
    EXPECT_FALSE(within->error);
    EXPECT_EQ(within->body.size(), 5000u);

    auto slow = load(requestFor(server.url("/trickle")), WebKit::LoadLimits{4096, 500ms});
    ASSERT_TRUE(slow && slow->error);
    EXPECT_EQ(slow->error->code(), Foundation::URLErrorTimedOut);
}
