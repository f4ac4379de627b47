#include "platform/webview/WebView.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/network/URLError.h"
#include "platform/system/DeviceProfile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/KeyboardWindow.h"
#include "platform/uikit/Painter.h"
#include "platform/uikit/TouchDriver.h"
#include "platform/uikit/TreeDump.h"
#include "platform/uikit/Window.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/Element.h"
#include "platform/webkit/Loader.h"
#include "platform/webkit/Page.h"
#include "platform/webkit/WebFrame.h"

#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace UIKit;
using namespace std::chrono_literals;
using CoreGraphics::Rect;

namespace {

// Writes down what the web view asks and tells, in order: "offer <url> <type>", "start",
// "finish", "fail <code>".
struct Recorder : WebViewDelegate {
    std::vector<std::string> events;
    std::string injectOnStart; // evaluated in the page as each load starts
    std::vector<Foundation::URLRequestPtr> offered;
    std::vector<Foundation::ErrorPtr> errors;
    std::function<bool(const std::string& url)> allow = [](const std::string&) { return true; };
    // For each address offered, in order: whether the view's own main page started it, and
    // whether it navigates the main frame.
    std::map<std::string, std::vector<bool>> byOwnMainPage;
    std::map<std::string, std::vector<bool>> ofMainFrame;
    // For each address offered, whether a child frame's page asked for it as a new window.
    std::map<std::string, std::vector<bool>> fromChildFrame;
    // For each finish, whether the view was still loading something (another frame).
    std::vector<bool> loadingAtFinish;

    bool webViewShouldStartLoadWithRequest(WebView& webView, const Foundation::URLRequestPtr& request,
                                           WebViewNavigationType type) override
    {
        std::string url = request->url()->absoluteString();
        offered.push_back(request);
        byOwnMainPage[url].push_back(webView.isStartedByOwnMainPage(request));
        ofMainFrame[url].push_back(webView.isMainFrameNavigation(request));
        fromChildFrame[url].push_back(webView.isNewWindowFromChildFrame(request));
        events.push_back("offer " + url + " " + std::to_string(int(type)));
        return allow(url);
    }
    void webViewDidStartLoad(WebView& webView) override
    {
        events.push_back("start");
        if (!injectOnStart.empty())
            webView.stringByEvaluatingJavaScriptFromString(injectOnStart);
    }
    void webViewDidFinishLoad(WebView& webView) override
    {
        events.push_back("finish");
        loadingAtFinish.push_back(webView.isLoading());
    }
    void webViewDidFailLoadWithError(WebView&, const Foundation::ErrorPtr& error) override
    {
        errors.push_back(error);
        events.push_back("fail " + std::to_string(error->code()));
    }
    size_t count(const std::string& event) const
    {
        return size_t(std::count(events.begin(), events.end(), event));
    }
    bool saw(const std::string& event) const { return count(event) > 0; }
};

class WebViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        web->setDelegate(recorder);
    }

    void page(const std::string& path, const std::string& html,
              const std::string& type = "text/html; charset=utf-8")
    {
        server.on("GET", path, [html, type](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody(html, type);
        });
    }
    static Foundation::URLRequestPtr requestFor(const std::string& url)
    {
        return Foundation::URLRequest::requestWithURL(Foundation::URL::fromString(url));
    }
    // Loads the address and waits until the web view has done with it.
    void open(const std::string& url, const std::shared_ptr<WebView>& view = nullptr)
    {
        auto target = view ? view : web;
        target->loadRequest(requestFor(url));
        settle(target);
    }
    void settle(const std::shared_ptr<WebView>& view = nullptr)
    {
        auto target = view ? view : web;
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return !target->isLoading(); }, 10s));
        Foundation::RunLoop::main().runUntil([] { return false; }, 50ms); // what the page scheduled
    }
    void waitFor(const std::function<bool()>& done)
    {
        ASSERT_TRUE(Foundation::RunLoop::main().runUntil(done, 10s));
    }
    std::string title() { return web->stringByEvaluatingJavaScriptFromString("document.title"); }

    Testing::HttpServer server;
    std::shared_ptr<WebView> web = Foundation::Object::create<WebView>(Rect{0, 0, 320, 480});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(WebViewTest, AScriptsNavigationToACustomSchemeIsOfferedAndRefusingKeepsThePage)
{
    page("/ad", "<title>Баннер</title><script>window.location = 'mraid://open?url=' + "
                "encodeURIComponent('http://example.com/x');</script>");
    recorder->allow = [](const std::string& url) { return !url.starts_with("mraid:"); };
    open(server.url("/ad"));
    waitFor([&] { return recorder->offered.size() == 2; });

    EXPECT_EQ(recorder->events.front(), "offer " + server.url("/ad") + " 5");
    EXPECT_TRUE(recorder->saw("offer mraid://open?url=http%3A%2F%2Fexample.com%2Fx 5"));
    EXPECT_EQ(recorder->count("start"), 1u);
    EXPECT_EQ(recorder->count("finish"), 1u);
    EXPECT_TRUE(recorder->errors.empty());
    EXPECT_EQ(title(), "Баннер");
    EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/ad"));
}

