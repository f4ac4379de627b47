// Redirects: which answers are followed and how (method, body), what goes to another origin
// (cookies and credentials stay with their host), addresses that are refused, the limit of
// five, and a receiver that decides where to go.
#include "libs/http/HttpFormDataRequest.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "platform/network/HTTPCookieStorage.h"
#include "testing/HttpServer.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

class HttpRequestRedirectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("*", "/target",
                  [](const ServerRequest& r, HttpResponse& w) { w.setBody(r.method + ":" + r.body); });
        server.onPrefix("*", "/to/", [](const ServerRequest& r, HttpResponse& w) {
            // /to/<status>/<location...>
            auto rest = r.path.substr(4);
            auto slash = rest.find('/');
            w.redirect(std::stoi(rest.substr(0, slash)), unescape(rest.substr(slash + 1)));
        });
        server.onPrefix("GET", "/chain/", [](const ServerRequest& r, HttpResponse& w) {
            int left = std::stoi(r.path.substr(7));
            if (left == 0)
                w.setBody("end of chain");
            else
                w.redirect(302, "/chain/" + std::to_string(left - 1));
        });
        server.on("GET", "/dir/relative",
                  [](const ServerRequest&, HttpResponse& w) { w.redirect(302, "../target"); });
        server.on("GET", "/login", [](const ServerRequest&, HttpResponse& w) {
            w.addCookie("session=abc; Path=/");
            w.setBody("in");
        });
        ASSERT_TRUE(server.start());
    }

    static std::string unescape(std::string text)
    {
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"%3A", ":"}, {"%2F", "/"}, {"%3F", "?"}}) {
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from))
                text.replace(at, from.size(), to);
        }
        return text;
    }
    static std::string escape(std::string text)
    {
        std::string out;
        for (char c : text)
            out += c == ':' ? "%3A" : c == '/' ? "%2F" : c == '?' ? "%3F" : std::string(1, c);
        return out;
    }

    std::string redirecting(int status, const std::string& location, const std::string& host = "127.0.0.1")
    {
        return server.url("/to/" + std::to_string(status) + "/" + escape(location), host);
    }

    std::shared_ptr<HttpRequest> run(const std::shared_ptr<HttpRequest>& request)
    {
        recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder);
        request->startAsynchronous();
        EXPECT_TRUE(runUntilDone(*recorder));
        return request;
    }

    HttpServer server;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(HttpRequestRedirectTest, MethodAndBodyFollowTheStatus)
{
    struct Case {
        int status;
        bool rfc2616;
        std::string answer;
    };
    std::vector<Case> cases = {
        {301, false, "GET:"},    {302, false, "GET:"},    {303, false, "GET:"}, {307, false, "POST:q=1"},
        {301, true, "POST:q=1"}, {302, true, "POST:q=1"}, {303, true, "GET:"},
    };
    for (const auto& c : cases) {
        auto request = HttpRequest::requestWithURL(urlOf(redirecting(c.status, server.url("/target"))));
        request->setRequestMethod("POST");
        request->appendPostData(Data::fromString("q=1"));
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        run(request);
        std::string label = std::to_string(c.status) + (c.rfc2616 ? " rfc" : "");
        EXPECT_EQ(recorder->finished, 1) << label;
        EXPECT_EQ(request->responseString(), c.answer) << label;
        EXPECT_EQ(request->redirectCount(), 1) << label;
        EXPECT_EQ(request->url()->absoluteString(), server.url("/target")) << label;
        EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "redirected"), 1) << label;
        EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "started"), 2) << label;
    }
}

TEST_F(HttpRequestRedirectTest, AFormBodyStreamedFromDiskGoesOutAgainWhenTheMethodIsKept)
{
    struct Case {
        int status;
        bool rfc2616;
        bool keepsBody;
    };
    const Case cases[] = {
        {307, false, true}, {301, true, true}, {302, true, true}, {301, false, false}, {302, false, false}};
    auto& files = FileManager::defaultManager();
    const std::string temporary = FileManager::temporaryDirectory();
    for (const auto& c : cases) {
        std::string label = std::to_string(c.status) + (c.rfc2616 ? " rfc" : "");
        server.clearRequests();
        auto before = files.contentsOfDirectoryAtPath(temporary).value_or(std::vector<std::string>{});
        auto request =
            HttpFormDataRequest::requestWithURL(urlOf(redirecting(c.status, server.url("/target"))));
        request->addPostValue("value", "field");
        request->addData(Data::fromString(std::string(70000, 'd')), "part");
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        request->setTimeOutSeconds(3);
        run(request);
        EXPECT_EQ(recorder->finished, 1) << label;
        auto received = server.requests();
        ASSERT_EQ(received.size(), 2u) << label;
        const std::string& sent = received[0].body;
        ASSERT_GT(sent.size(), 70000u) << label;
        if (c.keepsBody) {
            EXPECT_EQ(received[1].method, "POST") << label;
            EXPECT_TRUE(received[1].body == sent) << label << ": " << received[1].bodyLength << " bytes";
            EXPECT_EQ(received[1].header("Content-Length"), std::to_string(sent.size())) << label;
        } else {
            EXPECT_EQ(request->responseString(), "GET:") << label;
            EXPECT_FALSE(received[1].headers.has("Content-Length")) << label;
        }
        // The body file lived as long as the request needed it, and no longer.
        EXPECT_EQ(files.contentsOfDirectoryAtPath(temporary).value_or(std::vector<std::string>{}), before)
            << label;
    }
}

