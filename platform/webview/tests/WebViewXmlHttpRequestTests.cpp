// XMLHttpRequest in pages a web view loads from a loopback server, with a second server as another
// origin: what a page's script reads of its answers and in what order it hears of them, what goes
// to another origin and what comes back from it (as browsers apply the answer's
// Access-Control-Allow-Origin, and ask that origin first with a preflight where they do), time-outs
// and abort(), synchronous
// requests, the addresses refused, and the bounds an ad's requests live within. What was sent is
// read from what the servers received; what the page saw, from the lines its script wrote down.
#include "platform/webview/WebView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/HTTPCookieStorage.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/Creatives.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace XhrTesting {

std::string replacedAll(std::string text, const std::string& what, const std::string& with)
{
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

void answer(Testing::HttpServer& server, const std::string& method, const std::string& path, std::string body,
            std::string type = "text/plain", std::vector<Testing::HttpHeaders::Field> fields = {})
{
    server.on(method, path, [=](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody(body, type);
        w.headers.append(fields);
    });
}

class XhrTest : public testing::Test {
protected:
    XhrTest()
    {
        EXPECT_TRUE(server.start());
        EXPECT_TRUE(other.start());
        server.on("GET", "/stall", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    }
    ~XhrTest() override { Foundation::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies(); }

    // Loads a page of `script` ("{other}" the other server's origin) with `say(text)` writing a line
    // down, and waits for its load.
    void show(const std::string& script, const WebKit::PageLimits& limits = {})
    {
        std::string page = "<html><body><script>var said = []; function say(s) { said.push(s) }\n" +
                           replacedAll(script, "{other}", other.origin()) + "</script></body></html>";
        server.on("GET", "/page", [page](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(page, "text/html");
            w.addCookie("seen=1; Path=/");
        });
        web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
        web->setPageLimits(limits);
        web->loadRequest(
            Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
            [&] { return web->mainFrame().page() && !web->isLoading(); }, 10s));
    }
    // The lines the page wrote, once it wrote `count` of them (10 s at most), joined by "|".
    std::string said(size_t count)
    {
        Foundation::RunLoop::main().runUntil([&] { return std::stoul("0" + eval("said.length")) >= count; },
                                             10s);
        return eval("said.join('|')");
    }
    std::string eval(const std::string& source)
    {
        return web->stringByEvaluatingJavaScriptFromString(source);
    }

    Testing::HttpServer server, other;
    std::shared_ptr<UIKit::WebView> web;
};

// An answer of the page's origin: the states and events in the order browsers give them, the
// answer's status and fields (the cookies never), and a request that carries what script set, the
// page as its referrer and the page's cookies, and no Origin for a GET.
TEST_F(XhrTest, AnAnswerOfThePagesOriginComesWithItsStatesAndEvents)
{
    answer(server, "GET", "/data", "{\"a\":1}", "application/json",
           {{"X-Custom", "yes"}, {"Set-Cookie", "more=2; Path=/"}});
    show("var x = new XMLHttpRequest(); say('new ' + x.readyState);"
         "x.onreadystatechange = function () { say('state ' + x.readyState + ' ' + x.status) };"
         "['loadstart', 'progress', 'load', 'error', 'loadend'].forEach(function (type) {"
         "  x.addEventListener(type, function (e) { say(type + ' ' + e.loaded) }) });"
         "x.onload = function () { var all = this.getAllResponseHeaders();"
         "  say([this.status, this.statusText, this.responseText, this.response, "
         "this.getResponseHeader('X-CUSTOM'),"
         "       this.getResponseHeader('set-cookie'), this.responseURL.replace(location.origin, '')].join(' "
         "'));"
         "  say(/^content-length: 7\\r\\n/.test(all) + ' ' + /\\r\\nx-custom: yes\\r\\n$/.test(all) + ' ' +"
         "      /cookie/i.test(all)) };"
         "x.open('get', '/data?q=1#part'); x.setRequestHeader('X-Token', 'a'); x.setRequestHeader('x-token', "
         "'b');"
         "x.setRequestHeader('Referer', 'http://elsewhere.test/'); x.setRequestHeader('Cookie', 'forged=1');"
         "x.send(); say('sent ' + x.readyState);");
    EXPECT_EQ(said(12),
              "new 0|state 1 0|loadstart 0|sent 1|state 2 200|state 3 200|progress 7|state 4 200|load 7|"
              "200 OK {\"a\":1} {\"a\":1} yes  /data?q=1|true true false|loadend 7");
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/data?q=1");
    EXPECT_EQ(request->header("X-Token"), "a, b");
    EXPECT_EQ(request->header("Referer"), server.url("/page"));
    EXPECT_EQ(request->header("Cookie"), "seen=1");
    EXPECT_EQ(request->header("User-Agent"), web->mainFrame().page()->settings().userAgent);
    EXPECT_FALSE(request->headers.has("Origin"));
    EXPECT_EQ(eval("document.cookie.split('; ').sort().join()"), "more=2,seen=1") << "its cookies stored";
}

struct MethodRow {
    const char* name;
    const char* script; // sends `x` and says what it read at its end
    const char* said;
    const char* received; // what the server received: method, content type, body
};

void PrintTo(const MethodRow& row, std::ostream* out)
{
    *out << row.name;
}

class XhrMethodTest : public XhrTest, public testing::WithParamInterface<MethodRow> {};

TEST_P(XhrMethodTest, SendsAndReadsAsBrowsersDo)
{
    server.on("*", "/echo", [](const Testing::HttpRequest& r, Testing::HttpResponse& w) {
        w.setBody(r.method + " " + r.header("Content-Type") + " " + r.body, "text/plain");
    });
    answer(server, "GET", "/json", "{\"list\":[1,2]}", "application/json; charset=utf-8");
    answer(server, "GET", "/broken", "{list", "application/json");
    answer(server, "GET", "/cp1251", "\xcf\xf0\xe8\xe2\xe5\xf2", "text/plain; charset=windows-1251");
    show(std::string("var x = new XMLHttpRequest(); x.onloadend = function () {"
                     " var read; try { read = x.responseText } catch (e) { read = e.name }"
                     " say([x.status, x.statusText, read].join(' ')) };") +
         GetParam().script);
    EXPECT_EQ(said(1), GetParam().said);
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method + " " + request->header("Content-Type") + " " + request->body,
              GetParam().received);
}