TEST_F(WebViewTest, IframesAScriptAddsAreOfferedAndNotLoadedWhenRefused)
{
    // The second frame goes as soon as it came, as pages send messages to their host.
    page("/ad", "<body><script>"
                "var kept = document.createElement('iframe'); kept.src = 'gmsg://ad?name=shown';"
                "document.body.appendChild(kept);"
                "var gone = document.createElement('iframe'); gone.src = 'gmsg://ad?name=gone';"
                "document.documentElement.appendChild(gone); document.documentElement.removeChild(gone);"
                "</script></body>");
    recorder->allow = [](const std::string& url) { return !url.starts_with("gmsg:"); };
    open(server.url("/ad"));
    waitFor([&] { return recorder->offered.size() == 3; });

    EXPECT_TRUE(recorder->saw("offer gmsg://ad?name=shown 5"));
    EXPECT_TRUE(recorder->saw("offer gmsg://ad?name=gone 5"));
    EXPECT_EQ(recorder->count("start"), 1u);
    EXPECT_TRUE(recorder->errors.empty());
    for (const auto& child : web->mainFrame().childFrames())
        EXPECT_EQ(child->page(), nullptr);
}

TEST_F(WebViewTest, ALinkTappedThroughTheDriverArrivesAsLinkClicked)
{
    page("/list", "<title>Список</title><p><a href=\"/show?id=7\">Сериал</a></p>"
                  "<p><a href=\"javascript:document.title='нажато'\">Скрипт</a></p>");
    page("/show", "<title>Сериал</title>");
    auto window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    window->makeKeyAndVisible();
    window->addSubview(web);
    open(server.url("/list"));

    TouchDriver driver;
    EXPECT_TRUE(driver.tapLink("Скрипт").ok);
    EXPECT_EQ(title(), "нажато");
    EXPECT_EQ(recorder->offered.size(), 1u);
    auto tapped = driver.tapLink("Сериал");
    EXPECT_TRUE(tapped.ok) << tapped.message;
    settle();
    EXPECT_TRUE(recorder->saw("offer " + server.url("/show?id=7") + " 0"));
    EXPECT_EQ(title(), "Сериал");
    EXPECT_EQ(driver.tapLink("Нет такой").message, "no visible web view shows a link \"Нет такой\"");
}

TEST_F(WebViewTest, EvaluationAnswersInThePageOfTheMainFrame)
{
    page("/lib.js", "function greet(name) { return 'Привет, ' + name; }", "text/javascript");
    page("/page", "<title>Заголовок</title><script src=\"/lib.js\"></script>");
    // A new web view has an empty page to run scripts in.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title + typeof document.body"), "object");
    open(server.url("/page"));

    // The platform's call answers "" for errors too; evaluateScript tells them apart.
    struct Case {
        const char* script;
        const char* answer;
        const char* error;
    } cases[] = {
        {"document.title", "Заголовок", nullptr},
        {"greet('мир')", "Привет, мир", nullptr},
        {"undefined", "", nullptr},
        {"null", "", nullptr},
        {"''", "", nullptr},
        {"throw new Error('нет')", "", "Error: нет"},
        {"nosuchfunction()", "", "ReferenceError"},
        {"1 +", "", "SyntaxError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(c.script), c.answer);
        auto outcome = web->evaluateScript(c.script);
        EXPECT_EQ(outcome.ok, c.error == nullptr);
        EXPECT_EQ(outcome.value, c.answer);
        if (c.error) {
            EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        }
    }
}

TEST_F(WebViewTest, OnlyTheViewsOwnMainPageIsTakenAsTheSenderOfACommand)
{
    // The page the application loads sends a command by its location and one by an iframe; its
    // child frame (someone else's content) sends one; the page it then goes to sends one.
    page("/creative", "<body><iframe src=\"/child\"></iframe><script>"
                      "location.href = 'bridge://page';"
                      "var f = document.createElement('iframe'); f.src = 'bridge://frame';"
                      "document.body.appendChild(f);</script></body>");
    page("/child", "<script>location.href = 'bridge://child';</script>");
    page("/landing", "<script>location.href = 'bridge://landing';</script>");
    recorder->allow = [](const std::string& url) { return !url.starts_with("bridge:"); };
    auto& verdicts = recorder->byOwnMainPage;
    auto offered = [&](const char* url, size_t times) { return verdicts[url].size() == times; };

    open(server.url("/creative"));
    waitFor([&] {
        return offered("bridge://page", 1) && offered("bridge://frame", 1) && offered("bridge://child", 1);
    });
    EXPECT_EQ(verdicts["bridge://page"], std::vector<bool>{true});
    EXPECT_EQ(verdicts["bridge://frame"], std::vector<bool>{true});
    EXPECT_EQ(verdicts["bridge://child"], std::vector<bool>{false});
    // The application's own load is no page's command, and outside the offer nothing is.
    EXPECT_EQ(verdicts[server.url("/creative")], std::vector<bool>{false});
    EXPECT_FALSE(web->isStartedByOwnMainPage(recorder->offered.back()));

    web->stringByEvaluatingJavaScriptFromString("location.href = '/landing'");
    waitFor([&] { return offered("bridge://landing", 1); });
    EXPECT_EQ(verdicts["bridge://landing"], std::vector<bool>{false});

    // Back on the page the application loaded, its commands count again.
    web->goBack();
    waitFor([&] { return offered("bridge://page", 2) && offered("bridge://child", 2); });
    EXPECT_EQ(verdicts["bridge://page"], (std::vector<bool>{true, true}));
    EXPECT_EQ(verdicts["bridge://child"], (std::vector<bool>{false, false}));
}

// Someone else's page in a frame may neither open a new window (here: replace the page around
// it) without a touch of its own nor count as the main frame's navigation; a frame of the page's
// own origin may open one on a touch of it, not on one of the page around it.
TEST_F(WebViewTest, AFrameOfAnotherOriginOpensNoWindowAndOnlyTheMainFramesNavigationsAreItsOwn)
{
    Testing::HttpServer other;
    other.on("GET", "/frame", [&](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<script>window.open('" + other.url("/taken") + "'); window.open('/again');</script>",
                  "text/html");
    });
    ASSERT_TRUE(other.start());
    page("/ad", "<title>Баннер</title><body><iframe src=\"" + other.url("/frame") +
                    "\"></iframe><script>"
                    "var f = document.createElement('iframe'); f.src = '/gone';"
                    "document.body.appendChild(f); document.body.removeChild(f);</script></body>");
    page("/own", "<title>Свой</title><iframe src=\"/opener\"></iframe>");
    page("/opener", "<p>рамка</p>");
    page("/next", "<title>Дальше</title>");
    Testing::LogCapture log;
    open(server.url("/ad"));
    waitFor([&] { return log.contains("Refused a new window"); });
    settle();
    EXPECT_EQ(title(), "Баннер");
    EXPECT_EQ(recorder->ofMainFrame.count(other.url("/taken")), 0u) << "never offered";
    EXPECT_EQ(log.count("Refused a new window that a frame of another origin than the page asked for without "
                        "a touch of its own: " +
                        other.url("/taken") + " (further ones on this page are not logged)"),
              1u);
    EXPECT_EQ(log.count("Refused a new window"), 1u);
    EXPECT_EQ(recorder->ofMainFrame[server.url("/ad")], std::vector<bool>{true});
    EXPECT_EQ(recorder->ofMainFrame[other.url("/frame")], std::vector<bool>{false});
    EXPECT_EQ(recorder->ofMainFrame[server.url("/gone")], std::vector<bool>{false}) << "a frame's load";

    // A frame of the page's own origin may, on a touch of its own, as the page itself may.
    open(server.url("/own"));
    auto child = web->mainFrame().childFrames().at(0);
    child->evaluate("window.open('/next')");
    waitFor([&] { return log.contains("UIWebView: refused a new window for " + server.url("/next")); });
    web->notifyUserActivation();
    child->evaluate("window.open('/next')");
    settle();
    EXPECT_EQ(title(), "Свой") << "a touch of the page around it is not the frame's";
    child->notifyUserActivation();
    child->evaluate("window.open('/next')");
    waitFor([&] { return title() == "Дальше"; });
    EXPECT_EQ(recorder->ofMainFrame[server.url("/opener")], std::vector<bool>{false});
    EXPECT_EQ(recorder->ofMainFrame[server.url("/next")], std::vector<bool>{true});
    EXPECT_FALSE(web->isMainFrameNavigation(recorder->offered.back())) << "outside the offer";
}