TEST_F(HttpRequestRedirectTest, OnlyTheFourRedirectCodesAreFollowed)
{
    for (int status : {300, 304, 305, 308}) {
        auto request = HttpRequest::requestWithURL(urlOf(redirecting(status, server.url("/target"))));
        run(request);
        EXPECT_EQ(request->responseStatusCode(), status);
        EXPECT_EQ(request->redirectCount(), 0);
    }
    auto notFollowing = HttpRequest::requestWithURL(urlOf(redirecting(302, server.url("/target"))));
    notFollowing->setShouldRedirect(false);
    run(notFollowing);
    EXPECT_EQ(notFollowing->responseStatusCode(), 302);
    EXPECT_EQ(recorder->finished, 1);
}

TEST_F(HttpRequestRedirectTest, ARelativeLocationIsResolvedAgainstTheCurrentAddress)
{
    auto request = run(HttpRequest::requestWithURL(urlOf(server.url("/dir/relative"))));
    EXPECT_EQ(request->responseString(), "GET:");
    EXPECT_EQ(request->url()->absoluteString(), server.url("/target"));
    EXPECT_EQ(request->originalURL()->absoluteString(), server.url("/dir/relative"));
}

TEST_F(HttpRequestRedirectTest, FiveRedirectsAreFollowedAndTheSixthFails)
{
    auto five = run(HttpRequest::requestWithURL(urlOf(server.url("/chain/5"))));
    EXPECT_EQ(five->responseString(), "end of chain");
    EXPECT_EQ(five->redirectCount(), 5);

    auto six = run(HttpRequest::requestWithURL(urlOf(server.url("/chain/6"))));
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(six->error());
    EXPECT_EQ(six->error()->code(), HttpRequestTooManyRedirectsError);
    EXPECT_EQ(six->error()->localizedDescription(),
              "The request failed because it redirected too many times");
}

TEST_F(HttpRequestRedirectTest, OnlyWebAddressesAreFollowed)
{
    for (std::string location : {"file:///etc/passwd", "ftp://127.0.0.1/file", "javascript:alert(1)"}) {
        auto request = run(HttpRequest::requestWithURL(urlOf(redirecting(302, location))));
        EXPECT_EQ(recorder->failed, 1) << location;
        ASSERT_TRUE(request->error()) << location;
        EXPECT_EQ(request->error()->code(), HttpRequestUnableToCreateRequestError) << location;
        EXPECT_EQ(server.requestCount(), 1u) << location;
        server.clearRequests();
    }
}

TEST_F(HttpRequestRedirectTest, CookiesAndCredentialsStayWithTheirOrigin)
{
    // A session cookie for 127.0.0.1, and one for localhost: the same server under two names.
    run(HttpRequest::requestWithURL(urlOf(server.url("/login"))));
    HTTPCookieStorage::sharedHTTPCookieStorage().setCookie(
        HTTPCookie::cookieWithProperties(Dictionary{{HTTPCookieName, Value("other")},
                                                    {HTTPCookieValue, Value("xyz")},
                                                    {HTTPCookieDomain, Value("localhost")},
                                                    {HTTPCookiePath, Value("/")}}));

    struct Case {
        int status;
        std::string host; // of the target
        bool sameOrigin;
    };
    std::vector<Case> cases = {{307, "127.0.0.1", true},
                               {307, "localhost", false},
                               {302, "127.0.0.1", true},
                               {302, "localhost", false}};
    for (const auto& c : cases) {
        server.clearRequests();
        auto request =
            HttpRequest::requestWithURL(urlOf(redirecting(c.status, server.url("/target", c.host))));
        request->setUsername("user");
        request->setPassword("secret");
        request->setAuthenticationScheme("Basic");
        request->addRequestHeader("X-Kept", "yes");
        run(request);
        std::string label = std::to_string(c.status) + " to " + c.host;
        ASSERT_EQ(recorder->finished, 1) << label;
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u) << label;
        EXPECT_EQ(requests[0].header("Authorization"), "Basic dXNlcjpzZWNyZXQ=") << label;
        EXPECT_EQ(requests[0].header("Cookie"), "session=abc") << label;
        const auto& followed = requests[1];
        if (c.sameOrigin) {
            EXPECT_EQ(followed.header("Authorization"), "Basic dXNlcjpzZWNyZXQ=") << label;
            EXPECT_EQ(followed.header("Cookie"), "session=abc") << label;
        } else {
            EXPECT_FALSE(followed.headers.has("Authorization")) << label;
            EXPECT_EQ(followed.header("Cookie"), "other=xyz") << label;
        }
        // A kept method keeps the owner's other headers; a GET starts its headers afresh.
        EXPECT_EQ(followed.header("X-Kept"), c.status == 307 ? "yes" : "") << label;
    }
}

TEST_F(HttpRequestRedirectTest, AReceiverThatDecidesIsAskedAndTheRequestWaits)
{
    auto request = HttpRequest::requestWithURL(urlOf(redirecting(302, server.url("/elsewhere"))));
    recorder = std::make_shared<Recorder>();
    recorder->decidesRedirects = true;
    request->setDelegate(recorder);
    request->startAsynchronous();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !recorder->redirectQuestions.empty(); },
                                         std::chrono::seconds(10)));
    EXPECT_EQ(recorder->redirectQuestions.at(0).absoluteString(), server.url("/elsewhere"));
    settle(std::chrono::milliseconds(100));
    EXPECT_FALSE(recorder->done());
    EXPECT_TRUE(request->inProgress());
    EXPECT_EQ(server.requestCount(), 1u);

    request->redirectToURL(urlOf(server.url("/target")));
    ASSERT_TRUE(runUntilDone(*recorder));
    EXPECT_EQ(request->responseString(), "GET:");
    EXPECT_EQ(request->redirectCount(), 1);
}

} // namespace