const MethodRow MethodRows[] = {
    {"PostOfText", "x.open('POST', '/echo'); x.send('a=1&b=ж');",
     "200 OK POST text/plain;charset=UTF-8 a=1&b=ж", "POST text/plain;charset=UTF-8 a=1&b=ж"},
    {"PostOfAForm",
     "x.open('POST', '/echo'); x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');"
     "x.send('a=1');",
     "200 OK POST application/x-www-form-urlencoded a=1", "POST application/x-www-form-urlencoded a=1"},
    {"PutOfThePagesOrigin", "x.open('put', '/echo'); x.send('v');", "200 OK PUT text/plain;charset=UTF-8 v",
     "PUT text/plain;charset=UTF-8 v"},
    {"GetSendsNoBody", "x.open('GET', '/echo'); x.send('ignored');", "200 OK GET  ", "GET  "},
    {"Head", "x.open('HEAD', '/echo'); x.send();", "200 OK ", "HEAD  "},
    {"JsonAsItsResponse",
     "x.open('GET', '/json'); x.responseType = 'json'; x.onload = function () {"
     " say([x.response.list[1], x.response === x.response, x.responseType].join(' ')) }; x.send();",
     "2 true json|200 OK InvalidStateError", "GET  "},
    {"JsonThatIsNot",
     "x.open('GET', '/broken'); x.responseType = 'json'; x.onload = function () { say(String(x.response)) };"
     "x.send();",
     "null|200 OK InvalidStateError", "GET  "},
    {"ATypeItCannotGiveIsIgnored", "x.responseType = 'arraybuffer'; x.open('GET', '/json'); x.send();",
     "200 OK {\"list\":[1,2]}", "GET  "},
    {"TextInItsCharset", "x.open('GET', '/cp1251'); x.send();", "200 OK Привет", "GET  "},
    {"NotFoundIsAnAnswer", "x.open('GET', '/missing'); x.send();", "404 Not Found Not Found\n", "GET  "},
};