// A child frame's new window, which it opens only on a touch of its own, is that frame's click:
// offered as a link click and told apart from the page's own requests, so that an ad's delegate
// can open it as the ad's click. A delegate that lets it load here makes that load the touch's one
// opening: a second request of the same touch is refused.
TEST_F(WebViewTest, AChildFramesNewWindowIsOfferedAsItsClickAndLoadsOnceForItsTouch)
{
    Testing::HttpServer other;
    ASSERT_TRUE(other.start());
    other.on("GET", "/frame", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
        w.setBody("<p>рамка</p>", "text/html");
    });
    page("/ad", "<title>Баннер</title><iframe src=\"" + other.url("/frame") + "\"></iframe>");
    page("/own", "<title>Своё</title>");
    page("/landing", "<title>Лендинг</title>");
    page("/again", "<title>Ещё</title>");
    recorder->allow = [&](const std::string& url) { return url != server.url("/landing"); };
    open(server.url("/ad"));
    auto child = web->mainFrame().childFrames().at(0);

    Testing::LogCapture log;
    child->notifyUserActivation();
    child->evaluate("window.open('" + server.url("/landing") + "')");
    waitFor([&] { return recorder->saw("offer " + server.url("/landing") + " 0"); });
    settle();
    EXPECT_EQ(recorder->fromChildFrame[server.url("/landing")], std::vector<bool>{true});
    EXPECT_EQ(recorder->ofMainFrame[server.url("/landing")], std::vector<bool>{true});
    EXPECT_EQ(title(), "Баннер") << "refused, the page stays";

    // Let load: the load is the touch's opening, and the frame's second request finds no touch.
    child->notifyUserActivation();
    child->evaluate("window.open('" + server.url("/own") + "'); window.open('" + server.url("/again") + "')");
    waitFor([&] { return title() == "Своё"; });
    settle();
    EXPECT_EQ(recorder->fromChildFrame[server.url("/own")], std::vector<bool>{true});
    EXPECT_FALSE(recorder->fromChildFrame.contains(server.url("/again"))) << "never offered";
    EXPECT_TRUE(log.contains("Refused a new window that a frame of another origin than the page asked for "
                             "without a touch of its own: " +
                             server.url("/again")));

    // The page's own new window is its own navigation, offered as it came.
    web->notifyUserActivation();
    web->stringByEvaluatingJavaScriptFromString("window.open('" + server.url("/again") + "')");
    waitFor([&] { return title() == "Ещё"; });
    EXPECT_TRUE(recorder->saw("offer " + server.url("/again") + " 5"));
    EXPECT_EQ(recorder->fromChildFrame[server.url("/again")], std::vector<bool>{false});
    EXPECT_FALSE(web->isNewWindowFromChildFrame(recorder->offered.back())) << "outside the offer";
}

// A tap that ends on the page gives the view one transient activation: the first opening takes
// it, it lasts two seconds, a new page starts without one, and each page logs one refusal line.
TEST_F(WebViewTest, ATapGivesTheViewOneTransientActivationForTheFirstOpening)
{
    page("/ad", "<p><a href=\"javascript:document.title='нажато'\">Реклама</a></p>");
    auto window = std::make_shared<Window>(Rect{0, 0, 768, 1024});
    window->makeKeyAndVisible();
    window->addSubview(web);
    open(server.url("/ad"));
    Testing::LogCapture log;
    EXPECT_FALSE(web->hasTransientActivation());
    EXPECT_FALSE(web->consumeTransientActivation("leaving the page for tel:1"));
    EXPECT_FALSE(web->consumeTransientActivation("leaving the page for tel:2"));

    TouchDriver driver;
    ASSERT_TRUE(driver.tapLink("Реклама").ok);
    EXPECT_EQ(title(), "нажато");
    EXPECT_TRUE(web->hasTransientActivation());
    EXPECT_TRUE(web->consumeTransientActivation("leaving the page for tel:3"));
    EXPECT_FALSE(web->consumeTransientActivation("leaving the page for tel:4"));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"UIWebView: refused leaving the page for tel:1: it needs a "
                                       "touch of the page, one for each opening (further refusals "
                                       "on this page are not logged)"});

    ASSERT_TRUE(driver.tapLink("Реклама").ok);
    open(server.url("/ad"));
    EXPECT_FALSE(web->hasTransientActivation()) << "a new page";
    EXPECT_FALSE(web->consumeTransientActivation("leaving the page for tel:5"));
    EXPECT_EQ(log.count("UIWebView: refused"), 2u);

    Testing::ManualClock clock;
    ASSERT_TRUE(driver.tapLink("Реклама").ok);
    clock.advance(1.9);
    EXPECT_TRUE(web->hasTransientActivation());
    clock.advance(0.2);
    EXPECT_FALSE(web->hasTransientActivation());
}

TEST_F(WebViewTest, PagesAndTheirRequestsCarryTheWebUserAgent)
{
    page("/ua", "<script src=\"/lib.js\"></script>");
    page("/lib.js", "var loaded = true;", "text/javascript");
    struct Case {
        System::DeviceProfile profile;
        std::string userDefault;
        std::string agent;
    } cases[] = {
        {System::DeviceProfile::tablet(), "",
         "Mozilla/5.0 (iPad; CPU OS 6_1 like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) Mobile/10B141"},
        {System::DeviceProfile::phone(), "",
         "Mozilla/5.0 (iPhone; CPU iPhone OS 6_1 like Mac OS X) AppleWebKit/536.26 (KHTML, like Gecko) "
         "Mobile/10B141"},
        {System::DeviceProfile::tablet(), "Kelmora/1.0", "Kelmora/1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        System::DeviceProfile::setCurrent(c.profile);
        Foundation::UserDefaults::standardUserDefaults()->setObject(Foundation::Value(c.userDefault),
                                                                    "UserAgent");
        server.clearRequests();
        auto view = Foundation::Object::create<WebView>(Rect{0, 0, 320, 480});
        view->setDelegate(recorder);
        open(server.url("/ua"), view);
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("navigator.userAgent"), c.agent);
        ASSERT_EQ(server.requestCount(), 2u);
        for (const auto& request : server.requests())
            EXPECT_EQ(request.headers.get("User-Agent"), c.agent) << request.path;
        EXPECT_EQ(recorder->offered.back()->valueForHTTPHeaderField("User-Agent"), c.agent);
    }
}

TEST_F(WebViewTest, APagesResourcesAndFramesNameThePageAsTheirReferer)
{
    page("/outer", "<script src=\"/outer.js\"></script><iframe src=\"/inner#top\"></iframe>");
    page("/inner", "<script src=\"/inner.js\"></script>");
    page("/outer.js", "var a = 1;", "text/javascript");
    page("/inner.js", "var b = 1;", "text/javascript");
    page("/mraid.js", "var c = 1;", "text/javascript");
    open(server.url("/outer#here"));
    waitFor([&] { return server.requestCount() == 4; });
    std::map<std::string, std::string> referers;
    for (const auto& request : server.requests())
        referers[request.path] = request.headers.get("Referer");
    EXPECT_EQ(referers["/outer"], ""); // the application's own load
    EXPECT_EQ(referers["/outer.js"], server.url("/outer"));
    EXPECT_EQ(referers["/inner"], server.url("/outer"));
    EXPECT_EQ(referers["/inner.js"], server.url("/inner"));

    // A page loaded from text names its base URL; a page without an http(s) address names none.
    server.clearRequests();
    web->loadHTMLString("<script src=\"mraid.js\"></script>",
                        Foundation::URL::fromString(server.url("/ad/")));
    settle();
    web->loadHTMLString("<script src=\"" + server.url("/mraid.js") + "\"></script>", std::nullopt);
    settle();
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[0].headers.get("Referer"), server.url("/ad/"));
    EXPECT_EQ(server.requests()[1].headers.get("Referer"), "");
}