INSTANTIATE_TEST_SUITE_P(Rows, XhrMethodTest, testing::ValuesIn(MethodRows),
                         [](const testing::TestParamInfo<MethodRow>& info) { return info.param.name; });

struct OtherOriginRow {
    const char* name;
    const char* script; // sends `x`, to the other origin ("{other}") or through a redirect
    std::vector<std::pair<std::string, std::string>> answerFields; // "{origin}": the page's
    bool readable;
    bool sent;
    bool cookies;                       // the request carried the page's cookies
    const char* fields = "text/plain "; // Content-Type and X-Secret as the page reads them
    bool fromThePage = true;            // the page sent it there (not a redirect): it names the page's origin
};

void PrintTo(const OtherOriginRow& row, std::ostream* out)
{
    *out << row.name;
}

class XhrOtherOriginTest : public XhrTest, public testing::WithParamInterface<OtherOriginRow> {};

// A request to another origin that needs no leave of that origin first goes at once, names the
// page's origin and carries the page's cookies only with withCredentials; its answer is the page's
// only when it says so, and then only the fields it lets the page see. Else the page sees a network
// error and nothing of the answer, and the console says so once.
TEST_P(XhrOtherOriginTest, IsReadOnlyWhenTheAnswerLetsThePage)
{
    const OtherOriginRow& row = GetParam();
    other.on("*", "/data",
             [&row, origin = server.origin()](const Testing::HttpRequest&, Testing::HttpResponse& w) {
                 w.setBody("secret", "text/plain");
                 w.headers.add("X-Secret", "hidden");
                 for (const auto& [name, value] : row.answerFields)
                     w.headers.add(name, replacedAll(value, "{origin}", origin));
             });
    server.on("GET", "/hop", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.redirect(302, other.url("/data"));
    });
    Testing::LogCapture log;
    show(std::string("var x = new XMLHttpRequest();"
                     "x.onloadend = function () { say([x.readyState, x.status, x.responseText,"
                     " x.getResponseHeader('Content-Type'), x.getResponseHeader('X-Secret')].join(' ')) };"
                     "x.onerror = function () { say('error') };") +
         row.script);
    EXPECT_EQ(said(row.readable ? 1 : 2),
              row.readable ? std::string("4 200 secret ") + row.fields : std::string("error|4 0   "));
    ASSERT_EQ(other.requestCount(), row.sent ? 1u : 0u) << "sent there";
    if (row.sent && row.fromThePage) {
        auto request = other.lastRequest();
        EXPECT_EQ(request->header("Origin"), server.origin());
        EXPECT_EQ(request->headers.has("Cookie"), row.cookies);
    }
    if (!row.readable) {
        // A page that keeps trying hears the console's word once.
        eval(replacedAll(std::string("for (var i = 0; i < 3; i++) { var x = new XMLHttpRequest(); ") +
                             row.script + " }",
                         "{other}", other.origin()));
        Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
        EXPECT_EQ(log.count("Access to XMLHttpRequest at"), 1u);
    }
}