TEST_F(WebViewTest, EachFrameStartsAndFinishesAndAParentFinishesAfterItsChildren)
{
    page("/outer", "<title>Снаружи</title><iframe src=\"/inner\"></iframe><iframe src=\"/broken\"></iframe>");
    page("/inner", "<title>Внутри</title><p>рамка</p>");
    page("/broken", "", "application/octet-stream");
    open(server.url("/outer"));

    // The two children load side by side; the parent hears of its own finish last. A child's
    // failed load is its own: the delegate hears it end, not fail.
    auto& events = recorder->events;
    ASSERT_EQ(events.size(), 9u);
    std::vector<std::string> expected = {"offer " + server.url("/outer") + " 5",
                                         "start",
                                         "offer " + server.url("/inner") + " 5",
                                         "start",
                                         "offer " + server.url("/broken") + " 5",
                                         "start",
                                         "finish",
                                         "finish",
                                         "finish"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(recorder->loadingAtFinish, (std::vector<bool>{true, true, false}));
    auto children = web->mainFrame().childFrames();
    ASSERT_EQ(children.size(), 2u);
    ASSERT_TRUE(children[0]->page());
    EXPECT_EQ(children[0]->evaluate("document.title"), "Внутри");
    EXPECT_EQ(title(), "Снаружи");
}

TEST_F(WebViewTest, GoingBackAndForwardAndReloadingLoadThePagesAgain)
{
    page("/a", "<title>A</title>");
    page("/b", "<title>B</title>");
    open(server.url("/a"));
    open(server.url("/b"));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());

    recorder->events.clear();
    web->goBack();
    settle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"offer " + server.url("/a") + " 2", "start", "finish"}));
    EXPECT_EQ(title(), "A");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());

    web->goForward();
    settle();
    EXPECT_EQ(title(), "B");
    size_t served = server.requestCount();
    recorder->events.clear();
    web->reload();
    settle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"offer " + server.url("/b") + " 3", "start", "finish"}));
    EXPECT_EQ(server.requestCount(), served + 1);
    EXPECT_EQ(web->mainFrame().backForwardList().count(), 2u);

    // Refused, going back changes nothing.
    recorder->allow = [](const std::string&) { return false; };
    web->goBack();
    settle();
    EXPECT_EQ(title(), "B");
    EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebViewTest, FailedLoadsReportThePlatformsErrorsAndKeepThePage)
{
    Testing::HttpServer closed;
    ASSERT_TRUE(closed.start());
    std::string closedURL = closed.url("/");
    closed.stop();
    page("/file", "PK", "application/zip");
    page("/home", "<title>Дом</title>");
    open(server.url("/home"));

    struct Case {
        std::string url;
        const char* domain;
        int code;
    } cases[] = {
        {closedURL, Foundation::URLErrorDomain, Foundation::URLErrorCannotConnectToHost},
        {"http://catalogue.invalid/", Foundation::URLErrorDomain, Foundation::URLErrorCannotFindHost},
        {"mraid://close", WebKit::WebKitErrorDomain, WebKit::WebKitErrorCannotShowURL},
        {server.url("/file"), WebKit::WebKitErrorDomain,
         WebKit::WebKitErrorFrameLoadInterruptedByPolicyChange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        recorder->errors.clear();
        open(c.url);
        ASSERT_EQ(recorder->errors.size(), 1u);
        EXPECT_EQ(recorder->errors[0]->domain(), c.domain);
        EXPECT_EQ(recorder->errors[0]->code(), c.code);
        EXPECT_EQ(title(), "Дом");
    }
}

TEST_F(WebViewTest, RedirectsAreOfferedAndARefusedOneInterruptsTheLoad)
{
    server.on("GET", "/old",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(302, "/new"); });
    server.on("GET", "/store",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.redirect(302, "/app?id=1"); });
    page("/new", "<title>Новый</title>");
    recorder->allow = [](const std::string& url) { return url.find("/app") == std::string::npos; };
    open(server.url("/old"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"offer " + server.url("/old") + " 5", "start",
                                                          "offer " + server.url("/new") + " 5", "finish"}));
    EXPECT_EQ(web->request()->url()->absoluteString(), server.url("/new"));
    EXPECT_EQ(title(), "Новый");

    recorder->events.clear();
    open(server.url("/store"));
    EXPECT_EQ(recorder->events.back(), "fail 102");
    EXPECT_EQ(title(), "Новый");
}

TEST_F(WebViewTest, StoppingOrReplacingALoadInFlightReportsItCancelled)
{
    server.on("GET", "/slow", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    page("/fast", "<title>Быстро</title>");

    web->loadRequest(requestFor(server.url("/slow")));
    EXPECT_TRUE(web->isLoading());
    web->stopLoading();
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(recorder->events.back(), "fail -999");

    recorder->events.clear();
    web->loadRequest(requestFor(server.url("/slow")));
    open(server.url("/fast"));
    std::vector<std::string> expected = {"offer " + server.url("/slow") + " 5",
                                         "start",
                                         "offer " + server.url("/fast") + " 5",
                                         "fail -999",
                                         "start",
                                         "finish"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_EQ(title(), "Быстро");
}

// A page that keeps going after it loaded (its frame too, and a frame whose load never ends),
// closed by its owner from outside, or from inside the delegate's answer to the page's own
// request to close: nothing of it runs or asks anything again, its frames are let go, and the
// view starts afresh with the next load.
TEST_F(WebViewTest, AClosedPageAndItsFramesStopForGoodAndTheNextLoadStartsAfresh)
{
    server.on("GET", "/stalled", [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.stall(); });
    const std::string ticking = "<script>var n = 0; setInterval(function () { location.href = 'tick:' + "
                                "(++n); if (window.closing) location.href = 'close:'; }, 20);</script>";
    page("/frame", "<body>" + ticking + "</body>");
    page("/ad", "<title>Баннер</title><body><iframe src=\"/frame\"></iframe>" + ticking + "</body>");
    page("/next", "<title>Снова</title>");
    struct Row {
        const char* name;
        bool fromInsideTheDelegate;
    };
    for (const Row row : {Row{"closed by its owner", false}, Row{"closed as the page asks", true}}) {
        SCOPED_TRACE(row.name);
        bool closed = false;
        recorder->allow = [&](const std::string& url) {
            if (url == "close:" && row.fromInsideTheDelegate && !closed) {
                web->closePage();
                closed = true;
            }
            return url.starts_with("http");
        };
        open(server.url("/ad"));
        web->stringByEvaluatingJavaScriptFromString(
            "var late = document.createElement('iframe'); late.src = '/stalled'; "
            "document.body.appendChild(late);");
        auto ticks = [&] {
            return std::count_if(recorder->events.begin(), recorder->events.end(),
                                 [](const std::string& event) { return event.starts_with("offer tick:"); });
        };
        waitFor([&] { return ticks() >= 10 && web->mainFrame().childFrames().size() == 2; });
        std::weak_ptr<WebKit::WebFrame> frame = web->mainFrame().self<WebKit::WebFrame>();
        std::weak_ptr<WebKit::WebFrame> child = web->mainFrame().childFrames().front();
        if (row.fromInsideTheDelegate) {
            web->stringByEvaluatingJavaScriptFromString("window.closing = true;");
        } else {
            web->closePage();
            closed = true;
        }
        waitFor([&] { return closed; });
        const auto before = recorder->events.size();
        EXPECT_TRUE(frame.expired());
        EXPECT_TRUE(child.expired());
        Foundation::RunLoop::main().runUntil([] { return false; }, 300ms);
        EXPECT_EQ(std::vector<std::string>(recorder->events.begin() + long(before), recorder->events.end()),
                  std::vector<std::string>{})
            << "the closed page asks nothing, and its loads end without a word";
        EXPECT_FALSE(web->isLoading());
        EXPECT_EQ(web->request(), nullptr);
        EXPECT_EQ(title(), "");

        recorder->events.clear();
        open(server.url("/next"));
        EXPECT_EQ(recorder->events,
                  (std::vector<std::string>{"offer " + server.url("/next") + " 5", "start", "finish"}));
        EXPECT_EQ(title(), "Снова");
        EXPECT_FALSE(web->canGoBack()) << "the closed page is no longer in the history";
        recorder->events.clear();
    }
}

TEST_F(WebViewTest, GivenDocumentsShowAtTheirBaseAddress)
{
    page("/lib.js", "var fromBase = 'да';", "text/javascript");
    web->loadHTMLString("<script src=\"lib.js\"></script>", Foundation::URL::fromString(server.url("/dir/")));
    settle();
    EXPECT_EQ(recorder->events.front(), "offer " + server.url("/dir/") + " 5");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.URL + ' ' + typeof fromBase"),
              server.url("/dir/") + " undefined");

    page("/dir/lib.js", "var fromBase = 'да';", "text/javascript");
    web->reload();
    settle();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("fromBase"), "да");

    web->loadData(Foundation::Data::fromString("<b>не разметка</b>"), "text/plain", "utf-8", std::nullopt);
    settle();
    EXPECT_EQ(recorder->events[recorder->events.size() - 3], "offer about:blank 5");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.textContent"), "<b>не разметка</b>");
}

TEST_F(WebViewTest, WhatTheDelegatePutsIntoAGivenDocumentAsItStartsIsThereForItsScripts)
{
    recorder->injectOnStart = "window.bridge = 'готов';";
    web->loadHTMLString("<script>document.title = typeof bridge == 'string' ? bridge : 'нет';</script>",
                        std::nullopt);
    settle();
    EXPECT_EQ(title(), "готов");
}

TEST_F(WebViewTest, OnlyPagesFromFilesLoadFiles)
{
    std::string dir = Testing::TestEnvironment::makeTempDir("web");
    ASSERT_TRUE(Foundation::Data::fromString("var local = 'файл';").writeToFile(dir + "/lib.js", false));
    std::string fileURL = Foundation::URL::fileURLWithPath(dir + "/lib.js").absoluteString();

    web->loadHTMLString("<script src=\"lib.js\"></script>", Foundation::URL::fileURLWithPath(dir + "/"));
    settle();
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("local"), "файл");

    Testing::LogCapture log;
    page("/remote", "<title>Сеть</title><script src=\"" + fileURL +
                        "\"></script>"
                        "<script>window.location = '" +
                        fileURL + "';</script>");
    recorder->events.clear();
    open(server.url("/remote"));
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("typeof local"), "undefined");
    EXPECT_TRUE(recorder->saw("fail 101"));
    EXPECT_FALSE(recorder->saw("offer " + fileURL + " 5"));
    EXPECT_EQ(log.count("Not allowed to load local resource: " + fileURL), 2u);
    EXPECT_EQ(title(), "Сеть");
}

// A script that runs into the time limit stops its page's scripts for good: the page stays as
// it is, what came after the loop never runs, and other web views go on.
TEST_F(WebViewTest, ARunawayScriptStopsItsPageAndOtherWebViewsGoOn)
{
    page("/loop",
         "<title>Петля</title><script>while (true) {}</script><script>document.title = 'дальше';</script>");
    page("/calm", "<title>Спокойно</title>");
    auto other = Foundation::Object::create<WebView>(Rect{0, 0, 320, 480});
    open(server.url("/loop"));
    open(server.url("/calm"), other);

    ASSERT_TRUE(web->mainFrame().page());
    EXPECT_TRUE(web->mainFrame().page()->scriptsStopped());
    EXPECT_EQ(web->mainFrame().page()->document().title(), "Петля");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("6 * 7"), "");
    EXPECT_EQ(other->stringByEvaluatingJavaScriptFromString("document.title"), "Спокойно");
    EXPECT_EQ(other->stringByEvaluatingJavaScriptFromString("6 * 7"), "42");
}

TEST_F(WebViewTest, AHostilePageLoadsWithoutACrash)
{
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<div>";
    deep += "глубоко";
    std::string hostile = "<title>Враг</title><p title=\"" + std::string(512u << 10, 'x') + "\">атрибут</p>" +
                          "<p>\xFF\xFE\xC3 битый \xE2\x82</p>" + deep;
    page("/hostile", hostile);
    open(server.url("/hostile"));
    EXPECT_EQ(recorder->count("finish"), 1u);
    EXPECT_EQ(title(), "Враг");
    EXPECT_GT(web->sizeThatFits({}).height, 0);
}