const OtherOriginRow OtherOriginRows[] = {
    {"WithoutTheField", "x.open('GET', '{other}/data'); x.send();", {}, false, true, false},
    {"AnyOrigin",
     "x.open('GET', '{other}/data'); x.send();",
     {{"Access-Control-Allow-Origin", "*"}},
     true,
     true,
     false},
    {"ThePagesOriginWithAFieldExposed",
     "x.open('GET', '{other}/data'); x.send();",
     {{"Access-Control-Allow-Origin", "{origin}"}, {"Access-Control-Expose-Headers", "X-Other, x-secret"}},
     true,
     true,
     false,
     "text/plain hidden"},
    {"AnotherOrigin",
     "x.open('GET', '{other}/data'); x.send();",
     {{"Access-Control-Allow-Origin", "http://elsewhere.test"}},
     false,
     true,
     false},
    {"AnyOriginIsNotEnoughWithCredentials",
     "x.open('GET', '{other}/data'); x.withCredentials = true; x.send();",
     {{"Access-Control-Allow-Origin", "*"}},
     false,
     true,
     true},
    {"CredentialsAllowed",
     "x.open('GET', '{other}/data'); x.withCredentials = true; x.send();",
     {{"Access-Control-Allow-Origin", "{origin}"}, {"Access-Control-Allow-Credentials", "true"}},
     true,
     true,
     true},
    {"SimplePost",
     "x.open('POST', '{other}/data'); x.send('a');",
     {{"Access-Control-Allow-Origin", "*"}},
     true,
     true,
     false},
    {"RedirectedThere", "x.open('GET', '/hop'); x.send();", {}, false, true, false, "", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, XhrOtherOriginTest, testing::ValuesIn(OtherOriginRows),
                         [](const testing::TestParamInfo<OtherOriginRow>& info) { return info.param.name; });

struct PreflightRow {
    const char* name;
    const char* script; // sends `x` to the other origin ("{other}/data")
    int status;         // of the answer to the preflight
    std::vector<std::pair<std::string, std::string>> answerFields; // "{origin}": the page's
    bool allowed;
    const char* method;  // the method the preflight names
    const char* headers; // the header fields it names ("" for none)
};

void PrintTo(const PreflightRow& row, std::ostream* out)
{
    *out << row.name;
}

class XhrPreflightTest : public XhrTest, public testing::WithParamInterface<PreflightRow> {};

// A request to another origin that no form could send asks that origin first: an OPTIONS request
// naming its method and header fields, with the page's origin and without cookies or a body. It goes
// only when the answer allows its method and fields for the page's origin; else the page sees a
// network error, nothing but the preflight reached the server, and the console says so once.
TEST_P(XhrPreflightTest, TheRequestGoesOnlyWithTheLeaveOfItsPreflight)
{
    const PreflightRow& row = GetParam();
    other.on("*", "/data",
             [&row, origin = server.origin()](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
                 if (request.method == "OPTIONS") {
                     w.status = row.status;
                     for (const auto& [name, value] : row.answerFields)
                         w.headers.add(name, replacedAll(value, "{origin}", origin));
                     return;
                 }
                 w.setBody("secret", "text/plain");
                 w.headers.add("Access-Control-Allow-Origin", origin);
                 w.headers.add("Access-Control-Allow-Credentials", "true");
             });
    Testing::LogCapture log;
    show(std::string("var x = new XMLHttpRequest();"
                     "x.onloadend = function () { say(x.status + ' ' + x.responseText) };"
                     "x.onerror = function () { say('error') };") +
         row.script);
    EXPECT_EQ(said(row.allowed ? 1 : 2), row.allowed ? "200 secret" : "error|0 ");
    auto requests = other.requests();
    ASSERT_EQ(requests.size(), row.allowed ? 2u : 1u);
    const Testing::HttpRequest& preflight = requests[0];
    EXPECT_EQ(preflight.method, "OPTIONS");
    EXPECT_EQ(preflight.target, "/data");
    EXPECT_EQ(preflight.header("Access-Control-Request-Method"), row.method);
    EXPECT_EQ(preflight.headers.has("Access-Control-Request-Headers"), *row.headers != 0);
    EXPECT_EQ(preflight.header("Access-Control-Request-Headers"), row.headers);
    EXPECT_EQ(preflight.header("Origin"), server.origin());
    EXPECT_EQ(preflight.header("Accept"), "*/*");
    EXPECT_FALSE(preflight.headers.has("Cookie"));
    EXPECT_EQ(preflight.bodyLength, 0u);
    if (row.allowed) {
        EXPECT_EQ(requests[1].method, row.method);
        return;
    }
    eval(replacedAll(std::string("for (var i = 0; i < 3; i++) { var x = new XMLHttpRequest(); ") +
                         row.script + " }",
                     "{other}", other.origin()));
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil([&] { return other.requestCount() >= 4; }, 5s));
    Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(log.count("has been blocked: the answer to its preflight"), 1u);
    for (const auto& request : other.requests())
        EXPECT_EQ(request.method, "OPTIONS");
}