TEST_F(WebViewTest, TheViewShowsThePageAndTheDumpNamesIt)
{
    auto profile = System::DeviceProfile::tablet();
    profile.screenWidth = 320;
    profile.screenHeight = 480;
    System::DeviceProfile::setCurrent(profile);
    Application::sharedApplication()->setStatusBarHidden(true);
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    window->setBackgroundColor(Color::blackColor());
    window->makeKeyAndVisible();
    web->setFrame({0, 0, 320, 200});
    window->addSubview(web);
    page("/green", "<title>Зелёная</title><body style=\"background-color: #00ff00; margin: 0\">"
                   "<p style=\"font-size: 40px\">ТЕКСТ ТЕКСТ</p>"
                   "<div style=\"height: 600px\"></div></body>");
    open(server.url("/green"));

    auto png = Painter::screenPNG(window);
    ASSERT_TRUE(png);
    auto image = CoreGraphics::Image::fromPNGData(*png);
    ASSERT_TRUE(image);
    auto green = image->pixel(300, 190);
    EXPECT_TRUE(green.red < 10 && green.green > 245 && green.blue < 10);
    int textPixels = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            if (auto p = image->pixel(x, y); p.green < 128)
                ++textPixels;
    EXPECT_GT(textPixels, 50);
    auto below = image->pixel(300, 300); // the window's own black, below the web view
    EXPECT_LT(below.green, 10);

    EXPECT_GE(web->scrollView()->contentSize().height, 600);
    EXPECT_EQ(web->sizeThatFits({}), web->scrollView()->contentSize());
    auto facts = TreeDump::facts(*web);
    EXPECT_EQ(facts.get("url"), Foundation::Value(server.url("/green")));
    EXPECT_EQ(facts.get("title"), Foundation::Value("Зелёная"));
}

TEST_F(WebViewTest, ScriptReadsBoxesFromTheLayoutOfItsTurnAndClientRectsFromTheViewport)
{
    auto picture = CoreGraphics::Context::create({40, 30});
    ASSERT_TRUE(picture);
    std::string png = picture->pngData()->toString();
    server.on("GET", "/site/pic.png",
              [png](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody(png, "image/png"); });
    page("/site/page", "<body><div id=\"a\" style=\"height: 40px\"></div>"
                       "<div id=\"b\" style=\"width: 100px; height: 30.5px\"></div>"
                       "<p id=\"none\" style=\"display: none\">x</p>"
                       "<div id=\"tall\" style=\"height: 2000px\"><img id=\"pic\" src=\"pic.png\"></div>"
                       "<script>var a = document.getElementById('a'), b = document.getElementById('b'),"
                       "none = document.getElementById('none'), pic = document.getElementById('pic');"
                       "function rect(e) { var r = e.getBoundingClientRect();"
                       "  return [r.x, r.y, r.width, r.height, r.top, r.right, r.bottom, r.left].join(); }"
                       "</script></body>");
    open(server.url("/site/page"));
    struct Case {
        const char* expression;
        const char* value;
    };
    auto check = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases)
            EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString(c.expression), c.value) << c.expression;
    };
    check({
        // Offsets are whole pixels from the offset parent, the body, which measures from the page.
        {"[a.offsetLeft, a.offsetTop, a.offsetWidth, a.offsetHeight].join()", "8,8,304,40"},
        {"[b.offsetTop, b.offsetWidth, b.offsetHeight].join()", "48,100,31"},
        {"a.offsetParent === document.body && pic.offsetParent === document.body", "true"},
        {"[document.body.offsetParent, document.documentElement.offsetParent, none.offsetParent].join()",
         ",,"},
        {"rect(b)", "8,48,100,30.5,48,108,78.5,8"},
        {"rect(none) + ' ' + none.offsetWidth", "0,0,0,0,0,0,0,0 0"},
        // An image whose source is relative to the page has its picture's size.
        {"pic.offsetWidth + 'x' + pic.offsetHeight", "40x30"},
        // A change is laid out before the next read of the same turn.
        {"a.style.height = '60px'; b.offsetTop + ' ' + rect(b)", "68 8,68,100,30.5,68,108,98.5,8"},
    });
    // The client rect follows the view's scroll; the offsets stay where the page has the box.
    web->scrollView()->setContentOffset({0, 50});
    check({{"rect(b) + ' ' + b.offsetTop", "8,18,100,30.5,18,108,48.5,8 68"}});
}

TEST_F(WebViewTest, ThePageSeesTheViewsSizeAndTheInterfacesOrientation)
{
    page("/p", "<title>Размер</title>");
    open(server.url("/p"));
    auto ask = [&] {
        return web->stringByEvaluatingJavaScriptFromString(
            "innerWidth + 'x' + innerHeight + ' ' + orientation");
    };
    EXPECT_EQ(ask(), "320x480 0");
    web->setFrame({0, 0, 480, 300});
    EXPECT_EQ(ask(), "480x300 0");
    Application::sharedApplication()->setStatusBarOrientation(InterfaceOrientationLandscapeLeft);
    EXPECT_EQ(ask(), "480x300 -90");
    open(server.url("/p"));
    EXPECT_EQ(ask(), "480x300 -90");
}

namespace {

constexpr const char* WebFormProblemPage =
    "<title>Сообщить</title><form method=\"post\">"
    "<label><input type=\"radio\" name=\"problem\" value=\"video\" checked> Видео</label><br>"
    "<label id=\"voice\"><input type=\"radio\" name=\"problem\" value=\"voice\"> Нет звука</label><br>"
    "<textarea name=\"comment\" rows=\"4\" placeholder=\"Опишите\"></textarea><br>"
    "<input type=\"submit\" value=\"Отправить\"></form>";

// A web view in a shown window, touched where its page shows an element.
class WebFormTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        window->makeKeyAndVisible();
        window->addSubview(web);
        server.setKeepRequestBodies(true);
        server.on("POST", "/report", [](const Testing::HttpRequest&, Testing::HttpResponse& w) {
            w.setBody("<title>Спасибо!</title><h1>Спасибо!</h1>", "text/html; charset=utf-8");
        });
    }

    WebKit::Element& element(const char* tag, size_t index = 0)
    {
        auto found = web->mainFrame().page()->document().elementsByTagName(tag);
        if (found.size() <= index)
            throw std::runtime_error(std::string("no ") + tag);
        return *found[index];
    }
    // A tap near the end of an element's box (on a label, its text).
    TouchDriver::Result tapOn(const WebKit::Element& target)
    {
        auto rect = web->rectOfElement(target);
        if (!rect)
            return {false, "no box", nullptr};
        return driver.tapPoint(web->convertPointToView({rect->maxX() - 4, rect->midY()}, nullptr));
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 480});
    TouchDriver driver;
};

} // namespace

TEST_F(WebFormTest, APostedFormSendsWhatTheUserChoseAndTypedAndShowsTheAnswer)
{
    page("/report", WebFormProblemPage);
    open(server.url("/report"));
    auto tapped = tapOn(element("label", 1));
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(element("input", 1).hasAttribute("checked"));
    EXPECT_FALSE(element("input", 0).hasAttribute("checked"));

    ASSERT_TRUE(tapOn(element("textarea")).ok);
    tapped = driver.typeText("Звука нет & всё");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(driver.deleteBackward().ok);
    EXPECT_EQ(element("textarea").textContent(), "Звука нет & вс");

    ASSERT_TRUE(tapOn(element("input", 2)).ok);
    settle();
    EXPECT_FALSE(driver.typeText("x").ok) << "the field went with its page";
    EXPECT_TRUE(recorder->saw("offer " + server.url("/report") + " 1"));
    auto posted = server.requests().back();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(posted.body, "problem=voice&comment=%D0%97%D0%B2%D1%83%D0%BA%D0%B0+%D0%BD%D0%B5%D1%82+%26+"
                           "%D0%B2%D1%81");
    EXPECT_EQ(title(), "Спасибо!");
    EXPECT_TRUE(web->canGoBack());
}

TEST_F(WebFormTest, AGetFormPutsItsFieldsInTheQueryAndARefusedSubmissionKeepsThePage)
{
    page("/search", "<title>Поиск</title><form action=\"/found?old=1\">"
                    "<input name=\"q\" value=\"Сериал\"> <input type=\"submit\" value=\"Найти\"></form>");
    page("/found", "<title>Найдено</title>");
    open(server.url("/search"));
    recorder->allow = [](const std::string& url) { return url.find("/found") == std::string::npos; };
    ASSERT_TRUE(tapOn(element("input", 1)).ok);
    settle();
    std::string target = server.url("/found?q=%D0%A1%D0%B5%D1%80%D0%B8%D0%B0%D0%BB");
    EXPECT_TRUE(recorder->saw("offer " + target + " 1"));
    EXPECT_EQ(title(), "Поиск");
    EXPECT_EQ(server.requests().size(), 1u);

    recorder->allow = [](const std::string&) { return true; };
    ASSERT_TRUE(tapOn(element("input", 1)).ok);
    settle();
    EXPECT_EQ(title(), "Найдено");
    EXPECT_EQ(server.requests().back().target, "/found?q=%D0%A1%D0%B5%D1%80%D0%B8%D0%B0%D0%BB");
}

TEST_F(WebFormTest, AFieldTheKeyboardWouldCoverScrollsAboveItAndThePageGoesBackAfter)
{
    // The phone's screen, whose keyboard covers the lower half of this window.
    System::DeviceProfile::setCurrent(System::DeviceProfile::phone());
    page("/low", "<title>Низко</title><h1>Сообщить</h1><div style=\"height: 300px\"></div>"
                 "<form><textarea name=\"comment\" rows=\"4\"></textarea></form>");
    open(server.url("/low"));
    const auto& scroller = web->scrollView();
    ASSERT_EQ(scroller->contentOffset().y, 0);
    ASSERT_TRUE(tapOn(element("textarea")).ok);
    auto keyboard = KeyboardWindow::sharedKeyboardWindow();
    ASSERT_TRUE(keyboard->isKeyboardShown());
    auto field = web->rectOfElement(element("textarea"));
    ASSERT_TRUE(field);
    EXPECT_LE(web->convertRectToView(*field, nullptr).maxY(), keyboard->keyboardFrame().minY())
        << "the field shows above the keyboard";
    EXPECT_GT(scroller->contentOffset().y, 0);
    ASSERT_TRUE(driver.typeText("Видно").ok);
    EXPECT_EQ(element("textarea").textContent(), "Видно");

    // A tap on the page above the field leaves it: the keyboard goes and the page takes its own
    // end back.
    ASSERT_TRUE(driver.tapPoint(web->convertPointToView({160, 20}, nullptr)).ok);
    settle();
    EXPECT_FALSE(keyboard->isKeyboardShown());
    EXPECT_EQ(scroller->contentInset().bottom, 0);
    EXPECT_LE(scroller->contentOffset().y,
              std::max<CoreGraphics::Float>(0, scroller->contentSize().height - scroller->bounds().height()));
}