const PreflightRow PreflightRows[] = {
    {"JsonPosted",
     "x.open('POST', '{other}/data'); x.setRequestHeader('Content-Type', 'application/json'); x.send('{}');",
     200,
     {{"Access-Control-Allow-Origin", "{origin}"}, {"Access-Control-Allow-Headers", "Content-Type"}},
     true,
     "POST",
     "content-type"},
    {"PutWithItsFieldsNamedSortedInLowerCase",
     "x.open('PUT', '{other}/data'); x.setRequestHeader('X-b', '1'); x.setRequestHeader('X-A', '2');"
     "x.setRequestHeader('Accept', 'text/plain'); x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "{origin}"},
      {"Access-Control-Allow-Methods", "GET, PUT"},
      {"Access-Control-Allow-Headers", "x-a, X-B"}},
     true,
     "PUT",
     "x-a,x-b"},
    {"WildcardsAndAnySuccess",
     "x.open('DELETE', '{other}/data'); x.setRequestHeader('X-Token', 't'); x.send();",
     204,
     {{"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Allow-Methods", "*"},
      {"Access-Control-Allow-Headers", "*"}},
     true,
     "DELETE",
     "x-token"},
    {"Synchronous",
     "x.open('PUT', '{other}/data', false); x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Allow-Methods", "PUT"}},
     true,
     "PUT",
     ""},
    {"CredentialsAllowed",
     "x.open('PUT', '{other}/data'); x.withCredentials = true; x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "{origin}"},
      {"Access-Control-Allow-Credentials", "true"},
      {"Access-Control-Allow-Methods", "PUT"}},
     true,
     "PUT",
     ""},
    {"WildcardsDoNotCoverCredentials",
     "x.open('PUT', '{other}/data'); x.withCredentials = true; x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "{origin}"},
      {"Access-Control-Allow-Credentials", "true"},
      {"Access-Control-Allow-Methods", "*"}},
     false,
     "PUT",
     ""},
    {"CredentialsNotAllowed",
     "x.open('PUT', '{other}/data'); x.withCredentials = true; x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "{origin}"}, {"Access-Control-Allow-Methods", "PUT"}},
     false,
     "PUT",
     ""},
    {"MethodNotAllowed",
     "x.open('PUT', '{other}/data'); x.send('a');",
     200,
     {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Allow-Methods", "GET, POST"}},
     false,
     "PUT",
     ""},
    {"FieldNotAllowed",
     "x.open('GET', '{other}/data'); x.setRequestHeader('X-Requested-With', 'XMLHttpRequest'); x.send();",
     200,
     {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Allow-Headers", "X-Other"}},
     false,
     "GET",
     "x-requested-with"},
    {"AuthorizationIsNotCoveredByAWildcard",
     "x.open('GET', '{other}/data'); x.setRequestHeader('Authorization', 'Bearer t'); x.send();",
     200,
     {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Allow-Headers", "*"}},
     false,
     "GET",
     "authorization"},
    {"NoLeaveForThePagesOrigin",
     "x.open('PUT', '{other}/data'); x.send('a');",
     200,
     {{"Access-Control-Allow-Methods", "PUT"}},
     false,
     "PUT",
     ""},
    {"NotASuccess",
     "x.open('PUT', '{other}/data'); x.send('a');",
     403,
     {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Allow-Methods", "PUT"}},
     false,
     "PUT",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, XhrPreflightTest, testing::ValuesIn(PreflightRows),
                         [](const testing::TestParamInfo<PreflightRow>& info) { return info.param.name; });

// A leave is remembered for the page's origin and the address as long as the answer says (5 s when
// it says nothing, 10 minutes at most, never when it says 0): the same request within it goes
// without asking again.
TEST_F(XhrTest, APreflightsLeaveIsRememberedAsLongAsItsAnswerSays)
{
    Testing::ManualClock clock;
    struct Case {
        const char* path;
        const char* maxAge;                // none when empty
        double stillRemembered, forgotten; // seconds after the first request
    };
    const Case cases[] = {{"/said-nothing", "", 4.5, 5.5},
                          {"/a-day", "86400", 599, 601},
                          {"/never", "0", -1, 0},
                          {"/unreadable", "soon", 4.5, 5.5}};
    for (const Case& c : cases)
        other.on(
            "*", c.path,
            [&c, origin = server.origin()](const Testing::HttpRequest& request, Testing::HttpResponse& w) {
                w.headers.add("Access-Control-Allow-Origin", origin);
                if (request.method != "OPTIONS")
                    return w.setBody("ok", "text/plain");
                w.headers.add("Access-Control-Allow-Methods", "PUT");
                if (*c.maxAge)
                    w.headers.add("Access-Control-Max-Age", c.maxAge);
            });
    show("function send(path) { var x = new XMLHttpRequest(); x.open('PUT', '{other}' + path);"
         " x.onloadend = function () { say(x.status) }; x.send('a') }");
    auto preflights = [&](const char* path) {
        size_t count = 0;
        for (const auto& request : other.requests())
            count += request.method == "OPTIONS" && request.target == path;
        return count;
    };
    auto sendOnce = [&](const char* path) {
        eval("said = []; send('" + std::string(path) + "')");
        EXPECT_EQ(said(1), "200") << path;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const double began = Foundation::Clock::monotonic();
        auto at = [&](double seconds) { clock.advance(began + seconds - Foundation::Clock::monotonic()); };
        sendOnce(c.path);
        EXPECT_EQ(preflights(c.path), 1u);
        if (c.stillRemembered >= 0) {
            at(c.stillRemembered);
            sendOnce(c.path);
            EXPECT_EQ(preflights(c.path), 1u) << "remembered";
        }
        at(c.forgotten);
        sendOnce(c.path);
        EXPECT_EQ(preflights(c.path), 2u) << "asked again";
    }
}

// A request of the page's own origin is never pre-checked, whatever its method and fields.
TEST_F(XhrTest, ARequestOfThePagesOriginIsNeverPreChecked)
{
    answer(server, "PUT", "/data", "ok");
    show("var x = new XMLHttpRequest(); x.onloadend = function () { say(x.status) }; x.open('PUT', '/data');"
         "x.setRequestHeader('Content-Type', 'application/json'); x.setRequestHeader('X-Token', 't');"
         "x.send('{}');");
    EXPECT_EQ(said(1), "200");
    for (const auto& request : server.requests())
        EXPECT_NE(request.method, "OPTIONS");
}

// A request's own time-out and abort(): the request ends as a network error with the events
// browsers fire, and nothing of it comes later; the object can be sent again.
TEST_F(XhrTest, ATimeOutOrAnAbortEndsTheRequest)
{
    answer(server, "GET", "/data", "fine");
    show("var x = new XMLHttpRequest();"
         "['readystatechange', 'load', 'error', 'abort', 'timeout', 'loadend'].forEach(function (type) {"
         "  x.addEventListener(type, function () { say(type + ' ' + x.readyState + ' ' + x.status) }) });"
         "x.open('GET', '/stall'); x.timeout = 100; x.send();");
    EXPECT_EQ(said(4), "readystatechange 1 0|readystatechange 4 0|timeout 4 0|loadend 4 0");
    eval("said = []; x.timeout = 0; x.open('GET', '/stall'); x.send(); x.abort(); say('after ' + "
         "x.readyState);"
         "x.open('GET', '/data'); x.send();");
    EXPECT_EQ(said(11), "readystatechange 1 0|readystatechange 4 0|abort 4 0|loadend 4 0|after 0|"
                        "readystatechange 1 0|readystatechange 2 200|readystatechange 3 200|"
                        "readystatechange 4 200|load 4 200|loadend 4 200");
    EXPECT_EQ(eval("x.responseText"), "fine");
    // Misuse is told as browsers tell it.
    EXPECT_EQ(eval("var y = new XMLHttpRequest(), n = [];"
                   "try { y.send() } catch (e) { n.push(e.name + ' ' + e.code) }"
                   "try { y.open('TRACE', '/data') } catch (e) { n.push(e.name) }"
                   "try { y.open('GET', '/data', false); y.timeout = 5 } catch (e) { n.push(e.name) }"
                   "y.open('GET', '/data'); y.send();"
                   "try { y.setRequestHeader('A', 'b') } catch (e) { n.push(e.name) }"
                   "try { y.withCredentials = true } catch (e) { n.push(e.name) }"
                   "try { XMLHttpRequest() } catch (e) { n.push(e.name) } n.join()"),
              "InvalidStateError "
              "11,SecurityError,InvalidAccessError,InvalidStateError,InvalidStateError,TypeError");
}

// A synchronous request answers before send() returns, its events fired by then; one that fails
// throws a NetworkError.
TEST_F(XhrTest, ASynchronousRequestAnswersBeforeSendReturns)
{
    answer(server, "GET", "/data", "now");
    show("var x = new XMLHttpRequest(); x.onreadystatechange = function () { say('state ' + x.readyState) };"
         "x.onload = function () { say('load') }; x.open('GET', '/data', false); x.send();"
         "say(x.status + ' ' + x.responseText);"
         "try { x.open('GET', '{other}/data', false); x.send() } catch (e) { say(e.name + ' ' + e.code) }"
         "try { x.open('GET', 'file:///etc/hostname', false); x.send() } catch (e) { say(e.name) }");
    EXPECT_EQ(eval("said.join('|')"),
              "state 1|state 4|load|200 now|state 1|NetworkError 19|state 1|NetworkError");
}

// What is not an http, https or data address is refused, and nothing is read.
TEST_F(XhrTest, OnlyHttpHttpsAndDataAddressesLoad)
{
    show("['file:///etc/hostname', 'about:blank', 'ftp://127.0.0.1/x', 'javascript:1', "
         "'data:text/plain,hi%21']"
         ".forEach(function (url) { var x = new XMLHttpRequest(); x.open('GET', url);"
         " x.onloadend = function () { say(url.split(':')[0] + ' ' + x.status + ' ' + x.responseText + ' ' +"
         " x.getResponseHeader('content-type')) }; x.send() });");
    EXPECT_EQ(said(5), "file 0  null|about 0  null|ftp 0  null|javascript 0  null|data 200 hi! text/plain");
}

// An ad's pages have at most so many requests under way and send at most so many within the window:
// past either a request fails at once, nothing is sent, and the log says so once.
TEST_F(XhrTest, AnAdsRequestsAreBoundedAtOnceAndWithinTheWindow)
{
    Testing::ManualClock clock;
    Testing::LogCapture log;
    answer(server, "GET", "/data", "ok");
    WebKit::PageLimits limits;
    limits.requestsAtATime = 3;
    limits.requestsPerWindow = 6;
    show("function send(path) { var x = new XMLHttpRequest(); x.open('GET', path);"
         " x.onloadend = function () { say(path + ' ' + x.status) }; x.send(); return x }"
         "var held = []; for (var i = 0; i < 5; i++) held.push(send('/stall'));",
         limits);
    EXPECT_EQ(said(2), "/stall 0|/stall 0");
    EXPECT_TRUE(server.waitForRequests(4, 5s)); // the page and three requests
    Foundation::RunLoop::main().runUntil([] { return false; }, 200ms);
    EXPECT_EQ(server.requestCount(), 4u);
    // Those under way ended, three more go within the window; the rest wait for its end.
    eval("said = []; held.forEach(function (x) { x.abort() }); said = [];"
         "for (var i = 0; i < 5; i++) send('/data')");
    EXPECT_EQ(said(5), "/data 0|/data 0|/data 200|/data 200|/data 200");
    EXPECT_EQ(log.count("its pages' requests (XMLHttpRequest) are refused while"), 1u);
    clock.advance(10);
    eval("said = []; send('/data')");
    EXPECT_EQ(said(1), "/data 200");
}

// What requests send and receive counts in the ad's loads: a page past them is stopped with its
// tree; an answer past the size of one load fails alone.
TEST_F(XhrTest, AnswersCountInTheAdsLoads)
{
    Testing::LogCapture log;
    answer(server, "GET", "/big", std::string(600u << 10, 'x'));
    answer(server, "GET", "/huge", std::string((1u << 20) + 1, 'x'));
    WebKit::PageLimits limits;
    limits.tree.loadBytes = 1u << 20;
    show("function send(path) { var x = new XMLHttpRequest(); x.open('GET', path);"
         " x.onloadend = function () { say(path + ' ' + x.status + ' ' + x.responseText.length) }; x.send() }"
         "send('/huge');",
         limits);
    EXPECT_EQ(said(1), "/huge 0 0");
    eval("send('/big')");
    EXPECT_EQ(said(2), "/huge 0 0|/big 200 614400");
    eval("send('/big')");
    EXPECT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return log.contains("its scripts and timers are stopped: its pages loaded more than 1 MB"); },
        10s));
}

// The libraries creatives are written with ask through XMLHttpRequest: jQuery's and Zepto's $.ajax
// read a JSON file of the ad's own origin as JSON, and a file of another origin that does not let
// the page read it reaches their error callback, nothing of it read.
class XhrLibraryTest : public XhrTest, public testing::WithParamInterface<Testing::Creatives::Library> {};

TEST_P(XhrLibraryTest, AjaxReadsAJsonFileOfTheAdsOriginAndFailsOneOfAnotherThatDoesNotAllowIt)
{
    const std::string library = Testing::Creatives::script(GetParam());
    ASSERT_FALSE(library.empty());
    answer(server, "GET", "/library.js", library, "application/javascript");
    answer(server, "GET", "/offers.json", R"({"offers":[{"title":"Сезон 2","price":299}]})",
           "application/json");
    answer(other, "GET", "/offers.json", R"({"offers":[]})", "application/json");
    const std::string script = "var said = []; function say(s) { said.push(s) }"
                               "function ask(url, name) { $.ajax({ url: url, dataType: 'json',"
                               "  success: function (data) { say(name + ' ' + data.offers.length + ' ' + "
                               "data.offers[0].title + ' ' +"
                               "    (data.offers[0].price + 1)) },"
                               "  error: function (xhr, status) { say(name + ' error ' + status) } }) }"
                               "$(function () { ask('/offers.json', 'own'); ask('" +
                               other.url("/offers.json") + "', 'other') });";
    const std::string page = "<html><head><script src=\"/library.js\"></script></head><body><script>" +
                             script + "</script></body></html>";
    answer(server, "GET", "/page", page, "text/html");
    web = Foundation::Object::create<UIKit::WebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->loadRequest(
        Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(server.url("/page"))));
    ASSERT_TRUE(Foundation::RunLoop::main().runUntil(
        [&] { return web->mainFrame().page() && !web->isLoading(); }, 20s));
    Foundation::RunLoop::main().runUntil([&] { return std::stoul("0" + eval("said.length")) >= 2; }, 20s);
    std::string lines = eval("said.sort().join('|')");
    // Zepto calls any failure with no status an abort, in browsers too.
    const std::string failure = Testing::Creatives::isJQuery(GetParam()) ? "error" : "abort";
    EXPECT_EQ(lines, "other error " + failure + "|own 1 Сезон 2 300") << Testing::Creatives::name(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Libraries, XhrLibraryTest, testing::ValuesIn(Testing::Creatives::All),
                         [](const testing::TestParamInfo<Testing::Creatives::Library>& info) {
                             std::string name = Testing::Creatives::name(info.param);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace XhrTesting
